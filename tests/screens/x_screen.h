#pragma once
// The X server's screen as a user sees it, for files that include the GUI's headers (Xlib's
// Window would clash with the GUI's, so Xlib stays in x_screen.cpp).

#include <cstdint>
#include <string>
#include <vector>

// The top-left width x height of the display's screen as ARGB rows; false when it cannot be read.
bool grab_x_screen(const std::string& display, int width, int height, std::vector<uint32_t>& argb);
