/*
 * Runs a particle burst whose whole life hangs on one number, intensity. init() makes the vertex
 * buffer, burst() puts the points at the centre and sets the heat, and each update() damps heat
 * and speed, moves the points and rewrites their colours in that buffer for render() to draw. The
 * creator sets count, which starts at 0, and calls burst() before the first update(), because an
 * intensity still at 0 marks the object for removal.
 */
#include "scene/sprinkle.h"

#include "platform/random.h"
#include "render/d3d_app.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <algorithm>
#include <cmath>

constexpr float kHalfPi = 1.57079633f;
constexpr float kTwoPiTurn = 6.28318531f;

Result create_sprinkle(SceneObject* parent, Sprinkle** out) { return create_object(parent, out); }

static RenderDevice* device() { return g_d3d_app ? g_d3d_app->device : nullptr; }

// Maps 0..kRandMax onto 1 down to -1.
static float unit_spread(int r) { return 1.0f - 2.0f * static_cast<float>(r) / kRandMax; }

Sprinkle::Sprinkle() {
  type_code = OBJ_NODE;
  mark_without_own_ray_hits();  // its points are drawn, never hit
}

Sprinkle::~Sprinkle() { Sprinkle::release(); }

bool Sprinkle::init(const char* texture_path) {
  RenderDevice* d = device();
  // Stands as the reported error when there is no device to attempt the creation.
  Result result = D3DERR_INVALIDCALL_RESULT;
  // A repeated init() keeps the buffer and only scatters its points anew.
  if (d && !vertex_buffer)
    vertex_buffer = d->create_vertex_buffer(kSprinklePoints * sizeof(SprinklePoint),
                                            kSprinkleVertexFormat, &result);
  if (!vertex_buffer) {
    if (g_d3d_app) QV_CHECK(result, "sprinkle");
    return false;
  }
  auto* p = static_cast<SprinklePoint*>(vertex_buffer->lock());
  for (int i = 0; i < kSprinklePoints; ++i) {
    float z = spread * unit_spread(qv_rand());
    float y = spread * unit_spread(qv_rand());
    float x = spread * unit_spread(qv_rand());
    p[i] = {x, y, z, 0xFFFFFFFFu};
  }
  vertex_buffer->unlock();
  if (texture_path) g_d3d_app->load_texture(texture_path, &texture, TEXTURE_WHITE_ALPHA, true);
  return true;
}

void Sprinkle::burst() {
  // The velocity table has 512 rows: a larger count must not reach past it.
  count = std::clamp(count, 0, kSprinklePoints);
  auto* p = vertex_buffer ? static_cast<SprinklePoint*>(vertex_buffer->lock()) : nullptr;
  if (p) {
    for (int i = 0; i < count; ++i) {
      int r1 = qv_rand();
      int r2 = qv_rand();
      int r3 = qv_rand();
      // a is the elevation, within a quarter turn up or down, and b the heading. The sines and
      // cosines below form a unit vector, so s alone is the speed: from spread to twice spread.
      float a = unit_spread(r1) * kHalfPi;
      float b = unit_spread(r2) * kTwoPiTurn;
      float s = (1.0f + static_cast<float>(r3) / kRandMax) * spread;
      velocities[i] =
          Vector3{std::cos(a) * std::sin(b), std::sin(a), std::cos(a) * std::cos(b)} * s;
      p[i] = {0.0f, 0.0f, 0.0f, 0u};
    }
    vertex_buffer->unlock();
  }
  // Set even without a buffer, so update() can still cool the object down and remove it. At 768
  // all four shades are clamped to full white.
  intensity = 768.0f;
}

uint32_t Sprinkle::heat_colour(float intensity, int j) {
  // At intensity 300, shade 0 has n = 300, giving alpha and red 255, green 172, blue 44; shade 3
  // has n = 108, giving alpha and red 108 and no green or blue.
  int n = static_cast<int>(std::floor(intensity)) - 64 * j;
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(n) << 24 | c(n) << 16 | c(n - 128) << 8 | c(n - 256);
}

const SprinklePoint* Sprinkle::points() const {
  return vertex_buffer ? reinterpret_cast<const SprinklePoint*>(vertex_buffer->data()) : nullptr;
}

void Sprinkle::update() {
  const SceneProxie& shared = scene_shared_state();
  // With a frame_dt of 0.02, k is 0.96 and a burst falls from 768 to below 1 in 163 updates.
  float k = 1.0f - 2.0f * shared.frame_dt;
  if (count != 0 && visible) {
    count = std::min(count, kSprinklePoints);
    intensity *= k;
    auto* p = vertex_buffer ? static_cast<SprinklePoint*>(vertex_buffer->lock()) : nullptr;
    if (p) {
      uint32_t colours[4];
      // The four shades are worked out once per update and dealt out by i % 4.
      for (int j = 0; j < 4; ++j) colours[j] = heat_colour(intensity, j);
      for (int i = 0; i < count; ++i) {
        velocities[i] = velocities[i] * k;
        p[i].x += velocities[i].x * shared.step_dt;
        p[i].y += velocities[i].y * shared.step_dt;
        p[i].z += velocities[i].z * shared.step_dt;
        p[i].colour = colours[i % 4];
      }
      vertex_buffer->unlock();
    }
  } else {
    // A hidden burst still cools, so it ends even if it is never shown again.
    intensity *= k;
  }
  remove_me = intensity < 1.0f;
  SceneObject::update();
}

void Sprinkle::render() {
  const SceneProxie& shared = scene_shared_state();
  if (shared.render_pass == PASS_OPAQUE) return;
  SceneObject::render();
  RenderDevice* d = device();
  if (count == 0 || !visible || !d || !vertex_buffer) return;
  d->set_transform(TS_WORLD, &world.m[0][0]);
  d->set_render_state(RS_DESTBLEND, BLEND_ONE);
  // The blend adds to the picture, so fog must fade the points towards black; a coloured fog would
  // add its own light.
  d->set_render_state(RS_FOGCOLOR, 0);
  d->set_render_state(RS_LIGHTING, 0);
  d->set_render_state(RS_ZWRITEENABLE, 0);
  d->set_render_state(RS_POINTSPRITEENABLE, 1);
  d->set_render_state(RS_POINTSCALEENABLE, 1);
  float fov = *shared.camera_fov;
  // Sprites shrink as they cool and grow as the view narrows; the test avoids dividing by a zero
  // fov.
  float point_size = fov > 0.0f ? intensity * point_scale * 0.005f / fov : 0.0f;
  // Render states take 32-bit integers, so floats are passed by their bit pattern.
  d->set_render_state(RS_POINTSIZE, float_bits(point_size));
  d->set_render_state(RS_POINTSIZE_MIN, float_bits(0.0f));
  d->set_render_state(RS_POINTSCALE_A, float_bits(0.0f));
  d->set_render_state(RS_POINTSCALE_B, float_bits(0.0f));
  // With A and B at 0 and C at 1, the size falls off in inverse proportion to distance.
  d->set_render_state(RS_POINTSCALE_C, float_bits(1.0f));
  d->set_texture(0, texture);
  d->set_fvf(kSprinkleVertexFormat);
  d->set_stream_source(vertex_buffer, sizeof(SprinklePoint));
  QV_CHECK(d->draw_primitive(PT_POINTLIST, 0, std::min(count, kSprinklePoints)), "sprinkle");
  // Leave the device nothing that points at this object's buffer or texture.
  d->set_stream_source(nullptr, 0);
  d->set_texture(0, nullptr);
  // These go back to fixed values, not to the ones found on entry.
  d->set_render_state(RS_POINTSPRITEENABLE, 0);
  d->set_render_state(RS_POINTSCALEENABLE, 0);
  d->set_render_state(RS_DESTBLEND, BLEND_INVSRCALPHA);
  d->set_render_state(RS_FOGCOLOR, g_d3d_app->fog_colour);
  d->set_render_state(RS_LIGHTING, 1);
  d->set_render_state(RS_ZWRITEENABLE, 1);
}

void Sprinkle::release() {
  SceneObject::release();
  delete vertex_buffer;
  // Nulling both pointers lets the destructor run release() again without freeing them twice.
  vertex_buffer = nullptr;
  if (texture && g_d3d_app) g_d3d_app->release_texture(texture);
  texture = nullptr;
}
