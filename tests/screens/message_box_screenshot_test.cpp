// What a user sees of the message box, drawn by the program in a real window on a real X server:
// a question with its picture on an opaque body, a file chooser with a chosen file, and the
// chooser with a preview showing the chosen model's thumbnail.
//
// The pictures are kept beside the build for a look; the test reads them at known places.

#include "gui/gui_manager.h"
#include "platform/image.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "shell/app.h"
#include "support/gui_pictures.h"
#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kQuestion = "message_box_question.png";
constexpr const char* kChooser = "message_box_chooser.png";
constexpr const char* kPreview = "message_box_preview.png";

// The chooser's list with one name chosen, as a click on it would leave it.
void choose(const char* name) {
  Window* box = g_gui->find_dialog(screen_message_box);
  if (!box || box->child_count == 0) return;
  box->children[0]->list_select_text(name);
  box->send(GM_CHILD_SELECT);
}

// Three boxes, each read back. Returns 0 when every picture was written.
int draw_boxes(App& app, Platform& platform, const fs::path& out) {
  app.d3d_app->color_scheme = 0;
  GuiManager& gui = *app.gui;
  gui.message_box(nullptr, "Delete Robot", "Do you really want to delete\nthe robot cart?",
                  MSGBOX_QUESTION, 0, "");
  if (!write_gui_picture(app, platform, out / kQuestion)) return 5;
  gui.message_box(nullptr, "Load Robot", "Choose a robot", MSGBOX_FILE, 0, "robots\\*.cfg");
  choose("cart.cfg");
  if (!write_gui_picture(app, platform, out / kChooser)) return 6;
  gui.message_box(nullptr, "Add Object", "Choose an object", MSGBOX_FILE_PREVIEW, 0, "parts\\*.x");
  choose("box.x");
  if (!write_gui_picture(app, platform, out / kPreview)) return 7;
  return 0;
}

std::string fixture(const char* relative) {
  std::ifstream in(fs::path(QV_FIXTURES) / relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Strong red with weak green and blue: the cube's faces.
bool is_red(uint32_t c) { return channel(c, 16) > 100 && channel(c, 8) < 60 && channel(c, 0) < 60; }

TEST(MessageBoxScreenshot, AQuestionAChooserAndAPreviewShowWhatTheyHold) {
  TempDataFolder data;
  data.write("robots/cart.cfg", "[robot]\n");
  data.write("robots/arm.cfg", "[robot]\n");
  data.write("robots/walker.cfg", "[robot]\n");
  data.write("parts/box.x", fixture("x/cube_face_normals.x"));
  data.write("parts/wheel.x", fixture("x/two_materials.x"));
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = gui_pictures_folder();
  int drawn = draw_gui_pictures(
      server.display(), kWidth, kHeight,
      [&](App& app, Platform& platform) { return draw_boxes(app, platform, out); });
  ASSERT_EQ(drawn, 0) << "the child could not draw (see its exit code)";
  Image question, chooser, preview;
  ASSERT_TRUE(load_image_file(out / kQuestion, question));
  ASSERT_TRUE(load_image_file(out / kChooser, chooser));
  ASSERT_TRUE(load_image_file(out / kPreview, preview));
  // The question's body is opaque: scheme 0's body colour itself, not blended with the black.
  expect_colour(question, 158, 290, 0xC3E1FF);
  // Its picture: the blue disc, and the colour-keyed black corner showing the body through.
  uint32_t disc = picture_pixel(question, 427, 223);
  EXPECT_GT(channel(disc, 0), 150) << std::hex << disc;
  EXPECT_LT(channel(disc, 16), 120) << std::hex << disc;
  expect_colour(question, 417, 198, 0xC3E1FF);
  // The chooser lists the three robots, one a row, and nothing under them.
  EXPECT_GT(count_pixels(chooser, 166, 111, 260, 123, is_dark), 20);
  EXPECT_GT(count_pixels(chooser, 166, 130, 260, 142, is_dark), 20);
  EXPECT_GT(count_pixels(chooser, 166, 150, 260, 162, is_dark), 20);
  EXPECT_EQ(count_pixels(chooser, 166, 170, 260, 182, is_dark), 0);
  // The preview shows the red cube in its picture and nothing red elsewhere.
  EXPECT_GT(count_pixels(preview, 320, 108, 464, 240, is_red), 2000);
  EXPECT_EQ(count_pixels(preview, 153, 60, 300, 420, is_red), 0);
}

}  // namespace
