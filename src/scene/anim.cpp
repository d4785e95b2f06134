/*
 * Loads a key-framed model and brings its frame tree up to date only when something needs it. Its
 * own update and its moves just set flags; prepare_frames then poses the frames and combines them
 * with the world matrix, and drawing and the box computation call it first. Posing and a new world
 * matrix both clear frames_combined_, so the tree is combined again after either. Picking reads
 * the box left by the last compute_model_bounds, not the frames.
 */
#include "scene/anim.h"

#include "platform/platform_log.h"
#include "platform/xfile_reader.h"
#include "render/d3d_app.h"
#include "scene/model_file.h"
#include "scene/object_factories.h"
#include "scene/planar_shadow.h"
#include "scene/ray_triangle.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

Result create_anim(SceneObject* parent, Anim** out) { return create_object(parent, out); }

Anim::Anim() {
  type_code = OBJ_ANIM;
  set_name("anim");
}

Anim::~Anim() { Anim::release(); }

void Anim::release() { SceneObject::release(); }

Result Anim::load(const char* path) {
  if (!path) return E_INVALIDARG_RESULT;
  if (std::strlen(path) < 2 || std::strlen(path) >= kObjectNameChars) return E_FAIL_RESULT;
  set_name(path);
  const char* cut = std::strrchr(path, '\\');
  // Keeps what precedes the last backslash: "parts\anim_radar.x" gives "parts". Without a
  // backslash the precision is 0, the folder is empty and the loader gets "." below.
  std::snprintf(model_folder, sizeof model_folder, "%.*s", cut ? static_cast<int>(cut - path) : 0,
                path);
  XFile file;
  switch (read_model_file(path, file)) {
    case ModelFileStatus::missing: return E_FAIL_RESULT;
    case ModelFileStatus::unreadable: return D3DXERR_INVALIDDATA_RESULT;
    case ModelFileStatus::found: break;
  }
  auto loaded = std::unique_ptr<DrawElement>(new (std::nothrow) DrawElement());
  if (!loaded) return E_OUTOFMEMORY_RESULT;
  loaded->file_name = path;
  // The tree and the length are built in locals, so a failure below leaves element and anim_length
  // as they were.
  float length = anim_length;
  std::string reason;
  Result r = load_frame_tree(file, model_folder[0] ? model_folder : ".", *loaded, length, reason);
  if (r != RESULT_OK) {
    platform_log("Could not load animated model %s: %s", path, reason.c_str());
    return r;
  }
  element = std::move(loaded);
  anim_length = length;
  // Clears frames_combined_, which may still be set for the old tree; without this the box would
  // be taken from uncombined frames.
  update_world_matrix();
  compute_model_bounds();
  return RESULT_OK;
}

void Anim::compute_model_bounds() {
  Vector3 lo = {1e6f, 1e6f, 1e6f};
  Vector3 hi = {-1e6f, -1e6f, -1e6f};
  prepare_frames();
  if (element) element->root->grow_bounds(lo, hi);
  Vector3 at = world_position();
  if (lo.x > hi.x) {
    // No mesh grew the box: an empty one, which no ray meets.
    lo = hi = at;
  }
  // Stored relative to the position, so the box stays usable after a move without being computed
  // again.
  bounds_min = lo - at;
  bounds_max = hi - at;
  own_min = bounds_min;
  own_max = bounds_max;
  own_radius = std::max(vec3_length(bounds_min), vec3_length(bounds_max));
  set_radius(own_radius);
}

void Anim::set_time(float t) {
  pose_pending_ = false;  // the time given wins over the own update's
  if (!pose_frames(t)) return;
  update_world_matrix();
  prepare_frames();  // its callers read the frames' places at once
}

bool Anim::pose_frames(float t) {
  // Written as a negated test so that a NaN time also counts as no change.
  if (!(std::fabs(t - posed_time) > min_time_step)) return false;
  if (element) {
    for (const SFrame* animation : element->animations) animation->pose(t);
  }
  posed_time = t;
  frames_combined_ = false;
  return true;
}

void Anim::prepare_frames() {
  if (!enabled || !element) return;
  // Must precede the frames_combined_ test, because pose_frames clears that flag when it changes
  // the pose.
  if (pose_pending_) {
    pose_pending_ = false;
    pose_frames(anim_time);
  }
  if (frames_combined_) return;
  element->root->combine(world);
  frames_combined_ = true;
}

void Anim::update() {
  if (!enabled) return;
  if (visible) {
    if (animating) {
      anim_time += scene_shared_state().frame_dt * anim_rate;
      // Wraps by one length at most: with length 100, time 99.8 plus a step of 0.5 gives 100.3,
      // then 0.3.
      if (anim_time < 0.0f) anim_time += anim_length;
      if (anim_time > anim_length) anim_time -= anim_length;
    }
    pose_pending_ = true;
  }
  if (scene_shared_state().editor_mode != 0 && element) compute_model_bounds();
  SceneObject::update();
}

void Anim::update_world_matrix() {
  SceneObject::update_world_matrix();
  frames_combined_ = false;
}

void Anim::draw_frames(const Matrix* extra) {
  RenderDevice* device = g_d3d_app ? g_d3d_app->device : nullptr;
  if (!device || !element) return;
  prepare_frames();
  // Lighting needs unit normals, and scale in the frame matrices would change their length; the
  // state is switched off again after the draw.
  device->set_render_state(RS_NORMALIZENORMALS, 1);
  element->root->draw(extra);
  device->set_render_state(RS_NORMALIZENORMALS, 0);
}

void Anim::render() {
  SceneObject::render();
  if (element && visible && camera_distance > min_draw_distance) draw_frames(nullptr);
}

void Anim::render_shadow() {
  if (!enabled || !g_d3d_app || !g_d3d_app->device) return;
  RenderDevice& device = *g_d3d_app->device;
  Matrix squash = ground_shadow_matrix();
  begin_stencil_shadow(device);
  if (element && visible && camera_distance > min_draw_distance) draw_frames(&squash);
  end_stencil_shadow(device);
}

// Two rectangles cross at the box's centre, one across x and y, one across y and z, each as two
// triangles in both windings so that a ray meets them from either side. The box is in world
// axes about the world position, so the corners are only moved there, not turned.
bool Anim::ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                    float& distance) {
  if (!enabled || !pickable) return SceneObject::ray_pick(direction, origin, result, distance);
  Vector3 at = world_position();
  // For a unit direction this length is the distance from the centre to the ray's line: an offset
  // of (3, 0, 10) and direction (0, 0, 1) give 3, a miss for radius 2.
  if (vec3_length(vec3_cross(at - origin, direction)) > radius) return false;
  Vector3 lo = bounds_min + at, hi = bounds_max + at;
  Vector3 c = (lo + hi) * 0.5f;
  const Vector3 quads[2][4] = {
      {{lo.x, lo.y, c.z}, {hi.x, lo.y, c.z}, {hi.x, hi.y, c.z}, {lo.x, hi.y, c.z}},
      {{c.x, lo.y, lo.z}, {c.x, lo.y, hi.z}, {c.x, hi.y, hi.z}, {c.x, hi.y, lo.z}},
  };
  SceneProxie& shared = scene_shared_state();
  for (const auto& q : quads) {
    const Vector3 triangles[4][3] = {
        {q[0], q[1], q[2]}, {q[0], q[2], q[3]}, {q[0], q[2], q[1]}, {q[0], q[3], q[2]}};
    for (const auto& tri : triangles) {
      float t;
      if (!intersect_ray_triangle(origin, direction, tri[0], tri[1], tri[2], t)) continue;
      float d = -t;
      // Only a negative t counts: t = -12 gives d = 12. pick_distance is shared and only shrinks
      // here, so the nearest hit wins across objects and a new pick must start with it raised.
      if (0.0f < d && d < shared.pick_distance) {
        shared.pick_distance = d;
        Vector3 n = vec3_normalize(vec3_cross(tri[1] - tri[0], tri[2] - tri[0]));
        shared.hit_normal[0] = n.x;
        shared.hit_normal[1] = n.y;
        shared.hit_normal[2] = n.z;
        result = this;
      }
    }
  }
  return SceneObject::ray_pick(direction, origin, result, distance);
}
