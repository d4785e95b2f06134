// The full-screen modes of the first display, from SDL's mode list.

#include "platform/render_device.h"

#include <SDL.h>

namespace {

// The two formats the modes are listed in: 16 bits per pixel or more.
PixelFormat listed_format(const SDL_DisplayMode& mode) {
  return SDL_BITSPERPIXEL(mode.format) <= 16 ? FMT_R5G6B5 : FMT_X8R8G8B8;
}

}  // namespace

int display_modes(PixelFormat format, DisplayMode* out, int capacity) {
  if (!out || capacity <= 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  int available = SDL_GetNumDisplayModes(0);
  int count = 0;
  for (int i = 0; i < available && count < capacity; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0 || listed_format(mode) != format) continue;
    out[count++] = {mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : 60, format};
  }
  return count;
}
