/*
 * Drives a program's windows through one X connection, from outside the program, as a user would.
 * connect must succeed first, since the other methods all work on display_. viewable_window turns
 * a title into an id, which the rest take back. XTest input carries no window: keys go to whatever
 * has the focus, so focus comes before type.
 */
#include "x_user.h"

#include "support/x_windows.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
Display* as_display(void* display) { return static_cast<Display*>(display); }
}  // namespace

XUser::~XUser() {
  if (display_) XCloseDisplay(as_display(display_));
}

bool XUser::connect(const std::string& display) {
  display_ = XOpenDisplay(display.c_str());
  return display_ != nullptr;
}

void XUser::sync() { XSync(as_display(display_), False); }

XWindowId XUser::viewable_window(const char* title) {
  Display* dpy = as_display(display_);
  Window w = find_window(dpy, DefaultRootWindow(dpy), title);
  return w && ::is_viewable(dpy, w) ? w : 0;
}

bool XUser::is_viewable(XWindowId window) { return ::is_viewable(as_display(display_), window); }

bool XUser::has_icon(XWindowId window) {
  long width = 0, height = 0;
  icon_size(as_display(display_), window, width, height);
  return width > 0 && height > 0;
}

void XUser::focus(XWindowId window) {
  // The server answers BadMatch if the window is not viewable at this moment.
  XSetInputFocus(as_display(display_), window, RevertToParent, CurrentTime);
  sync();
}

// With Shift when the character sits on its key's second level.
void XUser::press(unsigned long keysym) {
  Display* dpy = as_display(display_);
  KeyCode code = XKeysymToKeycode(dpy, keysym);
  // Index 0, 0 is the key's unshifted symbol: 'a' matches it and needs no Shift, while 'A' shares
  // that key, differs and gets one.
  bool shift = XkbKeycodeToKeysym(dpy, code, 0, 0) != keysym;
  KeyCode shift_code = XKeysymToKeycode(dpy, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(dpy, shift_code, True, 0);
  XTestFakeKeyEvent(dpy, code, True, 0);
  XTestFakeKeyEvent(dpy, code, False, 0);
  if (shift) XTestFakeKeyEvent(dpy, shift_code, False, 0);
  XFlush(dpy);
}

void XUser::type(const char* text) {
  // Latin-1 characters are their own keysyms; going through unsigned char stops a negative char
  // from widening into a huge value.
  for (const char* c = text; *c; ++c)
    press(*c == '\n' ? XK_Return : static_cast<unsigned long>(static_cast<unsigned char>(*c)));
}

void XUser::click(XWindowId window, int x, int y) {
  Display* dpy = as_display(display_);
  int root_x = 0, root_y = 0;
  Window child;
  // XTest moves the pointer in root coordinates, so the window's own are translated first.
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(dpy, -1, root_x, root_y, 0);
  XTestFakeButtonEvent(dpy, 1, True, 0);
  XTestFakeButtonEvent(dpy, 1, False, 0);
  XFlush(dpy);
}

void XUser::ask_to_close(XWindowId window) { ::ask_to_close(as_display(display_), window); }
