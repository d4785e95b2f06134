// The world's surroundings and the mesh's drawing paths on the null device: the sky box's
// faces and the floor that stands in for them, the sun from the light file, and which subsets
// the depth and shadow paths draw.

#include "platform/headless_platform.h"
#include "platform/image.h"
#include "platform/null_render_device.h"
#include "render/image_test_files.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class Surroundings : public ModelFixture {
 protected:
  Surroundings() {
    app->system_factory = make_null_render_system;
    WindowSpec window_spec;
    platform.open_window(window_spec);
    EXPECT_TRUE(app->create_device(platform));
    device = static_cast<NullRenderDevice*>(app->device);
  }
  ~Surroundings() override { proxie->release_device_resources(); }

  void write_picture(const std::string& relative) {
    std::vector<uint8_t> bmp =
        test_images::bmp({0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u}, 2, 2, 24);
    data.write(relative, std::string(bmp.begin(), bmp.end()));
  }
  // A sky box folder whose faces are BMP pictures under the .jpg names the sky box asks for.
  void write_sky_box(const char* name, int faces) {
    static const char* const kFaces[6] = {"posx", "negx", "posy", "negy", "posz", "negz"};
    for (int i = 0; i < faces; ++i)
      write_picture(std::string("graphics/") + name + "/" + kFaces[i] + ".jpg");
  }

  HeadlessPlatform platform;
  NullRenderDevice* device = nullptr;
};

TEST_F(Surroundings, ASkyBoxIsCompleteOnlyWithAllSixFacesElseTheFloorIsTheGround) {
  write_picture("graphics/floor_wood.jpg");
  struct Case {
    int faces;
    bool complete;
  };
  const Case cases[] = {{6, true}, {5, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.faces << " faces");
    std::string name = "sky" + std::to_string(c.faces);
    write_sky_box(name.c_str(), c.faces);
    std::snprintf(proxie->skybox, sizeof proxie->skybox, "%s", name.c_str());
    proxie->load_skybox();
    EXPECT_EQ(app->sky_box_complete != 0, c.complete);
    for (int i = 0; i < 6; ++i) {
      bool present = i < c.faces || (i == kGroundFace && !c.complete);
      EXPECT_EQ(proxie->sky_faces[i] != nullptr, present) << "face " << i;
    }
    EXPECT_EQ(proxie->sky_faces[6], nullptr);
    // Only the floor picture is in the ground slot when the box is incomplete.
    int floor_slot = -1;
    for (int i = 0; i < kTextureSlots; ++i)
      if (app->textures[i] && std::string(app->texture_names[i]) == "graphics\\floor_wood.jpg")
        floor_slot = i;
    EXPECT_EQ(floor_slot >= 0 && app->textures[floor_slot] == proxie->sky_faces[kGroundFace],
              !c.complete);
  }
}

TEST_F(Surroundings, TheSunTakesItsColourAndDirectionFromTheLightFile) {
  Light sun;
  struct Case {
    const char* file;  // null: no light file
    float yaw, pitch, red;
    uint32_t sun_color;
  };
  const Case cases[] = {
      {"[red] 0.5\n", 1.5f, 0.5f, 0.5f, 0xFF7FFFFFu},
      {"// the sun\n[alfa] 0.2\n[beta] -1.0 [red] 0.25\n", -1.0f, 0.2f, 0.25f, 0xFF3FFFFFu},
      {nullptr, -2.0f, 0.5f, 1.0f, 0xFFFFFFFFu},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no light file");
    std::string name = "sun" + std::to_string(n++);
    if (c.file) data.write("graphics/" + name + "/light.cfg", c.file);
    std::snprintf(proxie->skybox, sizeof proxie->skybox, "%s", name.c_str());
    proxie->load_light_config(&sun);
    Matrix expected = matrix_rotation_yaw_pitch_roll(c.yaw, c.pitch, 0.0f);
    Vector3 forward = matrix_row(sun.world, 2), want = matrix_row(expected, 2);
    EXPECT_NEAR(forward.x, want.x, 1e-5f);
    EXPECT_NEAR(forward.y, want.y, 1e-5f);
    EXPECT_NEAR(forward.z, want.z, 1e-5f);
    EXPECT_FLOAT_EQ(proxie->light_direction[1], want.y);
    EXPECT_FLOAT_EQ(sun.light.diffuse.r, c.red * sun.diffuse_factor);
    EXPECT_FLOAT_EQ(sun.light.diffuse.g, sun.diffuse_factor);
    EXPECT_FLOAT_EQ(sun.light.ambient.r, c.red * sun.ambient_factor);
    EXPECT_FLOAT_EQ(sun.light.range, proxie->far_plane);
    EXPECT_EQ(proxie->sun_color, c.sun_color);
  }
}

// The fixtures' red cube drawn once in the given mode; the draws it made.
class MeshPaths : public Surroundings {
 protected:
  MeshPaths() {
    install("cube_face_normals.x", "parts/cube.x");
    EXPECT_TRUE(cube.load_file("parts\\cube.x"));
    proxie->shader_pairs[SHADERS_SHADOW_DEPTH] =
        device->create_shader_pair("depth", "depth", nullptr);
  }
  int draws(int shader_mode, int render_pass, float alpha) {
    cube.materials[0].diffuse.a = alpha;
    app->shader_mode = shader_mode;
    proxie->render_pass = render_pass;
    device->begin_scene();
    int before = device->draws;
    cube.render();
    device->end_scene();
    app->shader_mode = SHADER_FIXED;
    proxie->render_pass = 0;
    return device->draws - before;
  }
  Mesh cube;
};

TEST_F(MeshPaths, TheDepthPathDrawsOnlyOpaqueSubsetsWhateverThePass) {
  for (int pass : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "pass " << pass);
    EXPECT_EQ(draws(SHADER_SHADOW_DEPTH, pass, 1.0f), 1);
    EXPECT_EQ(draws(SHADER_SHADOW_DEPTH, pass, 0.5f), 0);
  }
  EXPECT_EQ(device->shader_pair(), nullptr);  // no shaders afterwards
}

TEST_F(MeshPaths, TheShadowPassDrawsAMeshOutsideTheViewIntoTheStencilOnly) {
  // The camera stand-ins look along +z from the origin; the cube stands behind it.
  cube.set_position(0, 2, -50);
  EXPECT_EQ(draws(SHADER_FIXED, 1, 1.0f), 0);
  device->begin_scene();
  int before = device->draws;
  cube.render_shadow();
  EXPECT_EQ(device->draws - before, 1);
  device->end_scene();
  // Everything it changed is back.
  EXPECT_EQ(device->render_state(RS_ZENABLE), 1u);
  EXPECT_EQ(device->render_state(RS_STENCILENABLE), 0u);
  EXPECT_EQ(device->render_state(RS_COLORWRITEENABLE), 15u);
  EXPECT_EQ(app->culling_off, 0);
  EXPECT_EQ(proxie->render_pass, 0);
  EXPECT_FLOAT_EQ(cube.world.m[3][2], -50.0f);
  // A disabled mesh casts nothing.
  cube.enabled = false;
  device->begin_scene();
  before = device->draws;
  cube.render_shadow();
  EXPECT_EQ(device->draws - before, 0);
  device->end_scene();
}

}  // namespace
