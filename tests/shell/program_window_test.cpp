// The real program on a real X server: it shows its window and ends with exit code 0 when the
// window system asks the window to close, leaving Logfile.txt behind.

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest's own names would collide with.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Starts Xvfb on a free display; returns its pid and the display name.
pid_t start_xvfb(std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buf[32] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  if (n <= 0) return -1;
  display = ":" + std::string(buf, static_cast<size_t>(n));
  while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
  return pid;
}

Window find_window(Display* dpy, Window root, const char* title) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
    if (!found) found = find_window(dpy, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

bool is_viewable(Display* dpy, Window w) {
  XWindowAttributes attrs;
  return XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable;
}

void ask_to_close(Display* dpy, Window w) {
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &ev);
  XFlush(dpy);
}

TEST(ProgramWindow, ShowsItsWindowAndExitsZeroWhenClosed) {
  TempDataFolder data;
  std::string display;
  pid_t xvfb = start_xvfb(display);
  ASSERT_GT(xvfb, 0) << "Xvfb did not start";

  pid_t program = fork();
  if (program == 0) {
    if (chdir(data.path().c_str()) != 0) _exit(126);
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    // The desktop libraries (D-Bus, the GL driver) keep allocations until exit; under the
    // sanitizer build that is not ours to report. Our own code's leaks are found by unit tests.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(QV_BINARY, QV_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }

  Display* dpy = nullptr;
  Window window = 0;
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline && !(window && is_viewable(dpy, window))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!dpy) dpy = XOpenDisplay(display.c_str());
    if (dpy && !window) window = find_window(dpy, DefaultRootWindow(dpy), "Quorvane");
  }
  ASSERT_NE(dpy, nullptr);
  EXPECT_NE(window, 0u) << "no window named Quorvane appeared";
  EXPECT_TRUE(window && is_viewable(dpy, window));

  if (window) ask_to_close(dpy, window);
  int status = -1;
  bool ended = false;
  deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    if (waitpid(program, &status, WNOHANG) == program) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
  }
  XCloseDisplay(dpy);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);

  ASSERT_TRUE(ended) << "the program did not end after the window was closed";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(data.exists("Logfile.txt"));
}

}  // namespace
