// Whole frames drawn by the OpenGL device through SDL's offscreen driver: the start screen, the
// planar shadows, the reflection, the sky, a reference frame of a bundled situation and the
// pictures of saved situations; and, on the null device, what a lost device does to a frame.

#include "platform/image.h"
#include "platform/null_render_device.h"
#include "platform/paths.h"
#include "render/d3d_app.h"
#include "scene/land.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include "support/bundled_world_fixture.h"
#include "support/gl_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr float kHalfPi = 1.5707963f;

// A binary PPM: the reference frames are kept in the simplest format there is.
bool read_ppm(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> w >> h >> maximum) || magic != "P6" || maximum != 255) return false;
  in.get();
  rgb.resize(static_cast<size_t>(w) * h * 3);
  return static_cast<bool>(
      in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())));
}

void write_ppm(const std::string& path, int w, int h, const std::vector<uint32_t>& argb) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  for (uint32_t p : argb) {
    const char c[3] = {static_cast<char>((p >> 16) & 255), static_cast<char>((p >> 8) & 255),
                       static_cast<char>(p & 255)};
    out.write(c, 3);
  }
}

struct FrameRender : GlWorldFixture {
  // The free camera at (x, y, z) with the given view angles, its matrices and flags published.
  void place_camera(float x, float y, float z, float pitch, float yaw) {
    Camera& camera = scene().camera;
    camera.set_position(x, y, z);
    camera.pitch = pitch;
    camera.yaw = yaw;
    camera.frame_move(pitch, yaw);
  }

  // The red 2 x 2 x 2 cube of the fixtures as a scenery object at (x, y, z).
  Mesh* add_red_cube(float x, float y, float z) {
    std::ifstream in(std::string(QV_FIXTURES) + "/x/cube_face_normals.x", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    data.write("parts/red_cube.x", bytes.str());
    Mesh* cube = nullptr;
    if (create_mesh(scene().objects, &cube) != RESULT_OK || !cube->load_file("parts\\red_cube.x"))
      return nullptr;
    cube->materials[0].specular = {};
    cube->set_position(x, y, z);
    return cube;
  }

  // The pixel where a world point shows in the last frame.
  void project(float x, float y, float z, int& px, int& py) {
    const Camera& camera = scene().camera;
    Matrix view = scene().camera.view_transform(true);
    Vector3 p = vec3_transform_coord({x, y, z}, view * camera.projection);
    px = static_cast<int>((p.x * 0.5f + 0.5f) * static_cast<float>(width));
    py = static_cast<int>((0.5f - p.y * 0.5f) * static_cast<float>(height));
  }

  static int brightness(const Rgb& c) { return c.r + c.g + c.b; }
};

TEST_F(FrameRender, TheStartScreenIsBlackWithoutTheWorld) {
  start(64, 48);
  scene().load_situation("situations\\+default.txt");
  for (bool start_screen : {true, false}) {
    SCOPED_TRACE(testing::Message() << "start screen " << start_screen);
    app->d3d_app->start_screen = start_screen;
    scene().render();
    read();
    int lit = 0;
    for (uint32_t p : pixels) lit += (p & 0x00FFFFFFu) != 0;
    if (start_screen) EXPECT_EQ(lit, 0);
    else EXPECT_GT(lit, 64 * 48 / 2);
  }
}

// The sun low in the east: a cube floating 4 above the ground throws its shadow 4 to the east.
TEST_F(FrameRender, APlanarShadowDarkensTheGroundOnceUnderTheCasterAndNowhereElse) {
  start(96, 72);
  D3DApp& d3d = *app->d3d_app;
  ASSERT_TRUE(d3d.has_stencil);
  // A white floor, so that a shadow is the only thing that darkens the ground.
  std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
  ASSERT_TRUE(save_jpeg_file(data.path() / "graphics" / "white.jpg", white.data(), 16, 16));
  std::snprintf(g_scene_proxie->floor_texture, sizeof g_scene_proxie->floor_texture, "white.jpg");
  g_scene_proxie->load_skybox();
  g_scene_proxie->num_birds = 0;  // no birds' shadows either
  scene().populate();
  d3d.use_shaders = 0;
  scene().sun->set_rotation_ypr(kHalfPi, kHalfPi / 2, 0.0f);  // down and toward +x
  Vector3 travel = matrix_row(scene().sun->world, 2);
  SceneProxie& shared = *g_scene_proxie;
  shared.light_direction[0] = travel.x;
  shared.light_direction[1] = travel.y;
  shared.light_direction[2] = travel.z;
  ASSERT_NE(add_red_cube(0.0f, 5.0f, 0.0f), nullptr);
  place_camera(2.0f, 14.0f, -12.0f, -0.75f, 0.0f);

  // The sun's light reaches the device in the first frame's pass, after the ground was drawn.
  scene().render();
  std::vector<uint32_t> frames[2];
  for (int shadow = 0; shadow < 2; ++shadow) {
    d3d.use_shadow = static_cast<uint8_t>(shadow);
    scene().render();
    read();
    frames[shadow] = pixels;
    if (std::getenv("QV_DUMP"))
      write_ppm("/tmp/shadow" + std::to_string(shadow) + ".ppm", width, height, pixels);
  }

  // The shadow's square on the ground: the cube's bottom (y 4) and top (y 6) face cast it 4 and
  // 6 to the east, so it spans x 3..7 and z -1..1.
  int x0, y0, x1, y1, cx, cy;
  project(3.0f, 0.0f, -1.0f, x0, y0);
  project(7.0f, 0.0f, 1.0f, x1, y1);
  project(5.0f, 0.0f, 0.0f, cx, cy);
  auto rgb = [this](const std::vector<uint32_t>& f, int x, int y) {
    uint32_t p = f[static_cast<size_t>(y) * width + x];
    return Rgb{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  };
  int plain = brightness(rgb(frames[0], cx, cy));
  int shadowed = brightness(rgb(frames[1], cx, cy));
  ASSERT_GT(plain, 60);
  // Half as bright: marked twice over (the cube's front and back both land there), darkened once.
  EXPECT_NEAR(static_cast<double>(shadowed) / plain, 0.5, 0.06);
  int darkened_outside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool inside = x >= std::min(x0, x1) - 2 && x <= std::max(x0, x1) + 2 &&
                    y >= std::min(y0, y1) - 2 && y <= std::max(y0, y1) + 2;
      int before = brightness(rgb(frames[0], x, y)), after = brightness(rgb(frames[1], x, y));
      if (!inside && after < before - 6) ++darkened_outside;
    }
  }
  EXPECT_EQ(darkened_outside, 0);
  // Without a stencil there is nothing to mark the shadow in: no shadow, no darkening.
  d3d.has_stencil = 0;
  scene().render();
  read();
  EXPECT_EQ(brightness(at(cx, cy)), plain);
  d3d.has_stencil = 1;
}

TEST_F(FrameRender, TheReflectionShowsOnlyWhatLiesAboveTheGround) {
  start(96, 72);
  scene().populate();
  struct Case {
    float height;
    bool mirrored;
  };
  const Case cases[] = {{3.0f, true}, {-3.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cube at height " << c.height);
    Mesh* cube = add_red_cube(0.0f, c.height, 20.0f);
    ASSERT_NE(cube, nullptr);
    place_camera(0.0f, 2.0f, 0.0f, 0.0f, 0.0f);
    scene().render_reflection();
    DeviceTexture* target = g_scene_proxie->reflection_texture;
    ASSERT_NE(target, nullptr);
    std::vector<uint32_t> texels(static_cast<size_t>(target->width()) * target->height());
    ASSERT_TRUE(app->d3d_app->device->read_texture(target, texels.data(), target->width(),
                                                   target->height()));
    int red = 0;
    // The mirror shows the cube's unlit underside: dark, but red.
    for (uint32_t p : texels) {
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      red += r > 40 && r > 2 * g + 10 && r > 2 * b + 10;
    }
    if (std::getenv("QV_DUMP"))
      write_ppm("/tmp/refl" + std::to_string(int(c.height)) + ".ppm", target->width(),
                target->height(), texels);
    if (c.mirrored) EXPECT_GT(red, 10);
    else EXPECT_EQ(red, 0);
    // No sky is mirrored: the rest keeps the reflection's clear colour.
    EXPECT_EQ(texels[0] & 0x00FFFFFFu, 0x404040u);
    cube->remove_me = true;
    scene().objects->update();
  }
}

TEST_F(FrameRender, TheSkyBoxShowsEachFaceInItsDirectionAndTheDomeIsBlueAbove) {
  start(48, 48);
  scene().populate();
  struct Face {
    const char* name;
    uint32_t colour;
    float pitch, yaw;
  };
  const Face faces[6] = {
      {"posx", 0xFFFF0000u, 0.0f, -kHalfPi}, {"negx", 0xFF00FF00u, 0.0f, kHalfPi},
      {"posy", 0xFF0000FFu, 1.4f, 0.0f},     {"negy", 0xFFFFFF00u, -1.4f, 0.0f},
      {"posz", 0xFFFF00FFu, 0.0f, 0.0f},     {"negz", 0xFF00FFFFu, 0.0f, 2 * kHalfPi}};
  for (const Face& f : faces) {
    std::vector<uint32_t> picture(16 * 16, f.colour);
    std::filesystem::path folder = data.path() / "graphics" / "testsky";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(save_jpeg_file(folder / (std::string(f.name) + ".jpg"), picture.data(), 16, 16));
  }
  SceneProxie& shared = *g_scene_proxie;
  RenderDevice& device = *app->d3d_app->device;
  auto draw_sky_towards = [&](float pitch, float yaw) {
    place_camera(0.0f, 5.0f, 0.0f, pitch, yaw);
    device.clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    scene().camera.set_projection(true);
    scene().draw_sky(true);
    read();
    return at(24, 24);
  };
  std::snprintf(shared.skybox, sizeof shared.skybox, "testsky");
  shared.load_skybox();
  ASSERT_TRUE(app->d3d_app->sky_box_complete);
  for (const Face& f : faces) {
    SCOPED_TRACE(f.name);
    Rgb c = draw_sky_towards(f.pitch, f.yaw);
    EXPECT_NEAR(c.r, int((f.colour >> 16) & 255), 40);
    EXPECT_NEAR(c.g, int((f.colour >> 8) & 255), 40);
    EXPECT_NEAR(c.b, int(f.colour & 255), 40);
  }
  // Without a complete sky box: the dome, blue at the top and white at its rim.
  std::snprintf(shared.skybox, sizeof shared.skybox, "[NULL]");
  shared.load_skybox();
  ASSERT_FALSE(app->d3d_app->sky_box_complete);
  Rgb above = draw_sky_towards(1.4f, 0.0f);
  EXPECT_LT(above.r, 80);
  EXPECT_GT(above.b, 200);
  Rgb horizon = draw_sky_towards(0.02f, 0.0f);
  EXPECT_GT(horizon.r, 170);
  EXPECT_GT(horizon.g, 170);
}

// QV_UPDATE_FRAMES=1 writes the frame as the new reference instead of comparing.
TEST_F(FrameRender, TheDefaultSituationMatchesItsReferenceFrame) {
  start(160, 120);
  // Birds fly where the program-wide random sequence puts them: not in a stored frame.
  g_scene_proxie->num_birds = 0;
  scene().load_situation("situations\\+default.txt");
  Camera& camera = scene().camera;
  camera.frame_move(camera.pitch, camera.yaw);
  scene().render();
  read();
  const std::string reference = std::string(QV_FIXTURES) + "/frames/default_160x120.ppm";
  if (std::getenv("QV_UPDATE_FRAMES")) {
    write_ppm(reference, width, height, pixels);
    GTEST_SKIP() << "reference written";
  }
  int w = 0, h = 0;
  std::vector<uint8_t> expected;
  ASSERT_TRUE(read_ppm(reference, w, h, expected)) << reference;
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  long long total = 0;
  int far_off = 0;
  for (int i = 0; i < w * h; ++i) {
    uint32_t p = pixels[static_cast<size_t>(i)];
    int got[3] = {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    int worst = 0;
    for (int k = 0; k < 3; ++k) {
      int d = std::abs(got[k] - expected[static_cast<size_t>(i) * 3 + k]);
      total += d;
      worst = std::max(worst, d);
    }
    far_off += worst > 48;
  }
  EXPECT_LT(static_cast<double>(total) / (w * h * 3), 3.0);
  EXPECT_LT(far_off, w * h / 100);
}

TEST_F(FrameRender, ASavedSituationHasAPictureOfHalfTheWindow) {
  start(160, 120);
  scene().load_situation("situations\\+default.txt");
  ASSERT_TRUE(scene().save_situation("situations\\pictured.txt", "A picture"));
  ASSERT_TRUE(scene().save_situation_picture("situations\\pictured.txt"));
  ASSERT_TRUE(data.exists("situations/pictured.jpg"));
  Image picture;
  ASSERT_TRUE(load_image_file(data.path() / "situations" / "pictured.jpg", picture));
  EXPECT_EQ(picture.width, 80);
  EXPECT_EQ(picture.height, 60);
  const std::vector<uint32_t>& texels = picture.plane(0, 0);
  auto [lo, hi] = std::minmax_element(texels.begin(), texels.end(), [](uint32_t a, uint32_t b) {
    return (a & 0xFF00) < (b & 0xFF00);
  });
  EXPECT_GT(static_cast<int>((*hi >> 8) & 255) - static_cast<int>((*lo >> 8) & 255), 40);
}

TEST_F(FrameRender, APictureThatCannotBeDrawnIsReportedAndNotSaved) {
  start(64, 48);
  scene().load_situation("situations\\+default.txt");
  data.write("situations/kept.jpg", "the old picture");
  app->d3d_app->back_buffer_width = 0;  // no picture of no width can be made
  EXPECT_TRUE(scene().save_situation("situations\\kept.txt", "No picture"));
  EXPECT_FALSE(scene().save_situation_picture("situations\\kept.txt"));
  app->d3d_app->back_buffer_width = width;
  EXPECT_TRUE(data.exists("situations/kept.txt"));
  EXPECT_EQ(data.read("situations/kept.jpg"), "the old picture");
  EXPECT_NE(std::string(g_scene_proxie->status_text).find("Could not draw the picture"),
            std::string::npos)
      << g_scene_proxie->status_text;
}

TEST_F(FrameRender, RenderTargetsFollowTheWindowThroughAResetAndGoOnce) {
  start(96, 72);
  SceneProxie& shared = *g_scene_proxie;
  ASSERT_NE(shared.reflection_texture, nullptr);
  EXPECT_EQ(shared.reflection_texture->width(), 48);
  EXPECT_EQ(shared.shadow_texture->width(), 1024);
  app->platform.place_window(0, 0, 64, 40);
  ASSERT_TRUE(scene().on_resize());
  ASSERT_NE(shared.reflection_texture, nullptr);
  EXPECT_EQ(shared.reflection_texture->width(), 32);
  EXPECT_EQ(shared.reflection_texture->height(), 20);
  for (int twice = 0; twice < 2; ++twice) {
    shared.release_device_resources();
    EXPECT_EQ(shared.white_texture, nullptr);
    EXPECT_EQ(shared.reflection_cube, nullptr);
    EXPECT_EQ(shared.shadow_surface, nullptr);
    EXPECT_EQ(shared.reflection_texture, nullptr);
    for (ShaderPair* pair : shared.shader_pairs) EXPECT_EQ(pair, nullptr);
    for (DeviceTexture* face : shared.sky_faces) EXPECT_EQ(face, nullptr);
  }
}

// The null device says what state it is in; the frame draws nothing unless it is usable.
struct LostDeviceFrame : BundledWorldFixture {};

TEST_F(LostDeviceFrame, ALostDeviceDrawsNothingAndAFailedResetSavesTheWorldAndQuits) {
  struct Case {
    DeviceState state;
    Result reset;
    bool autosaved, quit;
  };
  const Case cases[] = {
      {DeviceState::lost, RESULT_OK, false, false},
      {DeviceState::needs_reset, RESULT_OK, false, false},
      {DeviceState::needs_reset, D3DERR_DEVICELOST_RESULT, true, true},
  };
  start(true);
  std::filesystem::create_directories(data.path() / "situations");
  auto& device = *static_cast<NullRenderDevice*>(app->d3d_app->device);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "state " << static_cast<int>(c.state) << " reset " << c.reset);
    device.device_state = c.state;
    device.reset_result = c.reset;
    int slept = platform.slept_ms();
    int presents = device.presents, draws = device.draws;
    scene().render();
    EXPECT_EQ(device.presents, presents);
    EXPECT_EQ(device.draws, draws);
    EXPECT_EQ(platform.slept_ms() > slept, c.state == DeviceState::lost);
    EXPECT_EQ(data.exists("situations/+Default.txt"), c.autosaved);
    bool quit = false;
    Event event;
    while (platform.poll_event(event)) quit = quit || event.kind == EventKind::quit;
    EXPECT_EQ(quit, c.quit);
    std::filesystem::remove(data.path() / "situations" / "+Default.txt");
  }
  device.device_state = DeviceState::ok;
}

// A free camera at height 4 looking at the horizon: the view ray meets the ground no farther
// than at a slope of -0.2, 20 ahead; the sun looks at that point from B = 30 away.
using ShadowMapFrame = BundledWorldFixture;

TEST_F(ShadowMapFrame, TheShadowMapIsCentredWhereTheViewMeetsTheGround) {
  start(true);
  Camera& camera = scene().camera;
  camera.reset_transform();
  camera.set_position(0.0f, 4.0f, 0.0f);
  scene().render_shadow_map();
  SceneProxie& shared = *g_scene_proxie;
  Vector3 focus = vec3_transform_coord({0.0f, 4.0f, 20.0f}, shared.light_view);
  EXPECT_NEAR(focus.x, 0.0f, 1e-3f);
  EXPECT_NEAR(focus.y, 0.0f, 1e-3f);
  EXPECT_NEAR(focus.z, 30.0f, 1e-3f);
  EXPECT_NEAR(shared.light_projection.m[0][0], 2.0f / 30.0f, 1e-6f);
  EXPECT_NEAR(shared.light_projection.m[1][1], 2.0f / 30.0f, 1e-6f);
  EXPECT_NEAR(shared.light_projection.m[2][2], 1.0f / 60.0f, 1e-6f);
  EXPECT_EQ(app->d3d_app->shader_mode, SHADER_FIXED);
  EXPECT_EQ(app->d3d_app->culling_off, 0);
}

}  // namespace
