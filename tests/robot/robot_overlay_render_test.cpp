// The robot's overlays drawn by the OpenGL device through SDL's offscreen driver: a lit light,
// a dim one and a laser beam change the pixels where they should and nowhere else.

#include "platform/random.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"

#include "support/driver_allocations.h"
#include "support/offscreen_gl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 64;

// The next number of the shared random sequence, without taking it.
int peek_rand() {
  return static_cast<int>(((qv_rand_state() * 214013u + 2531011u) >> 16) & 0x7FFF);
}

struct OverlayRender : ::testing::Test {
  IgnoreDriverAllocations driver_allocations;
  std::unique_ptr<D3DApp> app;
  std::unique_ptr<SceneProxie> proxie;
  RenderDevice* d = nullptr;
  std::vector<uint32_t> pixels;

  void SetUp() override {
    SdlPlatform* platform = shared_offscreen_platform();
    ASSERT_TRUE(offscreen_window(kSize, kSize)) << platform->error();
    app = std::make_unique<D3DApp>(kSize, kSize);
    app->log_written = true;
    g_d3d_app = app.get();
    app->system_factory = create_gl_render_system;
    ASSERT_TRUE(app->create_device(*platform)) << app->log_buffer();
    d = app->device;
    app->set_default_states(true);
    d->set_render_state(RS_FOGENABLE, 0);
    proxie = std::make_unique<SceneProxie>();
    g_scene_proxie = proxie.get();
    ASSERT_EQ(d->begin_scene(), RESULT_OK);
    d->clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    // The camera at the origin looking along +z, a 90 degree view.
    Matrix identity = matrix_identity();
    float y = 1.0f, zn = 0.5f, zf = 100.0f, q = zf / (zf - zn);
    float projection[16] = {y, 0, 0, 0, 0, y, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0};
    d->set_transform(TS_VIEW, &identity.m[0][0]);
    d->set_transform(TS_PROJECTION, projection);
  }
  void TearDown() override {
    g_scene_proxie = nullptr;
    proxie.reset();
    app.reset();
    g_d3d_app = nullptr;
  }
  void read() {
    pixels.assign(kSize * kSize, 0);
    ASSERT_TRUE(d->read_back_buffer(pixels.data(), kSize, kSize));
  }
  int red(int x, int y) const { return (pixels[y * kSize + x] >> 16) & 255; }
  int green(int x, int y) const { return (pixels[y * kSize + x] >> 8) & 255; }
};

TEST_F(OverlayRender, LightsAndLaserBeamChangeThePixelsWhereTheyShould) {
  Robot robot;
  robot.update_world_matrix();
  const float lit_at[3] = {0.5f, 0.0f, 3.0f}, dim_at[3] = {-0.5f, 0.0f, 3.0f};
  ASSERT_EQ(robot.add_light("on", lit_at, 0.3f, 0xFFFF0000u), 0);
  ASSERT_EQ(robot.add_light("off", dim_at, 0.3f, 0xFFFF0000u), 1);
  robot.lights.value[0] = 1.0f;
  robot.lights.value[1] = 0.0f;
  // A laser pointing along +x, below the lights, that hits nothing.
  SceneObject emitter;
  emitter.local = matrix_rotation_y(3.14159265f / 2);
  emitter.set_position(-1.0f, -0.5f, 1.5f);
  int row = robot.add_output("gun", OUTPUT_LASER, &emitter, -1);
  ASSERT_GE(row, 0);
  robot.outputs.value[row] = 1.0f;
  robot.outputs.laser_distance[row] = kNoHitDistance;
  while (peek_rand() < 20000) qv_rand();  // a clearly visible opacity

  robot.render();
  read();
  // The lit light at pixel column 32 + 0.5 / 3 * 32, full red.
  EXPECT_GT(red(37, 32), 200);
  EXPECT_LT(green(37, 32), 60);
  // The light that is off is drawn dim: something there, but far from full red.
  EXPECT_GT(red(27, 32), 10);
  EXPECT_LT(red(27, 32), 200);
  // The beam crosses the view at row 32 + 0.5 / 1.5 * 32.
  EXPECT_GT(std::max(red(32, 42), red(32, 43)), 100);
  EXPECT_GT(std::max(red(55, 42), red(55, 43)), 100);
  // Nothing elsewhere.
  EXPECT_EQ(red(32, 20), 0);
  EXPECT_EQ(red(5, 5), 0);
  EXPECT_EQ(red(32, 55), 0);
}

TEST_F(OverlayRender, PathIsDrawnOutsideEditModeWhenSwitchedOn) {
  struct Case {
    const char* what;
    int editor_mode;
    uint8_t use_path;
    bool drawn;
  } const cases[] = {
      {"simulation", 0, 1, true}, {"edit mode", 256, 1, false}, {"switched off", 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Robot robot;
    // A horizontal line across the view at z 2 in absolute coordinates.
    proxie->origin_offset[0] = 10.0f;
    const float points[3][3] = {{9.0f, 0.0f, 2.0f}, {10.0f, 0.0f, 2.0f}, {11.0f, 0.0f, 2.0f}};
    for (const auto& p : points) {
      for (int k = 0; k < 3; ++k) robot.path[robot.path_count][k] = p[k];
      ++robot.path_count;
    }
    proxie->editor_mode = c.editor_mode;
    app->use_path = c.use_path;
    robot.draw_path();
    read();
    int brightest = 0;
    for (int y = 30; y <= 34; ++y) brightest = std::max(brightest, red(32, y));
    if (c.drawn) EXPECT_GT(brightest, 100);
    else EXPECT_EQ(brightest, 0);
    EXPECT_EQ(red(32, 10), 0);
  }
}

TEST(LightGlow, OnOffAndBlinkingEvery256Ms) {
  struct Case {
    float value;
    int now_ms;
    bool glows;
  } const cases[] = {
      {1.0f, 0, true},     {1.0f, 256, true},          {0.0f, 256, false}, {0.005f, 256, false},
      {-1.0f, 0, false},   {-1.0f, 255, false},        {-1.0f, 256, true}, {-1.0f, 511, true},
      {-1.0f, 512, false}, {std::nanf(""), 256, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " at " << c.now_ms);
    EXPECT_EQ(light_glows(c.value, c.now_ms), c.glows);
  }
}

}  // namespace
