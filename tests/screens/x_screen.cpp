/*
 * Copies the top-left part of an X display's root window into opaque ARGB pixels, over a
 * connection opened and closed within the call.
 */
#include "screens/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool grab_x_screen(const std::string& display, int width, int height, std::vector<uint32_t>& argb) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image) {
    argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        argb[static_cast<size_t>(y) * width + x] =
            0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu);
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  // The image is already freed here; its pointer is only compared with null.
  return image != nullptr;
}
