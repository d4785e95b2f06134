/*
 * Drives D3DApp through device creation, reset, window placement and default states on a null
 * render system and a headless platform, so neither a graphics card nor a real window is needed. A
 * test sets up g_template, create_device calls the app's system_factory, and make_system copies
 * the template into the system the app then uses, with g_system pointing at it for inspection.
 * Changes to the template therefore count only before create_device; afterwards a test changes the
 * device itself through device(). Tests that loop over a table of setups rebuild the fixture for
 * each row, so that no state carries over.
 */
#include "render/d3d_app.h"

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The system the test configures before the app makes it.
NullRenderSystem* g_system = nullptr;
// Copied into each new system, so its refused flags and depth formats must be set before
// create_device. SetUp puts it back to the defaults.
NullRenderSystem g_template;

// The caller gets the new system and the fixture never deletes it; g_system is only a second
// pointer for looking inside.
RenderSystem* make_system(Platform&) {
  g_system = new NullRenderSystem(g_template);
  return g_system;
}
RenderSystem* no_system(Platform&) { return nullptr; }

// Splits the log at each \r\n and keeps empty lines, which the capability block relies on:
// "a\r\n\r\nb\r\n" gives "a", "" and "b". Text after the last line end is left out.
std::vector<std::string> log_lines(const D3DApp& app) {
  std::vector<std::string> lines;
  std::string text(app.log_buffer(), static_cast<size_t>(app.log_length()));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    // Skips both bytes of the line end; with 1 the next line would begin with \n.
    at = end + 2;
  }
  return lines;
}

// Holds one app with its platform and data folder. No device exists after SetUp: each test calls
// create_device itself once its settings are in place.
struct DeviceTest : ::testing::Test {
  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<D3DApp> app;

  void SetUp() override {
    g_template = NullRenderSystem();
    // The screen size has to be set before max_client_size is asked, because the app takes the
    // result at construction. Here 1280 x 1024 gives 1272 x 992.
    platform.set_screen(1280, 1024);
    int max_w = 0, max_h = 0;
    platform.max_client_size(max_w, max_h);
    app = std::make_unique<D3DApp>(max_w, max_h);
    app->log_written = true;
    g_d3d_app = app.get();
    app->system_factory = make_system;
    WindowSpec window_spec;
    // The client size of this window becomes the size of the back buffer when a test creates a
    // windowed device.
    window_spec.width = 640;
    window_spec.height = 480;
    platform.open_window(window_spec);
  }
  void TearDown() override {
    // The app is destroyed while g_d3d_app still points to it, and the globals are cleared
    // afterwards so that they do not dangle. Table tests also call TearDown by hand, each time
    // followed by SetUp, which leaves the last teardown to googletest.
    app.reset();
    g_d3d_app = nullptr;
    g_system = nullptr;
  }
  // The cast is unchecked: call this only after create_device has succeeded with make_system as
  // the factory, since app->device is null otherwise.
  NullRenderDevice& device() { return *static_cast<NullRenderDevice*>(app->device); }
};

// Mixed vertex processing is tried first and software second. The refused bits of the template
// decide which attempts fail, and the null system records the flags of each one.
TEST_F(DeviceTest, CreationFallsBackToSoftwareVertexProcessing) {
  struct Case {
    const char* name;
    uint32_t refused;
    bool created;
    int attempts;
    uint32_t kept_flags;
  } cases[] = {
      {"mixed works", 0, true, 1, CREATE_MIXED_VERTEXPROCESSING},
      {"mixed refused", CREATE_MIXED_VERTEXPROCESSING, true, 2, CREATE_SOFTWARE_VERTEXPROCESSING},
      {"both refused", CREATE_MIXED_VERTEXPROCESSING | CREATE_SOFTWARE_VERTEXPROCESSING, false, 2,
       CREATE_SOFTWARE_VERTEXPROCESSING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Must follow SetUp, which resets the template, and come before create_device, which copies
    // it.
    g_template.refused_behaviour = c.refused;
    EXPECT_EQ(app->create_device(platform), c.created);
    ASSERT_NE(g_system, nullptr);  // the graphics system stays even when the device fails
    EXPECT_EQ(app->d3d, g_system);
    ASSERT_EQ(g_system->attempt_count, c.attempts);
    // The multithreaded flag goes with each attempt, but behaviour_flags below keeps only the
    // vertex processing choice.
    EXPECT_EQ(g_system->attempts[0], CREATE_MIXED_VERTEXPROCESSING | CREATE_MULTITHREADED);
    if (c.attempts > 1) {
      EXPECT_EQ(g_system->attempts[1], CREATE_SOFTWARE_VERTEXPROCESSING | CREATE_MULTITHREADED);
    }
    // When both are refused, the flags of the last attempt remain although there is no device.
    EXPECT_EQ(app->behaviour_flags, c.kept_flags);
    EXPECT_EQ(app->device != nullptr, c.created);
    std::string log(app->log_buffer());
    size_t traces = 0;
    // Counts the error traces by searching again from one character past the last find.
    for (size_t at = log.find("D3DERR_NOTAVAILABLE d3d_app line"); at != std::string::npos;
         at = log.find("D3DERR_NOTAVAILABLE d3d_app line", at + 1))
      ++traces;
    // One trace per refused attempt: 1 - 1 + 0 = 0 when mixed works, 2 - 1 + 0 = 1 after the
    // fallback, 2 - 1 + 1 = 2 when both are refused.
    EXPECT_EQ(traces, static_cast<size_t>(c.attempts - 1 + (c.created ? 0 : 1)));
  }
  // A reset after the fallback keeps software vertex processing.
  TearDown();
  SetUp();
  g_template.refused_behaviour = CREATE_MIXED_VERTEXPROCESSING;
  ASSERT_TRUE(app->create_device(platform));
  EXPECT_TRUE(app->reset_device());
  EXPECT_EQ(app->behaviour_flags, CREATE_SOFTWARE_VERTEXPROCESSING);

  // No graphics system at all.
  app->system_factory = no_system;
  // The app still has its device from the step above, so this also checks that a failed creation
  // leaves a null pointer and an error text, not the old device.
  EXPECT_FALSE(app->create_device(platform));
  EXPECT_EQ(app->device, nullptr);
  EXPECT_STRNE(app->device_error, "");
}

// With 24 bits asked, a format with stencil is taken where the system offers one, even if D16 is
// offered too. With 16 bits asked, D16 is taken although D24S8 is there. The discard flag for the
// depth buffer follows the stencil.
TEST_F(DeviceTest, DepthFormatChoice) {
  struct Case {
    const char* name;
    int use_24bit;
    PixelFormat supported[3];
    PixelFormat expected;
    int stencil;
  } cases[] = {
      {"24 with 8-bit stencil", 1, {FMT_D24S8, FMT_D24X4S4, FMT_D16}, FMT_D24S8, 1},
      {"24 with 4-bit stencil", 1, {FMT_D24X4S4, FMT_D16, FMT_UNKNOWN}, FMT_D24X4S4, 1},
      {"24 without stencil", 1, {FMT_D24X8, FMT_D16, FMT_UNKNOWN}, FMT_D24X8, 0},
      {"16-bit asked", 0, {FMT_D24S8, FMT_D16, FMT_UNKNOWN}, FMT_D16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (int i = 0; i < 3; ++i) g_template.depth_formats[i] = c.supported[i];
    // Overwrites the fourth entry as well, so that a default format left there cannot be chosen in
    // place of the row's own.
    g_template.depth_formats[3] = FMT_UNKNOWN;
    app->use_24bit_depth = c.use_24bit;
    ASSERT_TRUE(app->create_device(platform));
    EXPECT_EQ(app->present_params.depth_stencil_format, c.expected);
    EXPECT_EQ(app->has_stencil, c.stencil);
    EXPECT_EQ(app->present_params.discard_depth_stencil, c.stencil == 1);
    EXPECT_TRUE(app->present_params.auto_depth_stencil);
  }
}

TEST_F(DeviceTest, PresentParametersForWindowAndFullScreen) {
  ASSERT_TRUE(app->create_device(platform));
  // A reference, so the checks after the reset below read the new values through the same name.
  const PresentParams& p = app->present_params;
  EXPECT_TRUE(p.windowed);
  EXPECT_EQ(p.back_buffer_width, 640);
  EXPECT_EQ(p.back_buffer_height, 480);
  EXPECT_EQ(p.interval, PRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(app->display_mode.width, g_system->display.width);  // the desktop mode
  EXPECT_EQ(app->back_buffer_width, 640);

  // In full screen the back buffer takes its size from display_mode, not from the window: the
  // client area is still 640 x 480, yet 800 x 600 is expected. The present interval changes from
  // immediate to default as well.
  app->windowed = 0;
  app->display_mode.width = 800;
  app->display_mode.height = 600;
  ASSERT_TRUE(app->reset_device());
  EXPECT_FALSE(p.windowed);
  EXPECT_EQ(p.back_buffer_width, 800);
  EXPECT_EQ(p.back_buffer_height, 600);
  EXPECT_EQ(p.interval, PRESENT_INTERVAL_DEFAULT);
  EXPECT_EQ(device().back_buffer_width(), 800);
}

// A shared counter gives each callback the number of its call, so 1 for invalidate and 2 for
// restore proves the order as well as the calls. 0 means the callback has not run since the
// counters were cleared.
int g_calls = 0;
int g_invalidated_at = 0, g_restored_at = 0;
void on_invalidate() { g_invalidated_at = ++g_calls; }
void on_restore() { g_restored_at = ++g_calls; }

TEST_F(DeviceTest, ResetReleasesAndRestoresTheSceneObjects) {
  ASSERT_TRUE(app->create_device(platform));
  app->invalidate_device_objects = on_invalidate;
  app->restore_device_objects = on_restore;
  g_calls = g_invalidated_at = g_restored_at = 0;
  // Changes the client area without telling the app; reset_device has to pick up the new size
  // itself.
  platform.place_window(0, 0, 1000, 700);
  EXPECT_TRUE(app->reset_device());
  EXPECT_EQ(g_invalidated_at, 1);
  EXPECT_EQ(g_restored_at, 2);
  EXPECT_EQ(app->back_buffer_width, 1000);
  EXPECT_EQ(app->back_buffer_height, 700);

  g_calls = g_invalidated_at = g_restored_at = 0;
  // Makes the device refuse the reset. The scene objects have been released by then and must not
  // be restored on a device that failed to reset.
  device().reset_result = D3DERR_INVALIDCALL_RESULT;
  EXPECT_FALSE(app->reset_device());
  EXPECT_EQ(g_invalidated_at, 1);
  EXPECT_EQ(g_restored_at, 0);
  EXPECT_NE(std::string(app->log_buffer()).find("D3DERR_INVALIDCALL d3d_app line"),
            std::string::npos);

  app->release_device();
  // With no device the call succeeds and does nothing, so callers need no check of their own.
  EXPECT_TRUE(app->reset_device());  // nothing to reset
}

TEST_F(DeviceTest, CapabilityBlockIsWrittenOncePerCreation) {
  g_template.refused_behaviour = 0;
  ASSERT_TRUE(app->create_device(platform));
  // Takes the whole log, not a search for the block, so a second copy or an extra line during
  // creation fails the comparison.
  std::vector<std::string> lines = log_lines(*app);
  const std::string dashes(48, '-');
  std::vector<std::string> expected = {
      "",
      dashes,
      "Adapter is Null device",
      "Texture memory = 0 MB",
      "",
      "Max texture size = 4096",
      "Max volume size = 0",
      "Max textures = 8",
      "Max stages = 8",
      "Max clip planes = 6",
      "Max active lights = 8",
      "",
      "Vertex Shader Version = 0",
      "Pixel Shader Version = 0",
      "",
      "Adapter Can do A8R8G8B8",
      "Adapter Can do V8U8",
      "",
      "Adapter Cant do VertexFog",
      "Adapter Cant do TableFog",
      "Adapter Cant do BumpMaps",
      "Adapter Cant do Shaders",
      "Adapter Cant do VolumeTex",
      "Adapter Can do ShadowVolume",
      "Adapter Can do 32BitIndexBuffers",
      dashes,
      "",
  };
  EXPECT_EQ(lines, expected);
  // Shader version and fog capabilities as the device reports them.
  device().caps.vertex_shader_major = device().caps.pixel_shader_major = 2;
  device().caps.fog_table = true;
  device().caps.fog_vertex = true;
  // Reads the changed capabilities again without a new creation, which would bring back the
  // defaults of the null device.
  app->read_caps();
  // The major version fills the tens: 2 is expected as 20.
  EXPECT_EQ(app->vertex_shader_version, 20);
  EXPECT_EQ(app->can_shaders, 1);
  EXPECT_EQ(app->table_fog, 0);  // the table alone is not enough
  device().caps.fog_w = true;
  app->read_caps();
  EXPECT_EQ(app->table_fog, 1);
  EXPECT_EQ(app->vertex_fog, 1);
}

// A window is centred in the maximised client area, not in the whole desktop: 800 x 600 gives x =
// (1272 - 800) / 2 = 236 and y = (992 - 600) / 2 = 196. Each axis is judged alone. A width of 1200
// leaves only 72 in all and is widened to 1272 at x 0, while a height of 600 stays centred.
TEST_F(DeviceTest, WindowPlacementForTheThreeModes) {
  // The pretend desktop: 1280 x 1024 with a maximised client area of 1272 x 992.
  ASSERT_EQ(app->max_client_width, 1272);
  ASSERT_EQ(app->max_client_height, 992);
  struct Case {
    const char* name;
    int mode, width, height;
    bool maximised, fullscreen;
    int x, y, w, h;
  } cases[] = {
      {"mode 2 maximised", 2, 800, 600, true, false, 0, 0, 1272, 992},
      {"mode 1 centred", 1, 800, 600, false, false, 236, 196, 800, 600},
      {"mode 1 narrow margin takes the full width", 1, 1200, 600, false, false, 0, 196, 1272, 600},
      {"mode 1 narrow margin both ways", 1, 1200, 950, false, false, 0, 0, 1272, 992},
      {"mode 1 larger than the desktop", 1, 1400, 600, false, false, 0, 196, 1272, 600},
      {"mode 1 without a stored size", 1, 1272, 992, true, false, 0, 0, 1272, 992},
      {"mode 0 full screen", 0, 1024, 768, false, true, 0, 0, 1024, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(app->create_device(platform));
    // Set after creation because show_main_window is what reads them; the device starts out with
    // the 640 x 480 window and is adapted from there.
    app->window_mode = c.mode;
    app->window_width = c.width;
    app->window_height = c.height;
    app->show_main_window();
    EXPECT_EQ(platform.maximised(), c.maximised);
    EXPECT_EQ(platform.fullscreen(), c.fullscreen);
    int w = 0, h = 0;
    platform.client_size(w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    // A maximised window is not placed by the app's own numbers, so only its size is checked.
    if (!c.maximised) {
      EXPECT_EQ(platform.placed_x(), c.x);
      EXPECT_EQ(platform.placed_y(), c.y);
    }
    // Full screen takes the stored size as the display mode and resets the device exactly once to
    // match it.
    if (c.mode == 0) {
      EXPECT_EQ(app->windowed, 0);
      EXPECT_EQ(app->display_mode.width, 1024);
      EXPECT_EQ(device().back_buffer_width(), 1024);
      EXPECT_EQ(device().resets, 1);
      EXPECT_FALSE(app->present_params.windowed);
    } else if (c.mode == 1) {
      EXPECT_EQ(app->windowed, 1);
    }
  }
}

TEST_F(DeviceTest, WindowStyleAndCentring) {
  ASSERT_TRUE(app->create_device(platform));
  // Back to a window: the maximised client size at (0, 0), and the device reset to it.
  app->windowed = 1;
  app->apply_window_style();
  EXPECT_FALSE(platform.fullscreen());
  EXPECT_EQ(platform.placed_x(), 0);
  EXPECT_EQ(app->back_buffer_width, 1272);
  EXPECT_EQ(app->back_buffer_height, 992);
  EXPECT_EQ(device().resets, 1);

  // The desktop's own size fills it; a smaller mode is centred with its frame.
  app->display_mode.width = 1280;
  app->display_mode.height = 1024;
  // With the frame added, 1280 would give (1280 - 1288) / 2 = -4, so the desktop's own size needs
  // a case of its own to land on 0.
  app->centre_window();
  EXPECT_EQ(platform.placed_x(), 0);
  EXPECT_EQ(platform.placed_y(), 0);
  app->display_mode.width = 800;
  app->display_mode.height = 600;
  app->centre_window();
  // The frame adds 8 to the width and 32 to the height, the same amounts by which the maximised
  // client area is smaller than the desktop. That gives x = 472 / 2 = 236 and y = 392 / 2 = 196.
  EXPECT_EQ(platform.placed_x(), (1280 - (800 + 8)) / 2);
  EXPECT_EQ(platform.placed_y(), (1024 - (600 + 32)) / 2);
}

TEST_F(DeviceTest, DefaultStatesForNormalAndMirroredDrawing) {
  ASSERT_TRUE(app->create_device(platform));
  app->fog_distance = 100.0f;
  app->fog_colour = 0xFF336699u;
  app->set_default_states(true);
  RenderDevice& d = *app->device;
  EXPECT_EQ(d.render_state(RS_CULLMODE), static_cast<uint32_t>(CULL_CCW));
  EXPECT_EQ(app->cull_mode, CULL_CCW);
  EXPECT_EQ(d.render_state(RS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(d.render_state(RS_SRCBLEND), static_cast<uint32_t>(BLEND_SRCALPHA));
  EXPECT_EQ(d.render_state(RS_DESTBLEND), static_cast<uint32_t>(BLEND_INVSRCALPHA));
  EXPECT_EQ(d.render_state(RS_ALPHAREF), 1u);
  EXPECT_EQ(d.render_state(RS_ALPHAFUNC), static_cast<uint32_t>(CMP_GREATEREQUAL));
  EXPECT_EQ(d.render_state(RS_FOGTABLEMODE), static_cast<uint32_t>(FOG_EXP));
  // Render states are 32-bit integers, so the density is stored as the bits of a float and has to
  // be turned back before comparing.
  EXPECT_FLOAT_EQ(bits_float(d.render_state(RS_FOGDENSITY)), 0.023f);
  EXPECT_EQ(d.render_state(RS_FOGCOLOR), 0xFF336699u);
  // Stage 7 is the last of the eight the device reports, which shows that the filter is set beyond
  // the first stages.
  EXPECT_EQ(d.sampler_state(7, SAMP_MIPFILTER), static_cast<uint32_t>(TEXF_LINEAR));
  EXPECT_EQ(d.texture_stage_state(0, TSS_ALPHAOP), static_cast<uint32_t>(TOP_MODULATE));
  EXPECT_EQ(d.texture_stage_state(3, TSS_COLOROP), static_cast<uint32_t>(TOP_DISABLE));
  EXPECT_EQ(d.render_state(RS_FILLMODE), static_cast<uint32_t>(FILL_SOLID));

  app->use_mipmaps = 0;
  app->wireframe = 1;
  app->fog_distance = 0;  // a broken setting must not give an infinite density
  // The second call runs on the same device, so it has to overwrite what the first one set.
  // Mirroring reverses the winding of triangles, hence the opposite cull mode.
  app->set_default_states(false);
  EXPECT_EQ(d.render_state(RS_CULLMODE), static_cast<uint32_t>(CULL_CW));
  EXPECT_EQ(app->cull_mode, CULL_CW);
  EXPECT_EQ(d.sampler_state(0, SAMP_MIPFILTER), static_cast<uint32_t>(TEXF_NONE));
  EXPECT_EQ(d.render_state(RS_FILLMODE), static_cast<uint32_t>(FILL_WIREFRAME));
  EXPECT_EQ(bits_float(d.render_state(RS_FOGDENSITY)), 0.0f);
}

// Walks through the calls of one frame in a legal order and checks at the end that the device
// counted no misuse. The quad is all zeros because only the calls matter, not what they draw.
TEST_F(DeviceTest, NullDeviceTakesEveryCallOfAFrame) {
  ASSERT_TRUE(app->create_device(platform));
  app->set_default_states(true);
  RenderDevice& d = *app->device;
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
  } quad[4] = {};
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  DeviceLight light;
  DeviceMaterial material;
  float plane[4] = {0, 1, 0, 0};

  ASSERT_EQ(d.begin_scene(), RESULT_OK);
  EXPECT_EQ(d.clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0), RESULT_OK);
  EXPECT_EQ(d.set_transform(TS_WORLD, identity), RESULT_OK);
  EXPECT_EQ(d.set_transform(TS_VIEW, identity), RESULT_OK);
  EXPECT_EQ(d.set_transform(TS_PROJECTION, identity), RESULT_OK);
  EXPECT_EQ(d.set_transform(TS_TEXTURE0, identity), RESULT_OK);
  EXPECT_EQ(d.set_light(999, light), RESULT_OK);  // the pool reaches past 8 lights
  EXPECT_EQ(d.light_enable(999, true), RESULT_OK);
  // kMaxLightIndex is the first index refused, so a loop over lights has to stop below it.
  EXPECT_NE(d.set_light(kMaxLightIndex, light), RESULT_OK);
  EXPECT_EQ(d.set_material(material), RESULT_OK);
  EXPECT_EQ(d.set_clip_plane(0, plane), RESULT_OK);
  EXPECT_EQ(d.set_render_state(RS_CLIPPLANEENABLE, 1), RESULT_OK);
  EXPECT_EQ(d.set_fvf(FVF_XYZ | FVF_NORMAL | FVF_TEX1), RESULT_OK);
  EXPECT_EQ(d.draw_primitive_up(PT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), RESULT_OK);
  EXPECT_EQ(d.draw_indexed_primitive_up(PT_TRIANGLELIST, 0, 4, 2, indices, quad, sizeof(Vertex)),
            RESULT_OK);

  // The smart pointers release these buffers when the test body ends, before TearDown destroys the
  // app and its device.
  std::unique_ptr<DeviceVertexBuffer> vb(
      d.create_vertex_buffer(sizeof quad, FVF_XYZ | FVF_NORMAL | FVF_TEX1));
  std::unique_ptr<DeviceIndexBuffer> ib(d.create_index_buffer(sizeof indices, FMT_INDEX16));
  ASSERT_TRUE(vb && ib);
  std::memcpy(vb->lock(), quad, sizeof quad);
  vb->unlock();
  std::memcpy(ib->lock(), indices, sizeof indices);
  ib->unlock();
  EXPECT_EQ(d.set_stream_source(vb.get(), sizeof(Vertex)), RESULT_OK);
  EXPECT_EQ(d.set_indices(ib.get()), RESULT_OK);
  EXPECT_EQ(d.draw_primitive(PT_TRIANGLELIST, 0, 1), RESULT_OK);
  EXPECT_EQ(d.draw_indexed_primitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2), RESULT_OK);

  DeviceTexture* white = nullptr;
  ASSERT_TRUE(app->create_texture(&white, 4, 4, true, 0xFFFFFFFFu));
  EXPECT_EQ(d.set_texture(0, white), RESULT_OK);
  std::unique_ptr<DeviceTexture> cube(d.create_cube_texture(8, 1, FMT_A8R8G8B8));
  ASSERT_TRUE(cube);
  EXPECT_EQ(d.set_texture(2, cube.get()), RESULT_OK);
  std::unique_ptr<ShaderPair> shaders(d.create_shader_pair("void main(){}", "void main(){}"));
  ASSERT_TRUE(shaders);
  EXPECT_EQ(d.set_shader_pair(shaders.get()), RESULT_OK);
  float constants[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  // Counts are in registers of four floats: two registers use all eight values of constants.
  EXPECT_EQ(d.set_vertex_constants(4, constants, 2), RESULT_OK);
  EXPECT_EQ(d.set_pixel_constants(7, constants, 1), RESULT_OK);
  // Two registers from the last valid one would run past the end, so the call must be refused and
  // not cut short.
  EXPECT_NE(d.set_vertex_constants(kVertexConstants - 1, constants, 2), RESULT_OK);
  EXPECT_EQ(d.set_shader_pair(nullptr), RESULT_OK);

  DeviceTexture* target = nullptr;
  RenderToSurface* surface = nullptr;
  ASSERT_TRUE(app->create_render_texture(target, 32, 32, FMT_A8R8G8B8));
  ASSERT_TRUE(app->create_render_to_surface(surface, 32, 32, FMT_A8R8G8B8));
  EXPECT_EQ(surface->begin_scene(target), RESULT_OK);
  EXPECT_EQ(d.clear(CLEAR_TARGET, 0, 1.0f, 0), RESULT_OK);
  EXPECT_EQ(surface->end_scene(), RESULT_OK);

  Viewport vp;
  vp.width = 100;
  vp.height = 50;
  EXPECT_EQ(d.set_viewport(vp), RESULT_OK);
  EXPECT_EQ(d.set_fvf(FVF_XYZRHW | FVF_DIFFUSE), RESULT_OK);
  // The stride of 20 is four floats of position and a 4-byte colour. Four such vertices read 80
  // bytes, which lie within the 128 of quad.
  EXPECT_EQ(d.draw_primitive_up(PT_TRIANGLESTRIP, 2, quad, 20), RESULT_OK);
  EXPECT_EQ(d.end_scene(), RESULT_OK);
  EXPECT_EQ(d.present(), RESULT_OK);

  // Two draws from user memory, two from buffers and the final strip; clears are not counted.
  EXPECT_EQ(device().draws, 5);
  EXPECT_EQ(device().presents, 1);
  // The two calls refused above do not count as misuse.
  EXPECT_EQ(device().misuses, 0);
  // Unbinds the texture before it is released, so the device keeps no pointer to it.
  d.set_texture(0, nullptr);
  app->release_texture(white);
  // The test owns both objects and deletes them while the device still exists.
  delete target;
  delete surface;
}

}  // namespace
