// Quorvane: robots built from parts and joints, programmed in BASIC, tried out in a 3-D world.

#include "platform/joystick_devices.h"
#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "shell/app.h"

#include <cstdio>


int main() {
  SdlPlatform platform;
  if (!platform.ok()) {
    std::fprintf(stderr, "quorvane: %s\n", platform.error());
    return 1;
  }
  App app(platform);
  app.d3d_app->system_factory = create_gl_render_system;
  app.set_joystick_devices(std::unique_ptr<JoystickDevices>(create_sdl_joystick_devices()));
  return run_program(app);
}
