// What a user sees: the quit question drawn by the program in a real window on a real X server,
// in the lightest and the darkest colour scheme, matches its reference picture.
//
// The pictures are drawn by the program's window in a child process (support/gui_pictures.h);
// the test compares them with tests/fixtures/gui. QV_BLESS=1 makes the pictures the references.

#include "gui/gui_manager.h"
#include "platform/image.h"
#include "render/d3d_app.h"
#include "screens/screens.h"
#include "shell/app.h"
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
constexpr int kSchemes[] = {0, 6};

fs::path picture_name(const fs::path& folder, int scheme) {
  return folder / ("quit_question_scheme" + std::to_string(scheme) + ".png");
}

constexpr const char* kPointedPicture = "quit_question_pointed.png";

// The question in each scheme, then with the mouse on it. Returns 0 when every picture was
// written.
int draw_questions(App& app, Platform& platform, const fs::path& out) {
  for (int scheme : kSchemes) {
    app.d3d_app->color_scheme = scheme;
    app.gui->open_screen(ScreenId::quit);  // built afresh in this scheme
    if (!write_gui_picture(app, platform, picture_name(out, scheme))) return 5;
  }
  // The lightest scheme again with the mouse over No and the button held on Yes.
  app.d3d_app->color_scheme = 0;
  app.gui->open_screen(ScreenId::quit);
  app.gui->update_tree_matrices();
  app.gui->mouse_move(349, 271, 0);
  app.gui->mouse_down(173, 271, 1);
  return write_gui_picture(app, platform, out / kPointedPicture) ? 0 : 6;
}

// The pictures drawn in the program's window; the child's exit code.
int draw_pictures(const std::string& display, const fs::path& out) {
  return draw_gui_pictures(display, kWidth, kHeight, [&](App& app, Platform& platform) {
    return draw_questions(app, platform, out);
  });
}

TEST(DialogScreenshot, TheQuitQuestionInSchemesZeroAndSixMatchesItsReference) {
  TempDataFolder data;
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = gui_pictures_folder();
  ASSERT_EQ(draw_pictures(server.display(), out), 0)
      << "the child could not draw (see its exit code)";
  fs::path references = fs::path(QV_FIXTURES) / "gui";
  bool bless = std::getenv("QV_BLESS") != nullptr;
  for (int scheme : kSchemes) {
    SCOPED_TRACE(scheme);
    fs::path actual_path = picture_name(out, scheme);
    if (bless)
      fs::copy_file(actual_path, picture_name(references, scheme),
                    fs::copy_options::overwrite_existing);
    Image actual, reference;
    ASSERT_TRUE(load_image_file(actual_path, actual));
    ASSERT_TRUE(load_image_file(picture_name(references, scheme), reference));
    // Glyph edges may differ by a shade between FreeType builds; the frame, the colours and the
    // texts' places may not.
    EXPECT_GT(matching_share(actual, reference, 24), 0.995) << "compare " << actual_path;
  }
}

TEST(DialogScreenshot, AButtonLightsWhenHeldAndShowsItsHoverColourUnderTheMouse) {
  TempDataFolder data;
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = gui_pictures_folder();
  ASSERT_EQ(draw_pictures(server.display(), out), 0);
  Image picture;
  ASSERT_TRUE(load_image_file(out / kPointedPicture, picture));
  // Scheme 0's buttons (alpha 225) over its body (195, 225, 255 at 225 over black): the held Yes
  // in the active fill (white), the hovered No in the hover fill (101, 98, 93), and the plain
  // fill (229, 226, 221) where the first picture has No.
  expect_colour(picture, 173, 271, 0xF5F9FC);
  expect_colour(picture, 349, 271, 0x6D6E6D);
  Image plain;
  ASSERT_TRUE(load_image_file(picture_name(out, 0), plain));
  expect_colour(plain, 349, 271, 0xDEDEDD);
}

}  // namespace
