// A lit box model drawn by the OpenGL device through SDL's offscreen video driver: it colours the
// pixels where it stands and nowhere else, and each render pass draws only its own class of
// material (opaque in pass 1, translucent in pass 2, both in pass 0).

#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"
#include "support/temp_data_folder.h"

#include "support/offscreen_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr int kSize = 64;

struct MeshRender : OffscreenSceneTest {
  MeshRender() : OffscreenSceneTest(kSize) {}
  TempDataFolder data;
  std::vector<uint32_t> pixels;

  void SetUp() override {
    OffscreenSceneTest::SetUp();
    if (HasFatalFailure()) return;

    install("cube_face_normals.x", "parts/cube.x");
    install("cube_no_material_list.x", "parts/plain.x");
  }
  void install(const char* fixture, const char* relative) {
    std::ifstream in(std::string(QV_FIXTURES) + "/x/" + fixture, std::ios::binary);
    ASSERT_TRUE(in) << fixture;
    std::stringstream bytes;
    bytes << in.rdbuf();
    data.write(relative, bytes.str());
  }

  Rgb at(int x, int y) const {
    uint32_t p = pixels[static_cast<size_t>(y) * kSize + x];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  }

  // The red 2 × 2 × 2 cube (or another model of that size) 10 ahead of the camera, lit from
  // behind the camera, drawn in one pass with its only material's alpha set to the given value;
  // with culled_parent it hangs under a second cube that lies outside the view.
  void draw_cube(float alpha, int render_pass, const char* model = "Parts\\Cube.x",
                 int shader_mode = SHADER_FIXED, bool culled_parent = false) {
    RenderDevice* d = app->device;
    SceneObject root;
    Camera camera;
    camera.set_position(0, 5, 0);
    camera.frame_move(0.0f, 0.0f);  // looking along +z

    Light* sun = nullptr;
    ASSERT_EQ(create_light(&root, &sun), RESULT_OK);
    sun->light.type = LIGHT_DIRECTIONAL;  // unrotated: the light travels along +z
    proxie->sun_light = &sun->light;
    SceneObject* holder = &root;
    if (culled_parent) {
      Mesh* parent = nullptr;
      ASSERT_EQ(create_mesh(&root, &parent), RESULT_OK);
      ASSERT_TRUE(parent->load_file(model));
      parent->set_position(60, 5, 10);
      holder = parent;
    }
    Mesh* cube = nullptr;
    ASSERT_EQ(create_mesh(holder, &cube), RESULT_OK);
    ASSERT_TRUE(cube->load_file(model)) << app->log_buffer();
    ASSERT_EQ(cube->material_count, 1u);
    cube->materials[0].diffuse.a = alpha;
    cube->materials[0].specular = {};  // no white highlight over the face's own colour
    if (culled_parent) cube->set_position(-60, 0, 0);
    else cube->set_position(0, 5, 10);
    root.update_world_matrix();

    ASSERT_EQ(d->begin_scene(), RESULT_OK);
    d->clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    camera.set_projection(true);
    sun->render();  // the light is set in the opaque pass of a frame
    proxie->render_pass = render_pass;
    app->shader_mode = shader_mode;
    root.render();
    app->shader_mode = SHADER_FIXED;
    proxie->render_pass = 0;
    d->end_scene();
    pixels.assign(kSize * kSize, 0);
    ASSERT_TRUE(d->read_back_buffer(pixels.data(), kSize, kSize));
    proxie->sun_light = nullptr;
    root.release();
  }

  // Pixels lit outside the square where the cube's front face projects (about 23..41).
  int lit_outside_cube() const {
    int lit = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (x >= 20 && x <= 44 && y >= 20 && y <= 44) continue;
        Rgb p = at(x, y);
        lit += p.r + p.g + p.b > 0;
      }
    }
    return lit;
  }
};

TEST_F(MeshRender, LitBoxColoursItsOwnPixelsOnly) {
  draw_cube(1.0f, 0);
  Rgb centre = at(32, 32);
  EXPECT_GT(centre.r, 100);
  EXPECT_LT(centre.g, 10);
  EXPECT_LT(centre.b, 10);
  Rgb inside = at(26, 37);
  EXPECT_GT(inside.r, 100);
  EXPECT_EQ(lit_outside_cube(), 0);
}

TEST_F(MeshRender, ModelWithoutAMaterialListDrawsPlainWhite) {
  ASSERT_NO_FATAL_FAILURE(draw_cube(1.0f, 0, "parts\\plain.x"));
  Rgb centre = at(32, 32);
  EXPECT_GT(centre.r, 100);
  EXPECT_EQ(centre.g, centre.r);
  EXPECT_EQ(centre.b, centre.r);
  EXPECT_EQ(lit_outside_cube(), 0);
}

TEST_F(MeshRender, EachPassDrawsOnlyItsOwnMaterials) {
  struct Case {
    float alpha;
    int render_pass;
    bool drawn;
  };
  const Case cases[] = {
      {1.0f, 1, true},  {1.0f, 2, false}, {0.8f, 1, true}, {0.8f, 2, false},
      {0.5f, 1, false}, {0.5f, 2, true},  {0.5f, 0, true}, {0.02f, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " pass " << c.render_pass);
    draw_cube(c.alpha, c.render_pass);
    Rgb centre = at(32, 32);
    if (c.drawn) EXPECT_GT(centre.r, 40);
    else EXPECT_EQ(centre.r + centre.g + centre.b, 0);
    EXPECT_EQ(lit_outside_cube(), 0);
  }
}

// A cube texture of one colour on every face.
DeviceTexture* plain_cube(RenderDevice& device, uint32_t argb) {
  DeviceTexture* cube = device.create_cube_texture(4, 1, FMT_A8R8G8B8);
  for (int face = 0; face < 6 && cube; ++face) {
    LockedRect rect;
    if (!cube->lock(0, rect, face)) continue;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * 4) =
            argb;
    cube->unlock(0, face);
  }
  return cube;
}

TEST_F(MeshRender, BareSurfacesBelowAlphaNineTenthsMirrorTheEnvironment) {
  proxie->reflection_cube = plain_cube(*app->device, 0xFF00FF00u);
  struct Case {
    float alpha;
    bool reflecting;
  };
  const Case cases[] = {{1.0f, false}, {0.9f, true}, {0.8f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha);
    draw_cube(c.alpha, 1);
    Rgb centre = at(32, 32);
    EXPECT_GT(centre.r, 40);  // half of the lit colour stays
    if (c.reflecting) EXPECT_GT(centre.g, 80);
    else EXPECT_LT(centre.g, 10);
    EXPECT_EQ(lit_outside_cube(), 0);
  }
  delete proxie->reflection_cube;
  proxie->reflection_cube = nullptr;
}

TEST_F(MeshRender, ChildrenOfAMeshOutsideTheViewAreStillDrawn) {
  draw_cube(1.0f, 1, "Parts\\Cube.x", SHADER_FIXED, true);
  EXPECT_GT(at(32, 32).r, 100);
  EXPECT_EQ(lit_outside_cube(), 0);
}

TEST_F(MeshRender, TheLitShaderPathsDrawTheModelWhereTheFixedPathDoes) {
  proxie->load_shaders();
  ASSERT_NE(proxie->shader_pairs[SHADERS_LIT], nullptr) << app->log_buffer();
  ASSERT_TRUE(app->create_texture(&proxie->white_texture, 32, 32, true, 0xFFFFFFFFu));
  for (int mode : {SHADER_LIT, SHADER_LIT_SHADOWED}) {
    SCOPED_TRACE(testing::Message() << "shader mode " << mode);
    draw_cube(1.0f, 1, "Parts\\Cube.x", mode);
    Rgb centre = at(32, 32);
    EXPECT_GT(centre.r, 100);
    EXPECT_LT(centre.g, 40);
    EXPECT_EQ(lit_outside_cube(), 0);
    // The translucent pass has nothing of an opaque model to draw.
    draw_cube(1.0f, 2, "Parts\\Cube.x", mode);
    EXPECT_EQ(at(32, 32).r, 0);
  }
  proxie->release_device_resources();
}

}  // namespace
