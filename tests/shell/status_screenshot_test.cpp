// What a user sees of a hotkey's status line on a real X server: the program's window filling
// the screen, F4 pressed three times. With the console on (as the simulation starts) the
// message is the console's newest line at the bottom; with it off (F11) the line shows under
// the frame rate; the raised rate's indicator shows on the top line either way. The pictures
// are taken from the X server's screen after the frame was presented, and kept beside the test
// (status_console.png, status_line.png) to be looked at.

#include "platform/image.h"
#include "platform/sdl_platform.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/png_file.h"
#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib defines names (None, Window) that the headers above use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;

void press(int key) {
  Event e;
  e.kind = EventKind::key_down;
  e.key = key;
  window_procedure(e);
}

// The whole X screen as ARGB.
bool grab_screen(const std::string& display, std::vector<uint32_t>& argb) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (image) {
    argb.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        argb[static_cast<size_t>(y) * kWidth + x] =
            0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu);
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return image != nullptr;
}

void draw_frames(Scene& scene, int frames) {
  for (int i = 0; i < frames; ++i) {
    scene.tick();
    scene.render();
  }
}

// The child: the program in a window over the whole screen, its frames drawn, the screen
// grabbed twice. Returns 0 when both pictures were written.
int take_pictures(const std::string& display, const fs::path& out) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SdlPlatform platform;
  if (!platform.ok()) return 2;
  WindowSpec request;
  request.width = kWidth;
  request.height = kHeight;
  if (!platform.open_window(request)) return 3;
  App app(platform);
  app.d3d_app->log_written = true;
  app.d3d_app->system_factory = create_gl_render_system;
  if (!app.scene->startup(platform)) return 4;
  platform.show_window();
  Scene& scene = *app.scene;
  draw_frames(scene, 2);  // the first tick enters the simulation
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 3; ++i) press(VK_F4);
  draw_frames(scene, 2);
  if (!grab_screen(display, pixels)) return 5;
  if (!write_png_file(out / "status_console.png", pixels, kWidth, kHeight)) return 5;
  press(VK_F11);  // the console off
  press(VK_F3);
  press(VK_F4);
  draw_frames(scene, 2);
  if (!grab_screen(display, pixels)) return 6;
  if (!write_png_file(out / "status_line.png", pixels, kWidth, kHeight)) return 6;
  app.scene->shutdown();
  return 0;
}

bool yellow(uint32_t p) {
  int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  return r > 200 && g > 200 && b < 90;
}

// Yellow pixels in [x1, x2) x [y1, y2), y down from the top.
int yellow_in(const Image& image, int x1, int y1, int x2, int y2) {
  const std::vector<uint32_t>& p = image.plane(0, 0);
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += yellow(p[static_cast<size_t>(y) * kWidth + x]);
  return n;
}

TEST(StatusScreenshot, SimRateFourAfterF4ShowsInTheConsoleAndOnTheStatusLine) {
  TempDataFolder data;
  XvfbServer server;
  ASSERT_TRUE(server.start(kWidth, kHeight)) << "Xvfb did not start";
  fs::path out = fs::current_path();
  pid_t child = fork();
  if (child == 0) _exit(take_pictures(server.display(), out));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not draw (see its exit code)";
  Image console, line;
  ASSERT_TRUE(load_image_file(out / "status_console.png", console));
  ASSERT_TRUE(load_image_file(out / "status_line.png", line));
  // Top line: the rate at the left, the indicator in the first slot (W - 1.2 .. W - 0.8).
  for (const Image* picture : {&console, &line}) {
    EXPECT_GT(yellow_in(*picture, 0, 0, 100, 20), 20);
    EXPECT_GT(yellow_in(*picture, 256, 0, 384, 20), 20);
  }
  // The console's newest line at the bottom; no status line under the rate.
  EXPECT_GT(yellow_in(console, 320, 450, 640, 480), 20);
  EXPECT_EQ(yellow_in(console, 0, 20, 160, 40), 0);
  // Console off: the status line under the rate, nothing at the bottom.
  EXPECT_GT(yellow_in(line, 0, 20, 160, 40), 20);
  EXPECT_EQ(yellow_in(line, 0, 400, 640, 480), 0);
}

}  // namespace
