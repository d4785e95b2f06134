#include "support/offscreen_gl.h"

#include "platform/sdl_platform.h"

#include <cstdlib>

SdlPlatform* shared_offscreen_platform() {
  static SdlPlatform* platform = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Frames this small need no thread pool; the suite runs beside other tests.
    setenv("LP_NUM_THREADS", "1", 0);
    return new SdlPlatform;
  }();
  return platform;
}
