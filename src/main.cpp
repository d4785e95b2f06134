// Quorvane: robots built from parts and joints, programmed in BASIC, tried out in a 3-D world.

#include "platform/editor_host.h"
#include "platform/joystick_devices.h"
#include "platform/paths.h"
#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "screens/screens.h"
#include "shell/app.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main() {
  // Started anywhere else the program would show an empty world and leave its settings, its
  // log and a situations folder there; it checks before it writes anything.
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec || !is_data_folder(here)) {
    std::fprintf(stderr,
                 "quorvane: %s is not a data folder (it has no parts, robots and situations "
                 "folders); start the program in its data folder\n",
                 here.c_str());
    return 1;
  }
  SdlPlatform platform;
  if (!platform.ok()) {
    std::fprintf(stderr, "quorvane: %s\n", platform.error());
    return 1;
  }
  register_screens();
  App app(platform);
  app.d3d_app->system_factory = create_gl_render_system;
  app.set_joystick_devices(std::unique_ptr<JoystickDevices>(create_sdl_joystick_devices()));
  app.set_editor_host(std::unique_ptr<EditorHost>(create_gtk_editor_host()));
  return run_program(app);
}
