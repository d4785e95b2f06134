#pragma once
// Scene tests that draw with the OpenGL device through SDL's offscreen driver: the two hubs and
// a started device on a size × size window, with the default states and no fog. Header only:
// it joins only the scene tests that include it.

#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "scene/scene_proxie.h"
#include "support/driver_allocations.h"
#include "support/offscreen_gl.h"

#include <gtest/gtest.h>

#include <memory>

class OffscreenSceneTest : public ::testing::Test {
 protected:
  explicit OffscreenSceneTest(int size) : size_(size) {}
  void SetUp() override {
    platform = shared_offscreen_platform();
    ASSERT_TRUE(offscreen_window(size_, size_)) << platform->error();
    app = std::make_unique<D3DApp>(size_, size_);
    app->log_written = true;
    g_d3d_app = app.get();
    proxie = std::make_unique<SceneProxie>();
    g_scene_proxie = proxie.get();
    app->system_factory = create_gl_render_system;
    ASSERT_TRUE(app->create_device(*platform)) << app->log_buffer();
    app->set_default_states(true);
    app->device->set_render_state(RS_FOGENABLE, 0);
  }
  void TearDown() override {
    g_scene_proxie = nullptr;
    proxie.reset();
    app.reset();
    g_d3d_app = nullptr;
  }

  IgnoreDriverAllocations driver_allocations;
  SdlPlatform* platform = nullptr;
  std::unique_ptr<D3DApp> app;
  std::unique_ptr<SceneProxie> proxie;

 private:
  int size_;
};
