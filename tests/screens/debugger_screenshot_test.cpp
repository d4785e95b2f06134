// What a user sees of the program debugger, drawn by the program in a real window on a real X
// server: the cart's program listed in its colours, the line that runs highlighted and a
// breakpoint line in bold red, matched against its reference picture and probed at known rows.
//
// As the other screenshot tests, the drawing runs in a child process that writes a PNG file
// beside the build. QV_BLESS=1 makes the picture the reference.

#include "gui/gui_manager.h"
#include "gui/status_overlay.h"
#include "platform/image.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/gui_pictures.h"
#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kPicture = "program_debugger.png";
constexpr int kBreakpointLine = 7;

// The cart selected with the fixture program, stepped to its fourth line, with a breakpoint.
bool prepare_debugger(App& app) {
  Scene& scene = *app.scene;
  if (!scene.populate() || !scene.add_robot("cart.cfg", false)) return false;
  Robot& cart = *scene.robots[0];
  scene.selected_robot = &cart;
  cart.load_program("debugger_program.txt");
  for (int i = 0; i < 3; ++i) cart.program->step(false);
  app.gui->update();                   // a world was built: into the simulation first
  app.gui->close_transient_dialogs();  // the debugger alone
  // Nothing that changes from run to run: a fixed rate, no log lines, no indicators.
  g_scene_proxie->console_visible = 0;
  g_scene_proxie->show_indicators = 0;
  app.gui->open_screen(ScreenId::robot_program);
  app.gui->update();  // the listing fills on the panel's frame
  Window* panel = app.gui->find_dialog(screen_robot_program);
  if (!panel || panel->child_count == 0) return false;
  Window& list = *panel->children[0];
  list.list_select_index(kBreakpointLine);
  panel->pressed_control = 0;
  for (int i = 0; i < panel->control_count; ++i)
    if (panel->controls[i]->type == CTRL_BUTTON && panel->slots[6].control == panel->controls[i])
      panel->pressed_control = i + 1;
  panel->send(GM_CLICK);  // "BreakPoint" on the selected line
  panel->pressed_control = 0;
  cart.listing_changed = 1;
  app.gui->update();
  g_scene_proxie->fps = 60;
  g_scene_proxie->status_text[0] = '\0';
  g_status_line_until = 0;
  return g_breakpoint_count == 1;
}

// The debugger as prepared, read back. Returns 0 when the picture was written.
int draw_debugger(App& app, Platform& platform, const fs::path& out) {
  app.d3d_app->color_scheme = 0;
  if (!prepare_debugger(app)) return 5;
  return write_gui_picture(app, platform, out / kPicture) ? 0 : 6;
}

bool is_yellow(uint32_t c) {
  return channel(c, 16) > 230 && channel(c, 8) > 230 && channel(c, 0) > 100 && channel(c, 0) < 160;
}
bool is_blue(uint32_t c) { return channel(c, 0) > 150 && channel(c, 16) < 90; }
bool is_red(uint32_t c) {
  return channel(c, 16) > 150 && channel(c, 8) < 100 && channel(c, 0) < 100;
}

TEST(DebuggerScreenshot, TheListingInColourWithTheRunningLineAndABreakpointMatchesItsReference) {
  TempDataFolder data;
  for (const char* folder : {"parts", "components", "robots", "programs", "graphics"})
    fs::copy(fs::path(QV_DATA) / folder, data.path() / folder, fs::copy_options::recursive);
  fs::copy_file(fs::path(QV_FIXTURES) / "gui" / "debugger_program.txt",
                data.path() / "programs" / "debugger_program.txt");
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = gui_pictures_folder();
  int drawn = draw_gui_pictures(
      server.display(), kWidth, kHeight,
      [&](App& app, Platform& platform) { return draw_debugger(app, platform, out); });
  ASSERT_EQ(drawn, 0) << "the child could not draw (see its exit code)";
  fs::path reference_path = fs::path(QV_FIXTURES) / "gui" / kPicture;
  if (std::getenv("QV_BLESS"))
    fs::copy_file(out / kPicture, reference_path, fs::copy_options::overwrite_existing);
  Image actual, reference;
  ASSERT_TRUE(load_image_file(out / kPicture, actual));
  ASSERT_TRUE(load_image_file(reference_path, reference));
  // Glyph edges may differ by a shade between FreeType builds; the frame, the colours and the
  // texts' places may not.
  EXPECT_GT(matching_share(actual, reference, 24), 0.995) << "compare " << out / kPicture;
  // The running line (3, at the list's top once scrolled there) on its yellow and no other.
  EXPECT_GT(count_pixels(actual, 115, 40, 218, 55, is_yellow), 800);
  EXPECT_EQ(count_pixels(actual, 115, 59, 218, 133, is_yellow), 0);
  // The colours of the listing: the keyword "if" in blue, the robot's variable "left" in red.
  EXPECT_GT(count_pixels(actual, 115, 59, 135, 74, is_blue), 10);
  EXPECT_GT(count_pixels(actual, 115, 78, 218, 94, is_red), 20);
}

}  // namespace
