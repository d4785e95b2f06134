// The real program on a real X server: it shows its window on the start screen, draws the world
// that Start opens straight into it the right way up (sky above, ground below), and ends with
// exit code 0 when the window system asks the window to close, leaving Logfile.txt behind.

#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest's own names would collide with.
#include "support/x_windows.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Windows can go away between two requests (the splash closes): the test asks again instead of
// ending on Xlib's default error handler.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// How much bluer than red the band of rows [from, to) of the window looks, on average.
double blueness(Display* dpy, Window w, double from, double to) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.width <= 0 || attrs.height <= 0) return 0;
  int y0 = static_cast<int>(from * attrs.height), y1 = static_cast<int>(to * attrs.height);
  XImage* image = XGetImage(dpy, w, 0, y0, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (!image) return 0;
  double sum = 0;
  for (int y = 0; y < y1 - y0; ++y)
    for (int x = 0; x < attrs.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      sum += static_cast<double>(p & 255) - static_cast<double>((p >> 16) & 255);
    }
  XDestroyImage(image);
  return sum / (static_cast<double>(attrs.width) * (y1 - y0));
}

// A click on the start screen's Start button, in the middle of where the screen puts it.
void press_start(Display* dpy, Window w) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, w, &attrs)) return;
  double half_w = attrs.width / 640.0, half_h = attrs.height / 480.0;
  double s = half_w < half_h ? half_w : half_h;
  int x = static_cast<int>((-0.8 * s / half_w + 1.0) * 0.5 * attrs.width);
  int y = static_cast<int>((1.0 - 0.59) * 0.5 * attrs.height);
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(dpy, -1, root_x, root_y, 0);
  XSync(dpy, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  XTestFakeButtonEvent(dpy, 1, True, 0);
  XTestFakeButtonEvent(dpy, 1, False, 0);
  XSync(dpy, False);
}

TEST(ProgramWindow, ShowsItsWindowWithItsIconAndItsWorldAndExitsZeroWhenClosed) {
  TempDataFolder data;
  for (const char* folder : {"parts", "robots", "situations"})
    std::filesystem::create_directories(data.path() / folder);
  XvfbServer server;
  Child program;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  const std::string& display = server.display();
  XSetErrorHandler(ignore_x_error);

  program.pid = fork();
  if (program.pid == 0) {
    if (chdir(data.path().c_str()) != 0) _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    // The desktop libraries (D-Bus, the GL driver) keep allocations until exit; under the
    // sanitizer build that is not ours to report. Our own code's leaks are found by unit tests.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(QV_BINARY, QV_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }

  // Windows come and go while the program starts; Xlib's default handler would end this test
  // (and leave the program and the server running) on the first BadWindow.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* dpy = nullptr;
  Window window = 0;
  auto deadline = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < deadline && !(window && is_viewable(dpy, window))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!dpy) dpy = XOpenDisplay(display.c_str());
    if (dpy && !window) window = find_window(dpy, DefaultRootWindow(dpy), "Quorvane");
  }
  ASSERT_NE(dpy, nullptr);
  EXPECT_NE(window, 0u) << "no window named Quorvane appeared";
  EXPECT_TRUE(window && is_viewable(dpy, window));
  if (window) {
    long icon_width = 0, icon_height = 0;
    icon_size(dpy, window, icon_width, icon_height);
    EXPECT_EQ(icon_width, 48) << "the window shows the program's icon";
    EXPECT_EQ(icon_height, 48);
    // It opens on the start screen; Start with no autosaved scene gives a fresh world, whose
    // free camera looks level: the blue dome above, the plain ground below.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    press_start(dpy, window);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double sky = blueness(dpy, window, 0.05, 0.2), ground = blueness(dpy, window, 0.8, 0.95);
    EXPECT_GT(sky, ground + 30) << "sky " << sky << ", ground " << ground;
  }

  if (window) ask_to_close(dpy, window);
  int status = -1;
  bool ended = false;
  deadline = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < deadline) {
    if (waitpid(program.pid, &status, WNOHANG) == program.pid) {
      ended = true;
      program.pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(dpy);
  program.stop(SIGKILL);
  server.stop();

  ASSERT_TRUE(ended) << "the program did not end after the window was closed";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(data.exists("Logfile.txt"));
  EXPECT_NE(data.read("Logfile.txt").find("go straight into the window"), std::string::npos)
      << "a double-buffered window of the right depth is drawn into directly";
}

// Runs the program in folder with no display named; gives its exit status (-1 when it had to
// be stopped) and what it printed on standard error.
int run_without_display(const std::filesystem::path& folder, std::string& err) {
  int fds[2];
  if (pipe(fds) != 0) return -2;
  Child program;
  program.pid = fork();
  if (program.pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(QV_BINARY, QV_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  int status = -1;
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline && waitpid(program.pid, &status, WNOHANG) != program.pid)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  bool ended = Clock::now() < deadline;
  if (ended) program.pid = -1;
  char buf[4096];
  ssize_t n;
  while (ended && (n = read(fds[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Started where nobody would see it, or outside a data folder, the program says why and ends
// with a non-zero code, and leaves no file behind.
TEST(ProgramWindow, RefusesToStartWithoutADisplayOrADataFolder) {
  struct Case {
    const char* what;
    bool data_folder;
    const char* message;
  } cases[] = {
      {"no display", true, "quorvane: No display\n"},
      {"a folder that holds no data", false, "is not a data folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder data;
    if (c.data_folder)
      for (const char* folder : {"parts", "robots", "situations"})
        std::filesystem::create_directories(data.path() / folder);
    std::string err;
    EXPECT_EQ(run_without_display(data.path(), err), 1) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
      entries += !entry.is_directory();
    EXPECT_EQ(entries, 0);
  }
}

}  // namespace
