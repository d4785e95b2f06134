// Thumbnails drawn off screen on the OpenGL device: the object fills the middle of a picture
// with transparent corners, small models are drawn as large as a unit cube, tall objects fit,
// and the device's transforms, light 0 and the object's own transform are left as they were.

#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "scene/anim.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"
#include "support/offscreen_scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A box of the given half sizes about the origin; red, or without a material list.
std::string box_model(float hx, float hy, float hz, bool red = true) {
  std::string v;
  const int corners[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                             {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
  for (int i = 0; i < 8; ++i) {
    v += std::to_string(corners[i][0] * hx) + ";" + std::to_string(corners[i][1] * hy) + ";" +
         std::to_string(corners[i][2] * hz) + (i < 7 ? ";,\n" : ";;\n");
  }
  std::string materials = red ? "MeshMaterialList { 1; 6; 0,0,0,0,0,0;\n"
                                "  Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } }\n"
                              : "";
  return "xof 0303txt 0032\nFrame box {\nMesh box {\n8;\n" + v +
         "6;\n4;0,1,2,3;, 4;7,6,5,4;, 4;4,5,1,0;, 4;3,2,6,7;, 4;1,5,6,2;, 4;4,0,3,7;;\n" +
         materials + "}\n}\n";
}

struct Picture {
  std::vector<uint32_t> argb;
  int size = 0;
  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * size + x]; }
  static int alpha(uint32_t p) { return int(p >> 24); }
  static int red(uint32_t p) { return int((p >> 16) & 255); }
  int opaque() const {
    int n = 0;
    for (uint32_t p : argb) n += alpha(p) > 128;
    return n;
  }
  // The first and last rows with an opaque pixel.
  void rows(int& top, int& bottom) const {
    top = size;
    bottom = -1;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (alpha(at(x, y)) > 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
  }
};

struct ThumbnailTest : OffscreenSceneTest {
  ThumbnailTest() : OffscreenSceneTest(64) {}
  TempDataFolder data;
  DeviceTexture* texture = nullptr;

  void SetUp() override {
    OffscreenSceneTest::SetUp();
    if (HasFatalFailure()) return;
    data.write("parts/cube.x", box_model(0.5f, 0.5f, 0.5f));
    data.write("parts/small.x", box_model(0.25f, 0.25f, 0.25f));
    data.write("parts/tower.x", box_model(0.5f, 2.0f, 0.5f));
    data.write("parts/anim_grey.x", box_model(0.5f, 0.5f, 0.5f, false));
  }
  void TearDown() override {
    if (app) app->release_texture(texture);
    OffscreenSceneTest::TearDown();
  }
  Picture read(int size) {
    Picture p;
    p.size = size;
    p.argb.assign(static_cast<size_t>(size) * size, 0);
    EXPECT_NE(texture, nullptr);
    if (texture) {
      EXPECT_EQ(texture->width(), size);
      EXPECT_TRUE(app->device->read_texture(texture, p.argb.data(), size, size));
    }
    return p;
  }
  // Distinct device transforms and light 0, to see that a picture puts them back.
  void set_camera_and_light() {
    RenderDevice& d = *app->device;
    Matrix view = matrix_translation(1, 2, 3), projection = matrix_scaling(2, 3, 4);
    d.set_transform(TS_VIEW, &view.m[0][0]);
    d.set_transform(TS_PROJECTION, &projection.m[0][0]);
    DeviceLight sun;
    sun.direction[0] = 0.6f;
    sun.direction[1] = -0.8f;
    sun.direction[2] = 0.0f;
    sun.diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
    sun.range = 50000.0f;
    d.set_light(0, sun);
    d.light_enable(0, false);
  }
  void expect_camera_and_light_kept() {
    const RenderDevice& d = *app->device;
    Matrix view = matrix_translation(1, 2, 3), projection = matrix_scaling(2, 3, 4);
    EXPECT_EQ(std::memcmp(d.transform(TS_VIEW), &view.m[0][0], sizeof view.m), 0);
    EXPECT_EQ(std::memcmp(d.transform(TS_PROJECTION), &projection.m[0][0], sizeof projection.m), 0);
    EXPECT_FLOAT_EQ(d.light(0).direction[0], 0.6f);
    EXPECT_FLOAT_EQ(d.light(0).diffuse.g, 0.8f);
    EXPECT_FLOAT_EQ(d.light(0).range, 50000.0f);
    EXPECT_FALSE(d.light_enabled(0));
    EXPECT_EQ(app->culling_off, 0);
  }
};

TEST_F(ThumbnailTest, ModelPictureHasAnOpaqueCubeInTransparentCornersAndKeepsTheDevice) {
  set_camera_and_light();
  proxie->render_mesh_thumbnail("parts\\cube.x", texture);
  expect_camera_and_light_kept();
  Picture p = read(256);
  uint32_t centre = p.at(128, 128);
  EXPECT_EQ(Picture::alpha(centre), 255);
  EXPECT_GT(Picture::red(centre), 60);
  for (uint32_t corner : {p.at(0, 0), p.at(255, 0), p.at(0, 255), p.at(255, 255)})
    EXPECT_EQ(corner, 0u);
  int cube = p.opaque();
  EXPECT_GT(cube, 256 * 256 / 10);

  // A model smaller than 1 every way is drawn at the unit cube's scale, not blown up: a cube
  // half as wide covers a quarter of the pixels. The old picture goes.
  proxie->render_mesh_thumbnail("parts\\small.x", texture);
  Picture small = read(256);
  EXPECT_NEAR(small.opaque(), cube / 4, cube / 40);
}

TEST_F(ThumbnailTest, ObjectPictureFitsATallObjectAndKeepsItsTransform) {
  Mesh tower;
  ASSERT_TRUE(tower.load_file("parts\\tower.x"));
  tower.set_rotation_ypr(0.3f, 0.0f, 0.0f);
  tower.set_position(40, 5, -7);
  tower.compute_bounds();
  const Matrix local = tower.local, world = tower.world;
  const Vector3 lo = tower.bounds_min;
  set_camera_and_light();
  proxie->render_object_thumbnail(&tower, 1.0f, texture);
  expect_camera_and_light_kept();
  EXPECT_EQ(std::memcmp(&tower.local, &local, sizeof local), 0);
  EXPECT_EQ(std::memcmp(&tower.world, &world, sizeof world), 0);
  EXPECT_TRUE(tower.bounds_min == lo);
  Picture p = read(512);
  EXPECT_EQ(Picture::alpha(p.at(256, 256)), 255);
  EXPECT_EQ(p.at(0, 0), 0u);
  EXPECT_EQ(p.at(511, 511), 0u);
  // Its height, weighted 1.5, keeps it inside the square picture.
  int top, bottom;
  p.rows(top, bottom);
  EXPECT_GT(top, 0);
  EXPECT_LT(bottom, 511);
  EXPECT_GT(bottom - top, 200);
}

// An animated model whose mesh has no materials is drawn opaque mid-grey.
TEST_F(ThumbnailTest, AnimatedModelWithoutMaterialsIsMidGrey) {
  Anim anim;
  ASSERT_EQ(anim.load("parts\\anim_grey.x"), RESULT_OK) << app->log_buffer();
  app->device->set_render_state(RS_AMBIENT, 0);
  proxie->render_object_thumbnail(&anim, 0.0f, texture);
  Picture p = read(512);
  uint32_t centre = p.at(256, 256);
  EXPECT_EQ(Picture::alpha(centre), 255);
  int r = Picture::red(centre), g = int((centre >> 8) & 255), b = int(centre & 255);
  EXPECT_EQ(r, g);
  EXPECT_EQ(g, b);
  EXPECT_GT(r, 40);
  EXPECT_LT(r, 220);
  EXPECT_EQ(p.at(0, 0), 0u);
}

}  // namespace
