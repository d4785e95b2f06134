// Small frames drawn by the OpenGL device through SDL's offscreen video driver (EGL, no X server),
// read back and checked at known places with a small tolerance.

#include "render/d3d_app.h"

#include "platform/image.h"
#include "platform/resource_ids.h"
#include "platform/resource_store.h"
#include "platform/sdl_platform.h"
#include "render/image_test_files.h"
#include "support/temp_data_folder.h"

#include "render/offscreen_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace test_images;

namespace {

// Width and height of the back buffer most tests draw to. Sample points follow from it: column 16
// is the middle of the left half, column 48 the middle of the right half, and row 32 lies just
// below the horizontal centre line.
constexpr int kSize = 64;

// Vertex already in pixel coordinates, so the world, view and projection matrices do not touch it.
// The members must stay in this order (position with rhw, colour, texture coordinates) because
// kScreenFvf describes the memory layout and sizeof is passed as the stride.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
constexpr uint32_t kScreenFvf = FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1;

// Screen-space vertex whose texture coordinate is a three-component direction, as cube maps need.
// The size flag for coordinate set 0 in kCubeFvf has to agree with s, t, r; a plain FVF_TEX1 would
// mean two floats.
struct CubeVertex {
  float x, y, z, rhw;
  float s, t, r;
};
constexpr uint32_t kCubeFvf = FVF_XYZRHW | FVF_TEX1 | fvf_texcoord_size3(0);

// Position and normal without a colour, so under fixed-function lighting the result comes from the
// material and the lights.
struct LitVertex {
  float x, y, z, nx, ny, nz;
};
constexpr uint32_t kLitFvf = FVF_XYZ | FVF_NORMAL;

struct ColourVertex {
  float x, y, z;
  uint32_t colour;
};
constexpr uint32_t kColourFvf = FVF_XYZ | FVF_DIFFUSE;

// Left-handed projection for row vectors, stored row by row; m must have room for 16 floats and zn
// must differ from zf. The 1 in the third row copies view z into w. Depth z becomes (z * q - zn *
// q) / z, which is 0 at zn and 1 at zf. With a field of view of 90 degrees and aspect 1, x and y
// are both 1, so at depth 5 the view reaches from -5 to 5.
void perspective_lh(float fov_y, float aspect, float zn, float zf, float m[16]) {
  float y = 1.0f / std::tan(fov_y / 2), x = y / aspect;
  float q = zf / (zf - zn);
  float p[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0};
  std::copy(p, p + 16, m);
}

// Fixture for the tests below. The usual course of a test is to clear, set states, draw, call
// read() and then look at pixels with at(); drawing done after a read() needs another read()
// before it can be checked.
struct GlRender : OffscreenDevice {
  GlRender() : OffscreenDevice(kSize, kSize) {}

  // Draws the rectangle as a fan of two triangles, with v = 0 along the y0 edge, which is the
  // upper one because screen y grows downwards. It leaves kScreenFvf set, so a later draw with
  // another vertex type must set its own format first. The ASSERT leaves only this helper when it
  // fails; the calling test carries on.
  void screen_quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f) {
    ScreenVertex q[4] = {{x0, y0, z, 1, colour, 0, 0},
                         {x1, y0, z, 1, colour, 1, 0},
                         {x1, y1, z, 1, colour, 1, 1},
                         {x0, y1, z, 1, colour, 0, 1}};
    d->set_fvf(kScreenFvf);
    ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, q, sizeof(ScreenVertex)), RESULT_OK);
  }
  // Puts the eye at the origin looking along +z with a 90 degree view, so a point at depth z lands
  // on the edge of the picture when x or y equals z. A quad from x = -5 to 0 at depth 5 therefore
  // covers columns 0 to 32.
  void camera() {
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16];
    perspective_lh(3.14159265f / 2, 1.0f, 0.5f, 100.0f, projection);
    d->set_transform(TS_WORLD, identity);
    d->set_transform(TS_VIEW, identity);
    d->set_transform(TS_PROJECTION, projection);
  }
};

TEST_F(GlRender, ClearFillsTheViewportWithTheColour) {
  // Must run before the viewport is narrowed, since a clear reaches no further than the current
  // viewport.
  d->clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF336699u, 1.0f, 0);
  Viewport top;
  top.width = kSize;
  // 64 / 4 = 16 rows, so the sample at row 2 lies inside the narrowed viewport and the one at row
  // 40 outside it.
  top.height = kSize / 4;
  d->set_viewport(top);
  d->clear(CLEAR_TARGET, 0xFFFF8000u, 1.0f, 0);
  read();
  expect_near(at(10, 2), {255, 128, 0}, 1, "top quarter: the viewport's clear");
  expect_near(at(10, 40), {0x33, 0x66, 0x99}, 1, "below it: the first clear");
}

TEST_F(GlRender, DirectionalLightLightsOneFaceAndLeavesTheOtherAtAmbient) {
  d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  camera();
  d->set_render_state(RS_LIGHTING, 1);
  // 0x40 is 64 of 255, about 0.25. Multiplied by the white material ambient it is the floor that
  // unlit faces keep.
  d->set_render_state(RS_AMBIENT, 0xFF404040u);
  DeviceMaterial m;
  m.diffuse = {1, 1, 1, 1};
  m.ambient = {1, 1, 1, 1};
  d->set_material(m);
  DeviceLight light;
  light.type = LIGHT_DIRECTIONAL;
  // A face looking straight into the light gets the full 0.5: (0.25 + 0.5) * 255 is about 191. For
  // a normal pointing along the light the dot product is -1, which counts as zero, and 64 remains.
  light.diffuse = {0.5f, 0.5f, 0.5f, 1};
  light.direction[0] = 0;
  light.direction[1] = 0;
  light.direction[2] = 1;  // away from the camera: lights faces turned towards it
  // An index beyond OpenGL's eight is mapped onto an enabled light.
  d->set_light(700, light);
  d->light_enable(700, true);
  d->set_fvf(kLitFvf);
  // Left half faces the camera, right half faces away.
  LitVertex left[4] = {
      {-5, -5, 5, 0, 0, -1}, {-5, 5, 5, 0, 0, -1}, {0, 5, 5, 0, 0, -1}, {0, -5, 5, 0, 0, -1}};
  // Same winding and depth as the left quad, with only the normals reversed, so a difference in
  // brightness can come only from the lighting and not from culling.
  LitVertex right[4] = {
      {0, -5, 5, 0, 0, 1}, {0, 5, 5, 0, 0, 1}, {5, 5, 5, 0, 0, 1}, {5, -5, 5, 0, 0, 1}};
  ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, left, sizeof(LitVertex)), RESULT_OK);
  ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, right, sizeof(LitVertex)), RESULT_OK);
  read();
  expect_near(at(16, 32), {191, 191, 191}, 3, "lit: ambient 0.25 + diffuse 0.5");
  expect_near(at(48, 32), {64, 64, 64}, 3, "unlit: ambient only");
}

TEST_F(GlRender, FogAtTwoKnownDepths) {
  d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  camera();
  d->set_render_state(RS_FOGENABLE, 1);
  d->set_render_state(RS_FOGTABLEMODE, FOG_EXP);
  // Render states are 32-bit integers, so the float density is handed over as its bit pattern; a
  // numeric conversion of 0.1 would give 0.
  d->set_render_state(RS_FOGDENSITY, float_bits(0.1f));
  d->set_render_state(RS_FOGCOLOR, 0xFFFFFFFFu);
  d->set_fvf(kColourFvf);
  // Black quads at depth 2 (left) and 8 (right), each covering its half of the view.
  ColourVertex near_quad[4] = {{-2, -2, 2, 0xFF000000u},
                               {-2, 2, 2, 0xFF000000u},
                               {0, 2, 2, 0xFF000000u},
                               {0, -2, 2, 0xFF000000u}};
  ColourVertex far_quad[4] = {{0, -8, 8, 0xFF000000u},
                              {0, 8, 8, 0xFF000000u},
                              {8, 8, 8, 0xFF000000u},
                              {8, -8, 8, 0xFF000000u}};
  ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, near_quad, sizeof(ColourVertex)), RESULT_OK);
  ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, far_quad, sizeof(ColourVertex)), RESULT_OK);
  read();
  // With exponential fog the share of the fog colour is 1 - exp(-density * depth). Over black with
  // white fog this gives 255 * 0.181 = 46 at depth 2 and 255 * 0.551 = 140 at depth 8.
  int near_grey = static_cast<int>(std::lround(255 * (1 - std::exp(-0.1 * 2))));
  int far_grey = static_cast<int>(std::lround(255 * (1 - std::exp(-0.1 * 8))));
  expect_near(at(16, 32), {near_grey, near_grey, near_grey}, 3, "depth 2");
  expect_near(at(48, 32), {far_grey, far_grey, far_grey}, 3, "depth 8");
}

TEST_F(GlRender, CullingNormalAndMirrored) {
  camera();
  // Clockwise on screen (the front faces), and the same triangle wound the other way.
  ColourVertex clockwise[3] = {
      {-2, -2, 5, 0xFFFFFFFFu}, {0, 2, 5, 0xFFFFFFFFu}, {2, -2, 5, 0xFFFFFFFFu}};
  // Exchanging the last two vertices reverses the winding but covers the same pixels, so one
  // sample point serves both triangles.
  ColourVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  ScreenVertex screen_cw[3] = {{8, 56, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                               {32, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                               {56, 56, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
  ScreenVertex screen_ccw[3] = {screen_cw[0], screen_cw[2], screen_cw[1]};
  // A triangle is expected to be visible exactly when normal and clockwise are equal. The screen
  // flag picks pre-transformed vertices, which skip the matrices but have to obey the same culling
  // rule.
  struct Case {
    const char* name;
    bool normal;
    bool clockwise;
    bool screen;
    bool visible;
  } cases[] = {
      {"normal, clockwise", true, true, false, true},
      {"normal, counter", true, false, false, false},
      {"mirrored, clockwise", false, true, false, false},
      {"mirrored, counter", false, false, false, true},
      {"normal, screen clockwise", true, true, true, true},
      {"normal, screen counter", true, false, true, false},
      {"mirrored, screen counter", false, false, true, true},
  };
  for (const Case& c : cases) {
    d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Selects the culling side for this case. It comes before the fog and lighting states so that
    // those two settings have the last word and the white vertex colour arrives unchanged.
    app->set_default_states(c.normal);
    d->set_render_state(RS_FOGENABLE, 0);
    d->set_render_state(RS_LIGHTING, 0);
    if (c.screen) {
      d->set_fvf(kScreenFvf);
      d->draw_primitive_up(PT_TRIANGLELIST, 1, c.clockwise ? screen_cw : screen_ccw,
                           sizeof(ScreenVertex));
    } else {
      d->set_fvf(kColourFvf);
      d->draw_primitive_up(PT_TRIANGLELIST, 1, c.clockwise ? clockwise : counter,
                           sizeof(ColourVertex));
    }
    read();
    // Pixel (32, 40) lies inside both shapes: the camera triangle spans about rows 19 to 45 and
    // the screen triangle rows 8 to 56. Drawn is white and culled is black, so a threshold halfway
    // is enough.
    EXPECT_EQ(at(32, 40).r > 128, c.visible) << c.name;
  }
}

TEST_F(GlRender, UserClipPlaneCutsAwayTheNegativeSide) {
  d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  camera();
  // World-space plane y >= 1 kept; the view is moved so that the plane is not at the centre.
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};  // camera at y = 1
  d->set_transform(TS_VIEW, view);
  // A point is kept when 0 * x + 1 * y + 0 * z - 1 >= 0. Row 16 shows world y of about 3.5, giving
  // 2.5, and is kept; row 48 shows about -1.5, giving -2.5, and is cut.
  float plane[4] = {0, 1, 0, -1};
  d->set_clip_plane(0, plane);
  // The value is a bit mask with one bit for each plane, so 1 enables plane 0 and 0 switches
  // clipping off.
  d->set_render_state(RS_CLIPPLANEENABLE, 1);
  d->set_fvf(kColourFvf);
  ColourVertex quad[4] = {{-9, -9, 5, 0xFF00FF00u},
                          {-9, 11, 5, 0xFF00FF00u},
                          {9, 11, 5, 0xFF00FF00u},
                          {9, -9, 5, 0xFF00FF00u}};
  ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, quad, sizeof(ColourVertex)), RESULT_OK);
  read();
  expect_near(at(32, 16), {0, 255, 0}, 1, "above the plane");
  expect_near(at(32, 48), {0, 0, 0}, 1, "below the plane");
  d->set_render_state(RS_CLIPPLANEENABLE, 0);
  // No clear is needed in between: the clipped pixels wrote neither colour nor depth, so the lower
  // half is still black at depth 1 until this draw fills it.
  ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, quad, sizeof(ColourVertex)), RESULT_OK);
  read();
  expect_near(at(32, 48), {0, 255, 0}, 1, "plane off");
}

TEST_F(GlRender, AlphaBlendingMixesWithTheBackground) {
  d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
  // Alpha 0x80 is 128 of 255: red becomes 255 * 128 / 255 = 128 and blue 255 * 127 / 255 = 127.
  screen_quad(0, 0, kSize, kSize, 0x80FF0000u);
  read();
  expect_near(at(32, 32), {128, 0, 127}, 2, "half red over blue");
  // Alpha test at the default reference 1 drops fully transparent pixels.
  d->clear(CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  // With blending on, alpha 0 would leave the blue background anyway. Switching it off means a
  // pixel that passed the alpha test would show as solid red.
  d->set_render_state(RS_ALPHABLENDENABLE, 0);
  screen_quad(0, 0, kSize, kSize, 0x00FF0000u);
  read();
  expect_near(at(32, 32), {0, 0, 255}, 1, "alpha 0 rejected");
}

TEST_F(GlRender, EachKindMarkGivesItsAlpha) {
  // Every texel (90, 90, 90) except a black first one in the marked-key case.
  std::vector<uint32_t> grey(4, 0xFF5A5A5Au);
  // All four texels are black, so the whole picture drops out under the colour key and the sample
  // shows only the background.
  std::vector<uint32_t> keyed = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  // A 24-bit bitmap has no alpha channel, so any transparency seen below is added while loading.
  // The same grey bytes are stored under three names, which leaves the mark in the name as the
  // only difference.
  std::vector<uint8_t> g = bmp(grey, 2, 2, 24);
  for (const char* name : {"plain.bmp", "glow=.bmp", "tint#.bmp"})
    data.write(std::string("m/") + name, std::string(g.begin(), g.end()));
  std::vector<uint8_t> k = bmp(keyed, 2, 2, 24);
  data.write("m/key_.bmp", std::string(k.begin(), k.end()));
  // kind is the value the loader must return, and expected is what its alpha yields over blue. For
  // the last case 90 * 135 / 255 is about 48, and the blue background adds 255 * 120 / 255 = 120.
  struct Case {
    const char* name;
    int kind;
    Rgb expected;  // over a blue background
  } cases[] = {
      {"plain.bmp", TEXTURE_OPAQUE, {90, 90, 90}},
      {"key_.bmp", TEXTURE_COLOUR_KEY, {0, 0, 255}},
      // White at alpha 90: 255 * 90/255 + background * 165/255.
      {"glow=.bmp", TEXTURE_WHITE_ALPHA, {90, 90, 255}},
      // (90, 90, 90) at alpha 135.
      {"tint#.bmp", TEXTURE_COLOUR_ALPHA, {48, 48, 48 + 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceTexture* t = nullptr;
    ASSERT_EQ(app->load_texture_in("m", c.name, &t, true), c.kind);
    ASSERT_NE(t, nullptr);
    d->clear(CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    d->set_texture(0, t);
    // White vertices leave the texture's colour and alpha unchanged where the two are multiplied.
    screen_quad(0, 0, kSize, kSize, 0xFFFFFFFFu);
    // Unbound before the texture is released further down, so the device is not left with a
    // released texture in stage 0.
    d->set_texture(0, nullptr);
    read();
    expect_near(at(32, 32), c.expected, 4, c.name);
    app->release_texture(t);
  }
}

TEST_F(GlRender, OneLevelTextureUnderAMipFilterIsNotBlack) {
  DeviceTexture* red = nullptr;
  ASSERT_TRUE(app->create_texture(&red, 16, 16, true, 0xFFFF0000u));
  ASSERT_EQ(red->levels(), 1);
  // In OpenGL a texture with missing levels is incomplete under a mip filter and samples as black.
  // The device has to cope with a single level while this filter is set.
  d->set_sampler_state(0, SAMP_MIPFILTER, TEXF_LINEAR);
  d->clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  d->set_texture(0, red);
  // Drawn small, so that the smaller levels would be chosen if there were any.
  screen_quad(0, 0, 4, 4, 0xFFFFFFFFu);
  d->set_texture(0, nullptr);
  read();
  expect_near(at(2, 2), {255, 0, 0}, 2, "minified");
  app->release_texture(red);
}

TEST_F(GlRender, RenderTargetReadsBackTheRightWayUp) {
  DeviceTexture* target = nullptr;
  RenderToSurface* surface = nullptr;
  ASSERT_TRUE(app->create_render_texture(target, 32, 32, FMT_A8R8G8B8));
  ASSERT_TRUE(app->create_render_to_surface(surface, 32, 32, FMT_A8R8G8B8));
  // The folder is made in advance because the picture saved near the end of the test goes into it.
  std::filesystem::create_directories(data.path() / "situations");
  // From here to end_scene() drawing goes to the 32 x 32 texture instead of the back buffer, so
  // screen coordinates are the texture's own pixels.
  ASSERT_EQ(surface->begin_scene(target), RESULT_OK);
  d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
  // Red over the top half: once in screen space, once through the camera (y up).
  screen_quad(0, 0, 32, 8, 0xFFFF0000u);
  camera();
  d->set_fvf(kColourFvf);
  // From y = 0 to 5 at depth 5 this fills the upper half, rows 0 to 16. Row 12 is covered by this
  // quad alone, as the screen-space one ends at row 8, so it shows whether projected geometry has
  // the right orientation too.
  ColourVertex upper[4] = {{-5, 0, 5, 0xFFFF0000u},
                           {-5, 5, 5, 0xFFFF0000u},
                           {5, 5, 5, 0xFFFF0000u},
                           {5, 0, 5, 0xFFFF0000u}};
  d->draw_primitive_up(PT_TRIANGLEFAN, 2, upper, sizeof(ColourVertex));
  ASSERT_EQ(surface->end_scene(), RESULT_OK);
  std::vector<uint32_t> texels(32 * 32);
  ASSERT_TRUE(d->read_texture(target, texels.data(), 32, 32));
  // Texels are indexed as row * 32 + column, with row 0 at the top. The mask drops alpha, leaving
  // red, green and blue.
  EXPECT_EQ(texels[2 * 32 + 16] & 0xFFFFFF, 0xFF0000u) << "row 2: the screen-space quad";
  EXPECT_EQ(texels[12 * 32 + 16] & 0xFFFFFF, 0xFF0000u) << "row 12: above the camera's horizon";
  EXPECT_EQ(texels[28 * 32 + 16] & 0xFFFFFF, 0x00FF00u) << "row 28: the clear";

  // Drawn onto the back buffer with v = 0 at the top, the picture keeps its orientation.
  EXPECT_EQ(d->viewport().width, kSize);
  d->clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  d->set_texture(0, target);
  screen_quad(0, 0, kSize, kSize, 0xFFFFFFFFu);
  d->set_texture(0, nullptr);
  read();
  // The 32 texel rows are stretched over 64 pixel rows: row 4 shows texel row 2, which is red, and
  // row 60 shows texel row 30, which is the green clear.
  expect_near(at(32, 4), {255, 0, 0}, 1, "top");
  expect_near(at(32, 60), {0, 255, 0}, 1, "bottom");

  // Saved as a picture, the top is still red.
  ASSERT_TRUE(app->save_texture_jpeg(target, "situations\\shot.jpg"));
  Image picture;
  ASSERT_TRUE(load_image_file(data.path() / "situations" / "shot.jpg", picture));
  uint32_t top = picture.plane(0, 0)[2 * 32 + 16], bottom = picture.plane(0, 0)[28 * 32 + 16];
  // JPEG is lossy, so the channels are compared with wide limits instead of exact values.
  EXPECT_GT((top >> 16) & 255, 200u);
  EXPECT_LT((top >> 8) & 255, 60u);
  EXPECT_GT((bottom >> 8) & 255, 200u);
  // Both objects were created for this test, which owns them and deletes them itself.
  delete surface;
  delete target;
}

TEST_F(GlRender, CubeFacesLandWhereTheyShould) {
  // Indexed by face in the order +x, -x, +y, -y, +z, -z. These bright colours are expected in the
  // lower half of a face and the darker shades of the same hue in tops in the upper half, so one
  // pixel tells both the face and the half.
  const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                               0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
  const uint32_t tops[6] = {0xFF800000u, 0xFF008000u, 0xFF000080u,
                            0xFF808000u, 0xFF800080u, 0xFF008080u};
  std::vector<uint8_t> file = dds_cube(8, colours, tops);
  data.write("graphics/refmap.dds", std::string(file.begin(), file.end()));
  DeviceTexture* cube = nullptr;
  ASSERT_TRUE(app->load_cube_texture("graphics\\refmap.dds", &cube));
  ASSERT_TRUE(cube->is_cube());
  // Point sampling without mip levels returns one texel unmixed; filtering could blend the two
  // halves or neighbouring faces and blur the answer.
  d->set_sampler_state(0, SAMP_MINFILTER, TEXF_POINT);
  d->set_sampler_state(0, SAMP_MAGFILTER, TEXF_POINT);
  d->set_sampler_state(0, SAMP_MIPFILTER, TEXF_NONE);
  d->set_texture(0, cube);
  d->set_fvf(kCubeFvf);
  // A direction into each face, leaning to the face's upper or lower half as Direct3D lays
  // the faces out (row 0 of each face image at the top).
  struct Case {
    const char* name;
    float s, t, r;
    int face;
    bool upper;
  } cases[] = {
      {"+x leaning up", 1, 0.5f, 0, 0, true},  {"+x leaning down", 1, -0.5f, 0, 0, false},
      {"-x leaning up", -1, 0.5f, 0, 1, true}, {"+y towards +z", 0, 1, 0.5f, 2, false},
      {"+y towards -z", 0, 1, -0.5f, 2, true}, {"-y towards +z", 0, -1, 0.5f, 3, true},
      {"+z leaning up", 0, 0.5f, 1, 4, true},  {"-z leaning down", 0, -0.5f, -1, 5, false},
  };
  for (const Case& c : cases) {
    d->clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // All four corners carry the same direction, so interpolation changes nothing and the whole
    // quad shows a single point of the cube.
    CubeVertex q[4] = {{0, 0, 0.5f, 1, c.s, c.t, c.r},
                       {kSize, 0, 0.5f, 1, c.s, c.t, c.r},
                       {kSize, kSize, 0.5f, 1, c.s, c.t, c.r},
                       {0, kSize, 0.5f, 1, c.s, c.t, c.r}};
    ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, q, sizeof(CubeVertex)), RESULT_OK);
    read();
    uint32_t want = c.upper ? tops[c.face] : colours[c.face];
    expect_near(at(32, 32), {int((want >> 16) & 255), int((want >> 8) & 255), int(want & 255)}, 1,
                c.name);
  }
  d->set_texture(0, nullptr);
  app->release_texture(cube);
}

TEST_F(GlRender, BuffersShadersAndPresentRun) {
  // A vertex and index buffer drawing a full-screen quad through a shader pair whose pixel
  // constant register gives the colour.
  const char* vs =
      "#version 120\n"
      "uniform vec4 vc[96];\n"
      "void main() { gl_Position = vec4(gl_Vertex.xy * vc[0].x, 0.5, 1.0); }\n";
  const char* ps =
      "#version 120\n"
      "uniform vec4 pc[32];\n"
      "void main() { gl_FragColor = pc[7]; }\n";
  std::unique_ptr<ShaderPair> pair(d->create_shader_pair(vs, ps));
  ASSERT_TRUE(pair) << app->log_buffer();
  // Four vertices of three floats take 4 * 12 = 48 bytes, and six 16-bit indices take 12. The 12
  // passed to set_stream_source is the same vertex size.
  std::unique_ptr<DeviceVertexBuffer> vb(d->create_vertex_buffer(4 * 12, FVF_XYZ));
  std::unique_ptr<DeviceIndexBuffer> ib(d->create_index_buffer(6 * 2, FMT_INDEX16));
  float corners[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  // Each buffer is filled between lock() and unlock(), and both are unlocked before the draw reads
  // them.
  std::memcpy(vb->lock(), corners, sizeof corners);
  vb->unlock();
  std::memcpy(ib->lock(), indices, sizeof indices);
  ib->unlock();
  // Only x is used: the vertex shader multiplies the corners by it, so 1 keeps them at the edges
  // of clip space and 0 would collapse the quad to a point.
  float scale[4] = {1, 0, 0, 0};
  float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  d->set_vertex_constants(0, scale, 1);
  // Register 7 is the one the pixel shader returns: 0.2, 0.4 and 0.6 times 255 give 51, 102 and
  // 153. The constants are set before the pair is made current and must still reach it.
  d->set_pixel_constants(7, colour, 1);
  d->set_shader_pair(pair.get());
  d->set_fvf(FVF_XYZ);
  d->set_stream_source(vb.get(), 12);
  d->set_indices(ib.get());
  d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  // Base vertex 0, lowest index 0, 4 vertices, first index 0 and 2 triangles. The last argument
  // counts primitives, not indices.
  ASSERT_EQ(d->draw_indexed_primitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2), RESULT_OK);
  d->set_shader_pair(nullptr);
  read();
  expect_near(at(5, 5), {51, 102, 153}, 2, "shader colour");
  // A broken shader is a logged failure.
  EXPECT_EQ(d->create_shader_pair("#version 120\nvoid main() { nonsense }", ps), nullptr);
  EXPECT_NE(std::string(app->log_buffer()).find("does not compile"), std::string::npos);
  // Presenting happens between scenes, so the scene is closed first and a new one is opened
  // afterwards.
  EXPECT_EQ(d->end_scene(), RESULT_OK);
  EXPECT_EQ(d->present(), RESULT_OK);
  EXPECT_EQ(d->begin_scene(), RESULT_OK);
}

TEST_F(GlRender, CapabilityBlockNamesTheAdapterAndResetFollowsTheWindow) {
  std::string log(app->log_buffer());
  EXPECT_NE(log.find("Adapter is "), std::string::npos);
  EXPECT_NE(log.find("Adapter Can do Shaders"), std::string::npos);
  EXPECT_NE(log.find("Adapter Can do ShadowVolume"), std::string::npos);
  EXPECT_EQ(app->present_params.depth_stencil_format, FMT_D24S8);
  platform->place_window(0, 0, 48, 40);
  // Moving the window comes first, because the reset takes the new back buffer size from it.
  ASSERT_TRUE(app->reset_device());
  EXPECT_EQ(d->back_buffer_width(), 48);
  EXPECT_EQ(d->back_buffer_height(), 40);
  d->clear(CLEAR_TARGET, 0xFF204080u, 1.0f, 0);
  std::vector<uint32_t> small(48 * 40);
  ASSERT_TRUE(d->read_back_buffer(small.data(), 48, 40));
  // Row 39, column 47 is the last pixel of the 48 x 40 buffer, so its colour shows that the clear
  // reaches the far corner of the new size.
  EXPECT_EQ(small[39 * 48 + 47] & 0xFFFFFF, 0x204080u);
}

// A shader pair built into the program, by its index.
std::unique_ptr<ShaderPair> built_in_pair(RenderDevice& device, int pair) {
  // Column 0 names the vertex shader and column 1 the pixel shader. The index is not
  // range-checked, so callers must stay within the table. The result is null when a resource is
  // not found as well as when the device cannot build the pair, so callers test it before use.
  ResourceBytes vs = find_resource(kShaderPairResources[pair][0], ResourceType::binary);
  ResourceBytes ps = find_resource(kShaderPairResources[pair][1], ResourceType::binary);
  if (!vs.found() || !ps.found()) return nullptr;
  return std::unique_ptr<ShaderPair>(device.create_shader_pair(vs.text(), ps.text()));
}

// Registers r..r+3 := the transpose of m (row-major), as the renderers hand matrices over.
void set_transposed(RenderDevice& device, int r, const float m[16]) {
  float t[16];
  // Each register ends up holding one column of m, so the dot product of a row-vector position
  // with it gives one output component. For the projection, m[11] = 1 moves to t[14], making
  // register r + 3 equal to (0, 0, 1, 0), which yields w = z.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t[i * 4 + j] = m[j * 4 + i];
  device.set_vertex_constants(r, t, 4);
}

// Layout for FVF_XYZ | FVF_NORMAL | FVF_TEX1: 32 bytes in exactly this order. The depth test uses
// it as well.
struct LitTexVertex {
  float x, y, z, nx, ny, nz, u, v;
};

TEST_F(GlRender, EveryBuiltInShaderPairCompilesAndLinks) {
  for (int pair = 0; pair < 5; ++pair) {
    // EXPECT rather than ASSERT, so one pair that fails does not hide the results of those after
    // it.
    EXPECT_TRUE(built_in_pair(*d, pair)) << "pair " << pair << ": " << app->log_buffer();
  }
}

// The lit pair without shadow map takes the light and material registers the meshes set: a
// quad in the upper half of the view, facing the camera, lit from the front or from behind.
TEST_F(GlRender, LitShaderPairFollowsItsRegisters) {
  std::unique_ptr<ShaderPair> lit = built_in_pair(*d, 2);
  ASSERT_TRUE(lit) << app->log_buffer();
  DeviceTexture* white = nullptr;
  // White multiplies by 1, so the expected values depend on the registers alone.
  ASSERT_TRUE(app->create_texture(&white, 4, 4, true, 0xFFFFFFFFu));
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float projection[16];
  perspective_lh(3.14159265f / 2, 1.0f, 0.5f, 100.0f, projection);
  set_transposed(*d, 0, projection);  // world and view are the identity
  set_transposed(*d, 12, identity);
  float textured[4] = {1, 0, 0, 0};
  d->set_vertex_constants(4, textured, 1);
  float material[4] = {0, 0, 0, 0};  // no bump, no reflection, no highlight
  float diffuse[4] = {0.5f, 0.5f, 0.5f, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  float colour[4] = {1.0f, 0.5f, 0.25f, 1}, eye[4] = {0, 0, 0, 0};
  d->set_pixel_constants(2, material, 1);
  d->set_pixel_constants(5, diffuse, 1);
  d->set_pixel_constants(6, ambient, 1);
  d->set_pixel_constants(7, colour, 1);
  d->set_pixel_constants(8, eye, 1);
  // At depth 2 the quad's y from 0 to 1.5 covers rows 8 to 32. Row 20 is inside it, and row 48
  // would be coloured only if the picture were upside down.
  LitTexVertex quad[4] = {{-1, 0, 2, 0, 0, -1, 0, 0},
                          {1, 0, 2, 0, 0, -1, 1, 0},
                          {1, 1.5f, 2, 0, 0, -1, 1, 1},
                          {-1, 1.5f, 2, 0, 0, -1, 0, 1}};
  // light_travels_z is the z of the direction the light moves in, so +1 strikes normals of -1 head
  // on. Red is then (0.2 + 0.5) * 1.0 * 255, about 178, with green half and blue a quarter of
  // that; from behind, 0.2 * 255 = 51 is left.
  struct Case {
    float light_travels_z;
    Rgb want;
    const char* name;
  } cases[] = {
      {1.0f, {178, 89, 45}, "lit from the front: ambient and diffuse"},
      {-1.0f, {51, 25, 13}, "lit from behind: ambient only"},
  };
  d->set_texture(0, white);
  d->set_shader_pair(lit.get());
  d->set_fvf(FVF_XYZ | FVF_NORMAL | FVF_TEX1);
  for (const Case& c : cases) {
    float light[4] = {0, 0, c.light_travels_z, 0};
    // Set again for each case while the pair is already current, so a changed register must take
    // effect at the next draw.
    d->set_pixel_constants(4, light, 1);
    d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, quad, sizeof(LitTexVertex)), RESULT_OK);
    read();
    expect_near(at(32, 20), c.want, 2, c.name);
    expect_near(at(32, 48), {0, 0, 0}, 0, "below the quad: the picture is upright");
  }
  d->set_shader_pair(nullptr);
  d->set_texture(0, nullptr);
  app->release_texture(white);
}

// The depth pair writes the depth seen from the light in red (its high byte) and green (the
// fraction below it).
TEST_F(GlRender, DepthShaderPairStoresTheDepthInRedAndGreen) {
  std::unique_ptr<ShaderPair> depth = built_in_pair(*d, 0);
  ASSERT_TRUE(depth) << app->log_buffer();
  // Passes x and y through, scales z by 0.1 and keeps w at 1. The three depths become 0.1, 0.37
  // and 0.9, all within the 0 to 1 range that survives clipping.
  float orthographic[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1};
  set_transposed(*d, 0, orthographic);
  d->set_shader_pair(depth.get());
  d->set_fvf(FVF_XYZ | FVF_NORMAL | FVF_TEX1);
  for (float z : {1.0f, 3.7f, 9.0f}) {
    LitTexVertex quad[4] = {{-1, -1, z, 0, 0, -1, 0, 0},
                            {1, -1, z, 0, 0, -1, 1, 0},
                            {1, 1, z, 0, 0, -1, 1, 1},
                            {-1, 1, z, 0, 0, -1, 0, 1}};
    d->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(d->draw_primitive_up(PT_TRIANGLEFAN, 2, quad, sizeof(LitTexVertex)), RESULT_OK);
    read();
    Rgb p = at(32, 32);
    // Puts the two bytes together again. Depth 0.37 is 94.35 steps of 1/255: red holds 94 and
    // green 0.35 * 255, about 89, so (94 + 89 / 255) / 255 returns 0.37. The tolerance of 0.002 is
    // about half a step of red.
    float stored = (p.r + p.g / 255.0f) / 255.0f;
    EXPECT_NEAR(stored, 0.1f * z, 0.002f) << "depth " << 0.1f * z;
  }
  d->set_shader_pair(nullptr);
}

}  // namespace
