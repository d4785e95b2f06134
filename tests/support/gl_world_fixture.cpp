/*
 * Starts the whole program on the shared offscreen window and lets a test look at what it drew.
 * start sizes the window, copies the data and starts the scene; read then fetches the back buffer
 * into pixels, and at picks single colours from that copy, so read is needed again after each new
 * frame.
 */
#include "support/gl_world_fixture.h"

#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "shell/scene.h"

#include <filesystem>

namespace fs = std::filesystem;

void GlWorldFixture::start(int window_width, int window_height) {
  SdlPlatform* platform = shared_offscreen_platform();
  ASSERT_TRUE(offscreen_window(window_width, window_height)) << platform->error();
  for (const char* folder : {"parts", "components", "robots", "programs", "graphics", "situations"})
    fs::copy(fs::path(QV_DATA) / folder, data.path() / folder, fs::copy_options::recursive);
  app = std::make_unique<App>(*platform);
  app->d3d_app->log_written = true;
  app->d3d_app->system_factory = create_gl_render_system;
  ASSERT_TRUE(app->scene->startup(*platform)) << app->d3d_app->log_buffer();
  width = app->d3d_app->back_buffer_width;
  height = app->d3d_app->back_buffer_height;
  ASSERT_EQ(width, window_width);
  ASSERT_EQ(height, window_height);
}

void GlWorldFixture::TearDown() {
  // A failed window assertion leaves start before app exists.
  if (!app) return;
  app->scene->shutdown();
  app.reset();
}

Scene& GlWorldFixture::scene() { return *app->scene; }

void GlWorldFixture::read() {
  pixels.assign(static_cast<size_t>(width) * height, 0);
  ASSERT_TRUE(app->d3d_app->device->read_back_buffer(pixels.data(), width, height));
}

Rgb GlWorldFixture::at(int x, int y) const {
  // Rows are stored one after another, each pixel with red in bits 16 to 23: 0x00FF8000 gives 255,
  // 128, 0.
  uint32_t p = pixels[static_cast<size_t>(y) * width + x];
  return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}
