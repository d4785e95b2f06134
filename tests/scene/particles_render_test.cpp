// A smoke puff and a spark burst drawn by the OpenGL device through SDL's offscreen video driver
// over a cleared frame: they light the pixels where they stand and nowhere else.

#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "scene/camera.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "scene/smoke.h"
#include "scene/sprinkle.h"
#include "support/temp_data_folder.h"

#include "support/offscreen_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 64;

struct ParticlesRender : OffscreenSceneTest {
  ParticlesRender() : OffscreenSceneTest(kSize) {}
  TempDataFolder data;
  std::vector<uint32_t> pixels;

  Rgb at(int x, int y) const {
    uint32_t p = pixels[static_cast<size_t>(y) * kSize + x];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  }
};

TEST_F(ParticlesRender, PuffAndSparksLightTheirOwnPixelsOnly) {
  RenderDevice* d = app->device;
  SceneObject root;
  {
    Camera camera;
    camera.set_position(0, 5, 0);
    camera.frame_move(0.0f, 0.0f);  // looking along +z

    Smoke* smoke = nullptr;
    ASSERT_EQ(create_smoke(&root, &smoke), RESULT_OK);
    smoke->set_position(-2, 5, 10);
    smoke->count = 1;
    smoke->alpha = 255;
    smoke->set_colour(255, 0, 0);
    smoke->init(nullptr);
    smoke->puffs[0] = {1.0f, 0.0f, 1.0f, {0, 0, 0}};

    Sprinkle* sparks = nullptr;
    ASSERT_EQ(create_sprinkle(&root, &sparks), RESULT_OK);
    sparks->set_position(2, 5, 10);
    sparks->count = 64;
    sparks->spread = 1.0f;
    ASSERT_TRUE(sparks->init(nullptr));
    sparks->burst();
    proxie->frame_dt = 0.02f;
    proxie->step_dt = 0.001f;  // the points barely leave the centre
    sparks->update();          // colours them white hot

    ASSERT_EQ(d->begin_scene(), RESULT_OK);
    d->clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    camera.set_projection(true);
    proxie->render_pass = 0;
    root.render();
    d->end_scene();
    pixels.assign(kSize * kSize, 0);
    ASSERT_TRUE(d->read_back_buffer(pixels.data(), kSize, kSize));
  }

  // The puff's centre projects to x = 32 − 0.2 · 2.414 · 32 ≈ 16.5, half size ≈ 7.7 pixels;
  // the sparks to x ≈ 47.5.
  Rgb puff = at(16, 31);
  EXPECT_GT(puff.r, 240);
  EXPECT_LT(puff.g, 10);
  EXPECT_LT(puff.b, 10);
  Rgb spark = at(47, 31);
  EXPECT_GT(spark.r, 200);
  EXPECT_GT(spark.g, 200);
  EXPECT_GT(spark.b, 200);

  auto inside = [](int x, int y, int cx, int half) {
    return x >= cx - half && x <= cx + half && y >= 31 - half && y <= 32 + half;
  };
  int lit_elsewhere = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (inside(x, y, 16, 9) || inside(x, y, 47, 9)) continue;
      Rgb p = at(x, y);
      lit_elsewhere += p.r + p.g + p.b > 0;
    }
  }
  EXPECT_EQ(lit_elsewhere, 0);
  root.release();
}

}  // namespace
