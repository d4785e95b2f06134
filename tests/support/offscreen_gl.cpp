#include "support/offscreen_gl.h"

#include "platform/sdl_platform.h"

#include <cstdlib>

SdlPlatform* shared_offscreen_platform() {
  static SdlPlatform* platform = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Frames this small need no thread pool; the suite runs beside other tests. No driver
    // thread may be left at exit either (the rasteriser's or the shader cache's): the leak
    // checker's tracer can crash stopping threads that the driver is tearing down.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return new SdlPlatform;
  }();
  return platform;
}

bool offscreen_window(int width, int height) {
  SdlPlatform* platform = shared_offscreen_platform();
  if (!platform->ok()) return false;
  if (platform->has_window()) {
    platform->place_window(0, 0, width, height);
    return true;
  }
  WindowSpec window_spec;
  window_spec.width = width;
  window_spec.height = height;
  return platform->open_window(window_spec);
}
