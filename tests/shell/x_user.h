#pragma once
// A user at an X server, for tests that also include the program's headers (whose GUI Window
// is not Xlib's): finds windows by title, types and clicks through XTest, closes windows as a
// window manager does. Windows are X ids.

#include <string>

using XWindowId = unsigned long;

class XUser {
 public:
  XUser() = default;
  ~XUser();
  XUser(const XUser&) = delete;
  XUser& operator=(const XUser&) = delete;

  bool connect(const std::string& display);
  // Waits for the server to have handled every request so far.
  void sync();
  // The window named title when it is on the screen; 0 otherwise.
  XWindowId viewable_window(const char* title);
  bool is_viewable(XWindowId window);
  bool has_icon(XWindowId window);
  void focus(XWindowId window);
  // Types ASCII text; '\n' is the Return key.
  void type(const char* text);
  // A left click at (x, y) inside the window.
  void click(XWindowId window, int x, int y);
  void ask_to_close(XWindowId window);

 private:
  void press(unsigned long keysym);
  void* display_ = nullptr;
};
