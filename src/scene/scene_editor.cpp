// The scene editor's selection and its mouse tools: picking, Ctrl-click, the rubber band, and
// moving, turning and scaling the selected objects by dragging, with read-outs on the status
// line.

#include "scene/scene_proxie.h"

#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kNoPickDistance = 1e6f;
constexpr float kDegreesPerRadian = 57.29578f;
// The change per pixel of a turn (radians) and of a scale drag.
constexpr float kTurnPerPixel = 0.01f;
constexpr float kScalePerPixel = 0.01f;
// One mouse move never scales by less than this: a fast drag must not flatten an object to
// nothing or turn it inside out, which no later drag could undo.
constexpr float kLeastScaleStep = 0.1f;

bool back_buffer_size(float& w, float& h) {
  if (!g_d3d_app || g_d3d_app->back_buffer_width <= 0 || g_d3d_app->back_buffer_height <= 0)
    return false;
  w = static_cast<float>(g_d3d_app->back_buffer_width);
  h = static_cast<float>(g_d3d_app->back_buffer_height);
  return true;
}

bool holds(const SceneObject* inner, const SceneObject* outer) {
  for (const SceneObject* p = inner; p; p = p->parent)
    if (p == outer) return true;
  return false;
}

// How far a drag of (dx, dy) pixels moves the selection: across the view and along the ground
// in front of the camera (faster when the camera looks flatter), and straight up for tool Y.
// reach is the selection's average radius: large objects move faster.
struct DragStep {
  float ax = 0.0f, az = 0.0f;  // along the ground
  float lift = 0.0f;           // vertical, for tool Y
};

DragStep drag_step(const SceneProxie& shared, float dx, float dy, float reach) {
  DragStep step;
  float w = 0.0f, h = 0.0f;
  if (!back_buffer_size(w, h)) return step;
  const Matrix& p = *shared.camera_projection;
  const Matrix& camera = *shared.camera_world;
  float across = 2.0f * dx * reach / (w * p.m[0][0]);
  float f = camera.m[2][1];
  float k = std::max(f * f, 0.01f) * (f < 0.0f ? -1.0f : 1.0f);
  float along = 2.0f * dy * reach / (h * p.m[1][1] * k);
  Vector3 right = matrix_row(camera, 0);
  Vector3 up = matrix_row(camera, 1);
  step.ax = right.x * across + up.x * along;
  step.az = right.z * across + up.z * along;
  step.lift = 2.0f * dy * reach / h;
  return step;
}

float average_radius(const SceneProxie& shared) {
  float sum = 0.0f;
  for (int i = 0; i < shared.selection_count; ++i) sum += shared.selection[i]->radius;
  return std::max(sum / static_cast<float>(std::max(shared.selection_count, 1)), 1.0f);
}

// The object's angle about the axis of a turn tool, in degrees, from its world matrix.
float turn_angle_degrees(const Matrix& m, int tool) {
  float a = 0.0f;
  if (tool == (TOOL_ROTATE | TOOL_X))
    a = std::atan2(m.m[2][1], std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][2] * m.m[2][2]));
  else if (tool == (TOOL_ROTATE | TOOL_Y)) a = std::atan2(m.m[2][0], m.m[2][2]);
  else a = std::atan2(m.m[0][1], m.m[1][1]);
  return a * kDegreesPerRadian;
}

float scale_step(float pixels) { return std::max(1.0f + kScalePerPixel * pixels, kLeastScaleStep); }

bool move_object(SceneProxie& shared, SceneObject& o, int tool, const DragStep& step) {
  switch (tool) {
    case TOOL_X: o.move_by(step.ax, 0.0f, 0.0f); break;
    case TOOL_Y: o.move_by(0.0f, -step.lift, 0.0f); break;
    case TOOL_Z: o.move_by(0.0f, 0.0f, step.az); break;
    case TOOL_X | TOOL_Z: o.move_by(step.ax, 0.0f, step.az); break;
    case TOOL_X | TOOL_Y | TOOL_Z: {
      // Slides on the ground: the origin comes to rest at ground height, wherever the floating
      // origin has put the ground.
      float ground = -shared.origin_offset[1];
      o.move_by(step.ax, ground - o.world_position().y, step.az);
      break;
    }
    default: return false;
  }
  shared.editor_show_position(o);
  return true;
}

bool turn_object(SceneProxie& shared, SceneObject& o, int tool, float dx, float dy) {
  switch (tool) {
    case TOOL_ROTATE | TOOL_X: o.rotate_ypr(0.0f, -kTurnPerPixel * dy, 0.0f); break;
    case TOOL_ROTATE | TOOL_Y: o.rotate_ypr(-kTurnPerPixel * dx, 0.0f, 0.0f); break;
    case TOOL_ROTATE | TOOL_Z: o.rotate_ypr(0.0f, 0.0f, -kTurnPerPixel * dy); break;
    default: return false;
  }
  shared.set_status("Angle = %3.1f", turn_angle_degrees(o.world, tool));
  return true;
}

// Scale tools act on meshes only.
void scale_object(SceneProxie& shared, SceneObject& o, int tool, float dx, float dy) {
  if (o.type_code != OBJ_MESH) return;
  switch (tool) {
    case TOOL_SCALE | TOOL_X:
      o.scale_by(scale_step(dx), 1.0f, 1.0f);
      shared.set_status("Sx = %f", o.local.m[0][0]);
      break;
    case TOOL_SCALE | TOOL_Y:
      o.scale_by(1.0f, scale_step(-dy), 1.0f);
      shared.set_status("Sy = %f", o.local.m[1][1]);
      break;
    case TOOL_SCALE | TOOL_Z:
      o.scale_by(1.0f, 1.0f, scale_step(dx));
      shared.set_status("Sz = %f", o.local.m[2][2]);
      break;
    case TOOL_SCALE | TOOL_X | TOOL_Y | TOOL_Z: {
      float s = scale_step(dx);
      o.scale_by(s, s, s);
      shared.set_status("Scale = %f", o.local.m[0][0]);
      break;
    }
    default: break;
  }
}

void select_leaf_if_inside(SceneObject* leaf) {
  if (g_scene_proxie) g_scene_proxie->editor_select_if_inside(leaf);
}

}  // namespace

bool SceneProxie::make_pick_ray(Vector3& direction, Vector3& origin, float x, float y,
                                bool perspective) const {
  float w = 0.0f, h = 0.0f;
  if (!back_buffer_size(w, h)) return false;
  float nx = 2.0f * x / w - 1.0f;
  float ny = -(2.0f * y / h - 1.0f);
  if (!perspective) {
    // An orthographic view camera_zoom wide and 1 high.
    direction = {0.0f, 0.0f, 1.0f};
    origin = {nx * *camera_zoom / 2.0f, ny / 2.0f, 0.0f};
    return true;
  }
  const Matrix& p = *camera_projection;
  const Matrix& camera = *camera_world;
  float px = nx / p.m[0][0];
  float py = ny / p.m[1][1];
  direction = vec3_normalize(px * matrix_row(camera, 0) + py * matrix_row(camera, 1) +
                             matrix_row(camera, 2));
  origin = matrix_row(camera, 3);
  return true;
}

SceneObject* SceneProxie::pick_object(float x, float y) {
  Vector3 direction, origin;
  if (!objects || !make_pick_ray(direction, origin, x, y, true)) return nullptr;
  pick_distance = kNoPickDistance;
  SceneObject* hit = nullptr;
  float distance = kNoPickDistance;
  objects->ray_pick(direction, origin, hit, distance);
  return top_level_owner(hit, objects);
}

void SceneProxie::editor_pick(float x, float y) {
  if (key_held_now(VK_SHIFT)) return;  // Shift starts a rubber band instead
  SceneObject* hit = pick_object(x, y);
  bool ctrl = key_held_now(VK_CONTROL);
  if (!hit) {
    if (!ctrl) editor_clear_selection();
    return;
  }
  if (ctrl) {
    if (editor_is_selected(hit)) editor_deselect(hit);
    else editor_add_to_selection(hit);
  } else if (!editor_is_selected(hit)) {
    editor_clear_selection();
    editor_add_to_selection(hit);
  }
}

bool SceneProxie::editor_is_selected(const SceneObject* object) const {
  return std::find(selection, selection + selection_count, object) != selection + selection_count;
}

bool SceneProxie::editor_deselect(SceneObject* object) {
  SceneObject** end = selection + selection_count;
  SceneObject** at = std::find(selection, end, object);
  if (at == end) return false;
  object->show_bounds = false;
  current_object = nullptr;
  std::copy(at + 1, end, at);
  selection[--selection_count] = nullptr;
  if (editor_mode) set_status("%d objects selected", selection_count);
  return true;
}

void SceneProxie::editor_clear_selection() {
  if (objects) objects->hide_bounds();
  current_object = nullptr;
  std::fill(selection, selection + kSelectionCapacity, nullptr);
  selection_count = 0;
  if (editor_mode) set_status("%d objects selected", selection_count);
}

void SceneProxie::editor_add_to_selection(SceneObject* object) {
  if (!object || editor_is_selected(object) || selection_count >= kSelectionCapacity) return;
  object->show_bounds = true;
  current_object = object;
  selection[selection_count++] = object;
  if (editor_mode) set_status("%d objects selected", selection_count);
}

void SceneProxie::editor_replace_in_selection(SceneObject* object, SceneObject* replacement) {
  SceneObject** end = selection + selection_count;
  SceneObject** at = std::find(selection, end, object);
  if (at == end || !replacement) return;
  *at = replacement;
  object->show_bounds = false;
  replacement->show_bounds = true;
  current_object = replacement;
}

void SceneProxie::editor_forget(const SceneObject* object) {
  if (!object) return;
  int kept = 0;
  for (int i = 0; i < selection_count; ++i) {
    if (!holds(selection[i], object)) selection[kept++] = selection[i];
    else selection[i]->show_bounds = false;
  }
  std::fill(selection + kept, selection + selection_count, nullptr);
  selection_count = kept;
  if (holds(current_object, object)) current_object = nullptr;
}

void SceneProxie::editor_drag(float x, float y, float previous_x, float previous_y) {
  if (selection_count == 0) return;
  float dx = x - previous_x;
  float dy = y - previous_y;
  int tool = editor_mode & 0xFF;
  DragStep step = drag_step(*this, dx, dy, average_radius(*this));
  for (int i = 0; i < selection_count; ++i) {
    SceneObject& o = *selection[i];
    if (move_object(*this, o, tool, step)) continue;
    if (turn_object(*this, o, tool, dx, dy)) continue;
    scale_object(*this, o, tool, dx, dy);
  }
}

void SceneProxie::editor_show_position(const SceneObject& object) {
  Vector3 p = object.world_position();
  set_status("%5.2f   %5.2f   %5.2f", p.x + origin_offset[0], p.y + origin_offset[1],
             p.z + origin_offset[2]);
}

void SceneProxie::editor_select_in_rect(float x1, float y1, float x2, float y2) {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  if (!pixel_to_ndc(ax, ay, x1, y1) || !pixel_to_ndc(bx, by, x2, y2)) return;
  rubber_band_rect[0] = std::min(ax, bx);
  rubber_band_rect[1] = std::min(ay, by);
  rubber_band_rect[2] = std::max(ax, bx);
  rubber_band_rect[3] = std::max(ay, by);
  rubber_band_transform = *camera_view * *camera_projection;
  if (objects) objects->select_in_rectangle(select_leaf_if_inside);
  if (editor_mode) set_status("%d objects selected", selection_count);
}

void SceneProxie::editor_select_if_inside(SceneObject* leaf) {
  // The perspective divide is by w, the depth in front of the camera; what lies at or behind
  // the camera has no place on the screen.
  Vector4 p = vec3_transform(leaf->world_position(), rubber_band_transform);
  if (!(p.w > 0.0f)) return;
  float sx = p.x / p.w;
  float sy = p.y / p.w;
  const float* r = rubber_band_rect;
  if (r[0] < sx && sx < r[2] && r[1] < sy && sy < r[3])
    editor_add_to_selection(top_level_owner(leaf, objects));
}
