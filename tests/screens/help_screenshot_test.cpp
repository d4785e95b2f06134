// What a user sees of the help screens, drawn by the program in a real window on a real X
// server: the key reference, and the Program Index describing a token of the selected robot's
// line with the keyword's help. The pictures are kept beside the build for a look; the test
// reads them at known places.

#include "gui/gui_manager.h"
#include "platform/image.h"
#include "platform/virtual_keys.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/gui_pictures.h"
#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr const char* kKeys = "help_keys.png";
constexpr const char* kIndex = "help_program_index.png";

// K, then F1 twice over the selected robot's line "speed = 2 * 3": the second describes "=".
int draw_help(App& app, Platform& platform, const fs::path& out) {
  app.d3d_app->start_screen = 0;
  app.gui->frame_type = FRAME_MENU_BAR;
  app.gui->on_resize();
  app.scene->on_key_down('K', false);
  if (!write_gui_picture(app, platform, out / kKeys)) return 5;
  Robot robot;  // with its program
  if (!robot.program) return 7;
  const char* line = "speed = 2 * 3\r\n";
  robot.program->set_source(line, static_cast<int>(std::strlen(line)));
  robot.program->compile();
  app.scene->selected_robot = &robot;
  app.scene->on_key_down(VK_F1, false);
  app.scene->on_key_down(VK_F1, false);
  bool written = write_gui_picture(app, platform, out / kIndex);
  app.scene->selected_robot = nullptr;
  return written ? 0 : 6;
}

TEST(HelpScreenshot, TheKeyReferenceAndTheProgramIndexShowTheirTexts) {
  TempDataFolder data;
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = gui_pictures_folder();
  int drawn = draw_gui_pictures(
      server.display(), kWidth, kHeight,
      [&](App& app, Platform& platform) { return draw_help(app, platform, out); });
  ASSERT_EQ(drawn, 0) << "the child could not draw (see its exit code)";
  Image keys, index;
  ASSERT_TRUE(load_image_file(out / kKeys, keys));
  ASSERT_TRUE(load_image_file(out / kIndex, index));
  // GUI units to pixels of the 1024 x 768 view (1.6 units to each edge).
  auto px = [](float x) { return static_cast<int>((x / 1.6f + 1.0f) * 512.0f); };
  auto py = [](float y) { return static_cast<int>((1.0f - y / 1.6f) * 384.0f); };
  auto not_black = [](uint32_t c) { return c != 0; };
  // The key reference's first line in the text view, and the four tabs under the screen.
  EXPECT_GT(count_pixels(keys, px(-0.62f), py(0.93f), px(-0.2f), py(0.86f), is_dark), 100);
  for (float x1 : {-0.65f, -0.3f, 0.05f, 0.4f}) {
    SCOPED_TRACE(x1);
    int x = px(x1 + 0.1f), y1 = py(-1.01f), y2 = py(-1.09f);
    EXPECT_GT(count_pixels(keys, x, y1, x + 20, y2, not_black), 20 * (y2 - y1) / 2);
  }
  // The index: keywords down the list, the token's description with the help of "=" at the top
  // of the description, and nothing further down.
  EXPECT_GT(count_pixels(index, px(-0.73f), py(0.83f), px(-0.5f), py(-0.9f), is_dark), 2000);
  EXPECT_GT(count_pixels(index, px(-0.4f), py(0.83f), px(0.7f), py(0.45f), is_dark), 500);
  EXPECT_EQ(count_pixels(index, px(-0.4f), py(0.3f), px(0.6f), py(-0.85f), is_dark), 0);
}

}  // namespace
