/*
 * Draws the GUI in a forked child on a real display, then measures the resulting pictures.
 * draw_gui_pictures forks, run_child starts the program and calls the test's draw function, and
 * the exit code brings the result back. Inside draw, write_gui_picture renders and saves one
 * frame. The remaining functions work on loaded images and compare red, green and blue, ignoring
 * alpha.
 */
#include "support/gui_pictures.h"

#include "gui/gui_manager.h"
#include "platform/image.h"
#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int run_child(const std::string& display, int width, int height,
              const std::function<int(App&, Platform&)>& draw) {
  // SDL picks its video driver when it initialises, so both variables are set before the platform
  // is built. Only the child's environment changes.
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SdlPlatform platform;
  if (!platform.ok()) return 2;
  WindowSpec window_spec;
  window_spec.width = width;
  window_spec.height = height;
  if (!platform.open_window(window_spec)) return 3;
  register_screens();
  // The screens alone on black, as their references show them: no start screen behind them.
  set_screen_procedure(ScreenId::start, nullptr);
  App app(platform);
  app.d3d_app->system_factory = create_gl_render_system;
  std::snprintf(app.d3d_app->title, sizeof app.d3d_app->title, "%s", "Quorvane");
  if (!app.scene->startup(platform)) return 4;
  platform.show_window();
  app.d3d_app->start_screen = 1;
  int result = draw(app, platform);
  app.scene->shutdown();
  return result;
}

}  // namespace

int draw_gui_pictures(const std::string& display, int width, int height,
                      const std::function<int(App&, Platform&)>& draw) {
  pid_t child = fork();
  // _exit skips exit handlers and static destructors, and does not flush stdio buffers copied from
  // the parent. Only the low 8 bits of the result reach the parent, so draw should return 0 to
  // 255: 256 would arrive as 0.
  if (child == 0) _exit(run_child(display, width, height, draw));
  int status = 0;
  // The test for child < 0 comes first because waitpid(-1) would wait for any child. A child
  // killed by a signal fails WIFEXITED and also gives -1.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::filesystem::path gui_pictures_folder() {
  // current_test_info is null outside a running test, so call this only from within one.
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder =
      std::filesystem::current_path() / test.test_suite_name() / test.name();
  std::filesystem::create_directories(folder);
  return folder;
}

bool write_gui_picture(App& app, Platform& platform, const std::filesystem::path& file) {
  Event event;
  // Empties the queue before drawing; the events are dropped.
  while (platform.poll_event(event)) {
  }
  RenderDevice& device = *app.d3d_app->device;
  int width = app.d3d_app->back_buffer_width, height = app.d3d_app->back_buffer_height;
  device.begin_scene();
  device.clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  app.d3d_app->set_default_states(true);
  device.end_scene();
  app.gui->render();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // Read before present, since the back buffer's contents are not guaranteed after a swap.
  bool read = device.read_back_buffer(pixels.data(), width, height);
  device.present();
  return read && write_png_file(file, pixels, width, height);
}

uint32_t picture_pixel(const Image& picture, int x, int y) {
  const std::vector<uint32_t>& pixels = picture.plane(0, 0);
  size_t at = static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x;
  // A negative coordinate or an index past the last pixel reads as 0, which is_dark counts as
  // dark.
  return x >= 0 && y >= 0 && at < pixels.size() ? pixels[at] & 0xFFFFFF : 0;
}

int count_pixels(const Image& picture, int x1, int y1, int x2, int y2,
                 const std::function<bool(uint32_t)>& test) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += test(picture_pixel(picture, x, y));
  return n;
}

void expect_colour(const Image& picture, int x, int y, uint32_t rgb, int tolerance) {
  uint32_t got = picture_pixel(picture, x, y);
  // Shifts 0, 8 and 16 check blue, green and red separately, so one pixel can report up to three
  // failures.
  for (int shift = 0; shift < 24; shift += 8)
    EXPECT_LE(std::abs(channel(got, shift) - channel(rgb, shift)), tolerance)
        << std::hex << "at " << std::dec << x << "," << y << ": 0x" << std::hex << got << " for 0x"
        << rgb;
}

double matching_share(const Image& actual, const Image& reference, int tolerance) {
  const std::vector<uint32_t>& a = actual.plane(0, 0);
  const std::vector<uint32_t>& b = reference.plane(0, 0);
  if (a.size() != b.size() || a.empty()) return 0.0;
  size_t matching = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bool close = true;
    for (int shift = 0; shift < 24; shift += 8) {
      // Both channels become int before subtracting, so 10 - 16 is -6 and not a huge unsigned
      // number. With tolerance 6 that pair still matches; 10 and 17 do not.
      int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
      close = close && std::abs(d) <= tolerance;
    }
    matching += close;
  }
  return static_cast<double>(matching) / static_cast<double>(a.size());
}
