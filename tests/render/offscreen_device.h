#pragma once
// A real OpenGL device of a given size on the shared offscreen window, with a D3DApp around it,
// and the back buffer read back as pixels.

#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "support/driver_allocations.h"
#include "support/offscreen_gl.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct OffscreenDevice : ::testing::Test {
  IgnoreDriverAllocations driver_allocations;
  TempDataFolder data;
  SdlPlatform* platform = nullptr;
  std::unique_ptr<D3DApp> app;
  RenderDevice* d = nullptr;
  std::vector<uint32_t> pixels;
  int width, height;

  OffscreenDevice(int w, int h) : width(w), height(h) {}

  void SetUp() override {
    platform = shared_offscreen_platform();
    ASSERT_TRUE(offscreen_window(width, height)) << platform->error();
    app = std::make_unique<D3DApp>(width, height);
    app->log_written = true;
    g_d3d_app = app.get();
    app->system_factory = create_gl_render_system;
    ASSERT_TRUE(app->create_device(*platform)) << app->log_buffer();
    d = app->device;
    ASSERT_EQ(d->back_buffer_width(), width);
    app->set_default_states(true);
    d->set_render_state(RS_FOGENABLE, 0);
    d->set_render_state(RS_LIGHTING, 0);
    d->set_render_state(RS_CULLMODE, CULL_NONE);
    ASSERT_EQ(d->begin_scene(), RESULT_OK);
    // A new depth buffer holds anything, as on any device.
    d->clear(CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 1.0f, 0);
  }
  void TearDown() override {
    app.reset();
    g_d3d_app = nullptr;
  }

  // Vertices in device coordinates, no depth test, alpha blending: how the GUI draws.
  void set_2d_states() {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d->set_transform(TS_WORLD, kIdentity);
    d->set_transform(TS_VIEW, kIdentity);
    d->set_transform(TS_PROJECTION, kIdentity);
    d->set_render_state(RS_ZENABLE, 0);
    d->set_render_state(RS_ALPHABLENDENABLE, 1);
    d->set_render_state(RS_SRCBLEND, BLEND_SRCALPHA);
    d->set_render_state(RS_DESTBLEND, BLEND_INVSRCALPHA);
  }

  void read() {
    pixels.assign(static_cast<size_t>(width) * height, 0);
    ASSERT_TRUE(d->read_back_buffer(pixels.data(), width, height));
  }
  Rgb at(int x, int y) const {
    uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  }
  static void expect_near(Rgb got, Rgb want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
  }
};

// The same in the GUI's 2-D states, with a painter as g_painter.
struct OffscreenPainter : OffscreenDevice {
  using OffscreenDevice::OffscreenDevice;
  void SetUp() override {
    OffscreenDevice::SetUp();
    if (HasFatalFailure()) return;
    set_2d_states();
    painter = std::make_unique<GuiPainter>();
    g_painter = painter.get();
  }
  void TearDown() override {
    painter.reset();
    g_painter = nullptr;
    OffscreenDevice::TearDown();
  }
  std::unique_ptr<GuiPainter> painter;
};
