// Quorvane: robots built from parts and joints, programmed in BASIC, tried out in a 3-D world.

#include "platform/joystick_devices.h"
#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "shell/app.h"

#include <cstdio>

static RenderDevice* make_gl_device(Platform& platform, char* error, int error_size) {
  return create_gl_render_device(platform.native_window(), error, error_size);
}

int main() {
  SdlPlatform platform;
  if (!platform.ok()) {
    std::fprintf(stderr, "quorvane: %s\n", platform.error());
    return 1;
  }
  App app(platform);
  app.d3d_app->device_factory = make_gl_device;
  app.set_joystick_devices(std::unique_ptr<JoystickDevices>(create_sdl_joystick_devices()));
  return run_program(app);
}
