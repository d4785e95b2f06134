// What a user sees of the settings dialogs, drawn by the program in a real window on a real X
// server: each of the five with its tabs, the graphic options with a sky-box preview, and the
// same dialog again after the colour scheme changed. The pictures are kept beside the build for
// a look; the test reads them at known places.

#include "audio/joystick.h"
#include "gui/gui_manager.h"
#include "platform/image.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/gui_pictures.h"
#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Shot {
  int command;
  const char* file;
};

constexpr Shot kShots[] = {
    {GUI_CMD_OPEN_VIDEO, "video.png"},
    {GUI_CMD_OPEN_SOUND, "sound.png"},
    {GUI_CMD_OPEN_JOYSTICK, "joystick.png"},
    {GUI_CMD_OPEN_JOYSTICK_BUTTONS, "joystick_buttons.png"},
    {GUI_CMD_OPEN_GRAPHIC_OPTIONS, "graphic_options.png"},
};
constexpr const char* kRebuilt = "graphic_options_scheme6.png";
constexpr const char* kLiveBars = "joystick_live.png";

// A sky box's front face: a blue gradient, so that the preview shows.
void write_sky_face(const fs::path& folder) {
  std::vector<uint32_t> argb(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      argb[y * 64 + x] = 0xFF000000u | (y * 3) << 16 | (y * 3) << 8 | 255;
  fs::create_directories(folder);
  save_jpeg_file(folder / "posz.jpg", argb.data(), 64, 64, 90);
}

void open_alone(App& app, int command) {
  app.gui->close_transient_dialogs();
  app.painter->pending_command = command;
  app.gui->update();
}

int draw_settings(App& app, Platform& platform, const fs::path& out) {
  app.d3d_app->start_screen = 0;
  app.gui->frame_type = FRAME_MENU_BAR;
  app.gui->on_resize();
  std::snprintf(app.scene_proxie->skybox, sizeof app.scene_proxie->skybox, "%s", "clearsky");
  for (const Shot& shot : kShots) {
    open_alone(app, shot.command);
    if (!write_gui_picture(app, platform, out / shot.file)) return 5;
  }
  // Dark Grey chosen and changed: the GUI is built again and the dialog comes back.
  Window* options = app.gui->find_dialog(screen_graphic_options);
  if (!options) return 6;
  app.d3d_app->color_scheme = 6;
  app.painter->pending_command = GUI_CMD_REBUILD_GUI;
  app.gui->update();
  return write_gui_picture(app, platform, out / kRebuilt) ? 0 : 7;
}

// GUI units to pixels of the 1024 x 768 view (1.6 units to each edge).
int px(float x) { return static_cast<int>((x / 1.6f + 1.0f) * 512.0f); }
int py(float y) { return static_cast<int>((1.0f - y / 1.6f) * 384.0f); }

// The pictures a drawing makes in the program's window on a fresh X server, in the test's own
// folder; the child's exit code.
int draw_on_x(const fs::path& out, int (*draw)(App&, Platform&, const fs::path&)) {
  XvfbServer server;
  if (!server.start()) return -2;
  return draw_gui_pictures(server.display(), kWidth, kHeight,
                           [&](App& app, Platform& platform) { return draw(app, platform, out); });
}

TEST(SettingsScreenshot, EachSettingsDialogShowsItsControlsAndTabs) {
  TempDataFolder data;
  write_sky_face(data.path() / "graphics" / "clearsky");
  fs::path out = gui_pictures_folder();
  ASSERT_EQ(draw_on_x(out, draw_settings), 0) << "Xvfb (-2) or the child could not draw";
  auto not_black = [](uint32_t c) { return c != 0; };
  for (const Shot& shot : kShots) {
    SCOPED_TRACE(shot.file);
    Image picture;
    ASSERT_TRUE(load_image_file(out / shot.file, picture));
    // The title's text in its bar, and the first tab hanging below the frame.
    EXPECT_GT(count_pixels(picture, px(-0.6f), py(1.07f), px(0.6f), py(0.99f), is_dark), 50);
    float tab_y = shot.command == GUI_CMD_OPEN_JOYSTICK ? -1.25f : -1.05f;
    float tab_x = shot.command == GUI_CMD_OPEN_GRAPHIC_OPTIONS ? -0.8f : -0.6f;
    EXPECT_GT(count_pixels(picture, px(tab_x), py(tab_y + 0.02f), px(tab_x + 0.05f),
                           py(tab_y - 0.02f), not_black),
              20);
  }
  // The sky-box preview shows the blue face; the scheme change keeps the dialog, in new colours.
  Image options, rebuilt;
  ASSERT_TRUE(load_image_file(out / "graphic_options.png", options));
  ASSERT_TRUE(load_image_file(out / kRebuilt, rebuilt));
  uint32_t sky = picture_pixel(options, px(-0.7f), py(-0.2f));
  EXPECT_GT(channel(sky, 0), channel(sky, 16) + 40) << std::hex << sky;
  EXPECT_GT(count_pixels(rebuilt, px(-0.6f), py(1.07f), px(0.6f), py(0.99f), not_black), 1000);
  EXPECT_NE(picture_pixel(options, px(0.95f), py(-0.9f)),
            picture_pixel(rebuilt, px(0.95f), py(-0.9f)));
}

// A virtual controller with its X pushed right and its Y half down: the axes dialog shows it
// and draws the two active axes' bars.
int draw_live_bars(App& app, Platform& platform, const fs::path& out) {
  app.d3d_app->start_screen = 0;
  app.gui->frame_type = FRAME_MENU_BAR;
  app.gui->on_resize();
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  app.set_joystick_devices(std::unique_ptr<JoystickDevices>(create_sdl_joystick_devices()));
  if (SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 7, 16, 1) < 0) return 8;
  if (app.joystick->init(false) != RESULT_OK) return 9;
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(0));
  SDL_JoystickSetVirtualAxis(stick, 0, 32767);
  SDL_JoystickSetVirtualAxis(stick, 1, 16384);
  float pitch = 0, yaw = 0;
  for (int i = 0; i < 30; ++i) app.joystick->poll(pitch, yaw);
  open_alone(app, GUI_CMD_OPEN_JOYSTICK);
  bool written = write_gui_picture(app, platform, out / kLiveBars);
  app.joystick->release();
  SDL_JoystickDetachVirtual(0);
  return written ? 0 : 5;
}

TEST(SettingsScreenshot, TheAxesDialogShowsAVirtualControllerAndItsLiveBars) {
  TempDataFolder data;
  fs::path out = gui_pictures_folder();
  ASSERT_EQ(draw_on_x(out, draw_live_bars), 0) << "Xvfb (-2) or the child could not draw";
  Image picture;
  ASSERT_TRUE(load_image_file(out / kLiveBars, picture));
  auto red = [](uint32_t c) {
    return channel(c, 16) > 150 && channel(c, 8) < 80 && channel(c, 0) < 80;
  };
  // Axis_0 full right: red to the bar's end; Axis_1 (Y, turned round) about half left of the
  // middle: red only near its start.
  EXPECT_GT(count_pixels(picture, px(0.6f), py(1.12f), px(0.68f), py(1.08f), red), 20);
  EXPECT_GT(count_pixels(picture, px(0.31f), py(1.02f), px(0.36f), py(0.98f), red), 20);
  EXPECT_EQ(count_pixels(picture, px(0.45f), py(1.02f), px(0.68f), py(0.98f), red), 0);
  // The device list names the controller.
  EXPECT_GT(count_pixels(picture, px(-0.24f), py(1.04f), px(0.2f), py(0.97f), is_dark), 30);
}

}  // namespace
