#pragma once
// What a test does with the windows on its X server, as a window manager would. Header only:
// just the programs that link Xlib include it, after gtest (Xlib's macros None and Bool would
// collide with gtest's names). Xlib's Window is not the GUI's: files that include the program's
// headers reach X through tests/shell/x_user.h instead.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

// The first window below root (depth first) whose name is title; 0 when there is none.
inline Window find_window(Display* dpy, Window root, const char* title) {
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

inline bool is_viewable(Display* dpy, Window w) {
  XWindowAttributes attrs;
  return XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable;
}

// Width and height of the window's icon as the window system has it; 0, 0 without one.
inline void icon_size(Display* dpy, Window w, long& width, long& height) {
  width = height = 0;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Atom icon = XInternAtom(dpy, "_NET_WM_ICON", False);
  if (XGetWindowProperty(dpy, w, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 2 && format == 32) {
    width = reinterpret_cast<long*>(data)[0];
    height = reinterpret_cast<long*>(data)[1];
  }
  if (data) XFree(data);
}

// What a window manager sends when the user clicks a window's close button.
inline void ask_to_close(Display* dpy, Window w) {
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
