#include "scene/smoke.h"

#include "platform/random.h"
#include "render/d3d_app.h"
#include "scene/float_lanes.h"
#include "scene/object_factories.h"
#include "scene/ray_bounds.h"
#include "scene/ray_triangle.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A size of 0 gives an interval of 0; the sub-step count must stay finite all the same.
constexpr float kMinSubStepInterval = 1.0f / 1024.0f;
constexpr int kMaxSubSteps = 1024;
// Puffs waiting to be born sit this far below the emitter, out of sight.
constexpr float kUnbornDepth = -1000000.0f;

Result create_smoke(SceneObject* parent, Smoke** out) { return create_object(parent, out); }

Smoke::Smoke() {
  type_code = OBJ_SMOKE;
  set_name("smoke");
}

Smoke::~Smoke() { Smoke::release(); }

void Smoke::set_bounds() {
  float extent = static_cast<float>(count) * size / 2.0f;
  own_min = {-extent, -extent, -extent};
  own_max = {extent, extent, extent};
  own_radius = extent;
  set_radius(extent);
}

void Smoke::init(const char* texture_path) {
  for (SmokePuff& puff : puffs) puff = {size, 0.0f, 0.0f, {0.0f, kUnbornDepth, 0.0f}};
  set_name("[Smoke]");
  if (texture_path && g_d3d_app)
    g_d3d_app->load_texture(texture_path, &texture, TEXTURE_WHITE_ALPHA, true);
  spawn_timer = 0.0f;
  set_bounds();
  if (count > kSmokePuffs - 1) count = kSmokePuffs;
}

void Smoke::set_colour(float r, float g, float b) {
  colour_r = static_cast<int>(r);
  colour_g = static_cast<int>(g);
  colour_b = static_cast<int>(b);
}

void Smoke::release() {
  SceneObject::release();
  if (texture && g_d3d_app) g_d3d_app->release_texture(texture);
  texture = nullptr;
}

int Smoke::sub_steps(float frame_dt, float interval) {
  float steps = frame_dt / std::max(interval, kMinSubStepInterval);
  if (!(steps >= 0.0f)) return 1;  // negative or not a number
  return static_cast<int>(std::min(std::floor(steps), static_cast<float>(kMaxSubSteps - 1))) + 1;
}

// The newest puff is born at a random point of the cube of half size size / 2, into slot 0;
// the caller has moved the others down.
void Smoke::emit() {
  int r3 = qv_rand();
  int r2 = qv_rand();
  int r1 = qv_rand();
  auto spread = [this](int r) {
    return size / 2.0f * (1.0f - 2.0f * static_cast<float>(r) / kRandMax);
  };
  puffs[0] = {size, start_age, interval, {spread(r1), spread(r2), spread(r3)}};
  spawn_timer = 0.0f;
}

void Smoke::update() {
  if (visible && count != 0) {
    count = std::clamp(count, 0, kSmokePuffs);
    set_bounds();
    const SceneProxie& shared = scene_shared_state();
    Vector3 emitter_velocity =
        shared.step_dt > 0.0f ? displacement * (1.0f / shared.step_dt) : Vector3{};
    if (emitting) {
      float d = std::max(vec3_length(emitter_velocity), vec3_length(drift));
      if (d < 1.0f) d = 1.0f;
      interval = (size / 2.0f) / d;
    }
    if (fade_rate != 0.0f) {
      if (static_cast<float>(count) * interval < start_age) remove_me = true;
      else start_age += shared.frame_dt * fade_rate;
    }
    int n = sub_steps(shared.frame_dt, interval);
    float h = shared.frame_dt / static_cast<float>(n);
    // Offsets are relative to the moving emitter.
    Vector3 motion = (drift - emitter_velocity) * h;
    for (int step = 0; step < n; ++step) {
      spawn_timer += h;
      if (spawn_timer > interval && emitting) {
        age_puffs_moving_down(h, motion);
        emit();
      } else {
        age_puffs(h, motion);
      }
    }
  }
  SceneObject::update();
}

namespace {

using float_lanes::Lanes;

// A puff is six floats; two of them fill three vectors of four.
static_assert(sizeof(SmokePuff) == 6 * sizeof(float) && sizeof(Lanes) == 4 * sizeof(float));

// Adding -0.0f leaves every value as it is, -0.0f and NaN included: the change of a field that
// stays.
constexpr float kUnchanged = -0.0f;

// to[i] = from[i] + change, field by field, for i from n - 1 down to 0; to may be from or one
// puff past it. Each field gets the one addition the field-by-field code gives it, two puffs at
// a time.
void add_to_puffs(const SmokePuff* from, SmokePuff* to, int n, const SmokePuff& change) {
  float twice[12];
  std::memcpy(twice, &change, sizeof change);
  std::memcpy(twice + 6, &change, sizeof change);
  using float_lanes::load, float_lanes::kLanes;
  const Lanes c0 = load(twice), c1 = load(twice + kLanes), c2 = load(twice + 2 * kLanes);
  int i = n;
  for (; i >= 2; i -= 2) {
    const float* in = reinterpret_cast<const float*>(&from[i - 2]);
    // All three loads come before the stores: shifting down, the first store overlaps them.
    const Lanes v0 = load(in) + c0;
    const Lanes v1 = load(in + kLanes) + c1;
    const Lanes v2 = load(in + 2 * kLanes) + c2;
    char* out = reinterpret_cast<char*>(&to[i - 2]);
    std::memcpy(out, &v0, sizeof v0);
    std::memcpy(out + sizeof(Lanes), &v1, sizeof v1);
    std::memcpy(out + 2 * sizeof(Lanes), &v2, sizeof v2);
  }
  if (i == 1) {
    const SmokePuff& p = from[0];
    to[0] = {p.half_size + change.half_size, p.age + change.age, p.life + change.life,
             p.offset + change.offset};
  }
}

}  // namespace

void Smoke::age_puffs(float h, const Vector3& motion) {
  float grow = emitting ? h * growth : kUnchanged;
  add_to_puffs(puffs, puffs, count, {grow, h, kUnchanged, motion});
}

// Ages every puff and moves it down a slot in the same pass, as a birth does next: the oldest
// drops out unaged, since nothing reads it again. Only while emitting.
void Smoke::age_puffs_moving_down(float h, const Vector3& motion) {
  add_to_puffs(puffs, puffs + 1, count - 1, {h * growth, h, kUnchanged, motion});
}

float Smoke::puff_alpha(int index) const {
  const SmokePuff& puff = puffs[index];
  float n = static_cast<float>(count);
  float life = std::max(0.1f, std::min(n, n * puff.life));
  float fade = std::max(0.0f, 1.0f - puff.age / life);
  return fade * static_cast<float>(alpha);
}

void Smoke::puff_corners(int index, Vector3 corners[4]) const {
  const Matrix& billboard = *scene_shared_state().camera_billboard;
  const SmokePuff& puff = puffs[index];
  Vector3 centre = world_position() + puff.offset;
  Vector3 right = matrix_row(billboard, 0) * puff.half_size;
  Vector3 up = matrix_row(billboard, 1) * puff.half_size;
  corners[0] = centre - right + up;
  corners[1] = centre + right + up;
  corners[2] = centre - right - up;
  corners[3] = centre + right - up;
}

// The two triangles of a puff's quad: top-left, top-right, bottom-left, then bottom-right,
// bottom-left, top-right, with the texture the right way up.
void Smoke::add_puff_quad(int index, uint32_t colour, SmokeVertex* out) const {
  Vector3 c[4];
  puff_corners(index, c);
  static const int kCorner[6] = {0, 1, 2, 3, 2, 1};
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 6; ++k) {
    const Vector3& p = c[kCorner[k]];
    out[k] = {p.x, p.y, p.z, colour, kUv[kCorner[k]][0], kUv[kCorner[k]][1]};
  }
}

static uint32_t channel(int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

void Smoke::render() {
  const SceneProxie& shared = scene_shared_state();
  if (shared.render_pass == PASS_OPAQUE) return;
  SceneObject::render();
  RenderDevice* device = g_d3d_app ? g_d3d_app->device : nullptr;
  if (!visible || count == 0 || !device) return;
  // Lit by the ambient sun alone: the sun colour times the puff colour, computed here.
  uint32_t sun = shared.sun_color;
  auto lit = [](int colour, uint32_t sun_channel) { return channel(colour) * sun_channel / 255u; };
  uint32_t rgb = lit(colour_r, (sun >> 16) & 0xFF) << 16 | lit(colour_g, (sun >> 8) & 0xFF) << 8 |
                 lit(colour_b, sun & 0xFF);
  uint32_t lighting = device->render_state(RS_LIGHTING);
  device->set_render_state(RS_CULLMODE, CULL_NONE);
  device->set_render_state(RS_ZWRITEENABLE, 0);
  device->set_render_state(RS_LIGHTING, 0);
  device->set_texture(0, texture);
  device->set_fvf(kSmokeVertexFormat);
  // Every puff of the trail in one draw, its corners already in world space.
  device->set_transform(TS_WORLD, &shared.identity.m[0][0]);
  int drawn = 0;
  int n = std::min(count, kSmokePuffs);
  for (int i = 0; i < n; ++i) {
    float a = puff_alpha(i);
    if (a < 8.0f) continue;
    add_puff_quad(i, channel(static_cast<int>(a)) << 24 | rgb, &vertices[drawn * 6]);
    ++drawn;
  }
  if (drawn > 0)
    QV_CHECK(device->draw_primitive_up(PT_TRIANGLELIST, 2 * drawn, vertices, sizeof(SmokeVertex)),
             "smoke");
  device->set_texture(0, nullptr);
  device->set_render_state(RS_CULLMODE, static_cast<uint32_t>(g_d3d_app->cull_mode));
  device->set_render_state(RS_LIGHTING, lighting);
  device->set_render_state(RS_ZWRITEENABLE, 1);
}

bool Smoke::ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                     float& distance) {
  if (enabled && pickable && count != 0) {
    Vector3 v = world_position() - origin;
    if (vec3_length(vec3_cross(v, direction)) > radius) return false;
    SceneProxie& shared = scene_shared_state();
    const Matrix& billboard = *shared.camera_billboard;
    // A puff's corners lie within this many half sizes of its centre.
    float reach = vec3_length(matrix_row(billboard, 0)) + vec3_length(matrix_row(billboard, 1));
    bool exhaustive = exhaustive_ray_queries();
    int n = std::min(count, kSmokePuffs);
    for (int i = 0; i < n; ++i) {
      Vector3 centre = world_position() + puffs[i].offset;
      if (!exhaustive && !ray_sphere_may_hold_nearer_hit(origin, direction, centre,
                                                         std::fabs(puffs[i].half_size) * reach,
                                                         shared.pick_distance)) {
        continue;
      }
      Vector3 c[4];
      puff_corners(i, c);
      const Vector3* triangles[2][3] = {{&c[0], &c[1], &c[2]}, {&c[3], &c[2], &c[1]}};
      for (const auto& t : triangles) {
        float hit = 0.0f;
        if (!intersect_ray_triangle(origin, direction, *t[0], *t[1], *t[2], hit)) continue;
        float d = -hit;
        if (0.0f < d && d < shared.pick_distance) {
          shared.pick_distance = d;
          result = this;
        }
      }
    }
  }
  return SceneObject::ray_pick(direction, origin, result, distance);
}
