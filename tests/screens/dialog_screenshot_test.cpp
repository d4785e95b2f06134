// What a user sees: the quit question drawn by the program in a real window on a real X server,
// in the lightest and the darkest colour scheme, matches its reference picture.
//
// The drawing runs in a child process (the desktop's GL driver keeps allocations until exit,
// which are not ours to report); it writes what it read back from the window as PNG files, and
// the test compares them with tests/fixtures/gui. QV_BLESS=1 makes the pictures the references.

#include "gui/gui_manager.h"
#include "platform/image.h"
#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/png_file.h"
#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSchemes[] = {0, 6};

fs::path picture_name(const fs::path& folder, int scheme) {
  return folder / ("quit_question_scheme" + std::to_string(scheme) + ".png");
}

constexpr const char* kPointedPicture = "quit_question_pointed.png";

// The start screen's frame, read back before it is presented.
bool read_frame(App& app, Platform& platform, std::vector<uint32_t>& pixels) {
  Event event;
  while (platform.poll_event(event)) {
  }
  RenderDevice& device = *app.d3d_app->device;
  device.begin_scene();
  device.clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  app.d3d_app->set_default_states(true);
  device.end_scene();
  app.gui->render();
  bool read = device.read_back_buffer(pixels.data(), kWidth, kHeight);
  device.present();
  return read;
}

// The child: the program's window, its GUI on the start screen's black, the question in each
// scheme, read back. Returns the exit code: 0 when every picture was written.
int draw_pictures(const std::string& display, const fs::path& out) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SdlPlatform platform;
  if (!platform.ok()) return 2;
  WindowSpec window_spec;
  window_spec.width = kWidth;
  window_spec.height = kHeight;
  if (!platform.open_window(window_spec)) return 3;
  register_screens();
  App app(platform);
  app.d3d_app->system_factory = create_gl_render_system;
  std::snprintf(app.d3d_app->title, sizeof app.d3d_app->title, "%s", "Quorvane");
  if (!app.scene->startup(platform)) return 4;
  platform.show_window();
  app.d3d_app->start_screen = 1;
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int scheme : kSchemes) {
    app.d3d_app->color_scheme = scheme;
    app.gui->open_screen(ScreenId::quit);  // built afresh in this scheme
    if (!read_frame(app, platform, pixels) ||
        !write_png_file(picture_name(out, scheme), pixels, kWidth, kHeight))
      return 5;
  }
  // The lightest scheme again with the mouse over No and the button held on Yes.
  app.d3d_app->color_scheme = 0;
  app.gui->open_screen(ScreenId::quit);
  app.gui->update_tree_matrices();
  app.gui->mouse_move(349, 271, 0);
  app.gui->mouse_down(173, 271, 1);
  if (!read_frame(app, platform, pixels) ||
      !write_png_file(out / kPointedPicture, pixels, kWidth, kHeight))
    return 6;
  app.scene->shutdown();
  return 0;
}

// The share of pixels whose channels all lie within tolerance of the reference.
double matching_share(const Image& actual, const Image& reference, int tolerance) {
  const std::vector<uint32_t>& a = actual.plane(0, 0);
  const std::vector<uint32_t>& b = reference.plane(0, 0);
  if (a.size() != b.size() || a.empty()) return 0.0;
  size_t matching = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bool close = true;
    for (int shift = 0; shift < 24; shift += 8) {
      int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
      close = close && std::abs(d) <= tolerance;
    }
    matching += close;
  }
  return static_cast<double>(matching) / static_cast<double>(a.size());
}

// Each test draws its own pictures, kept beside the build for a look; CTest runs the tests at
// once, and one writing the files while the other reads them made it fail now and then.
fs::path pictures_folder() {
  fs::path folder = fs::current_path() / "dialog_screenshots" /
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(folder);
  return folder;
}

TEST(DialogScreenshot, TheQuitQuestionInSchemesZeroAndSixMatchesItsReference) {
  TempDataFolder data;
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = pictures_folder();
  pid_t child = fork();
  if (child == 0) _exit(draw_pictures(server.display(), out));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not draw (see its exit code)";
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

// A colour (0xRRGGBB) of a picture at a pixel, each channel within 6.
void expect_colour(const Image& picture, int x, int y, uint32_t rgb) {
  uint32_t got = picture.plane(0, 0)[static_cast<size_t>(y) * kWidth + x];
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
    EXPECT_LE(std::abs(d), 6) << std::hex << "at " << std::dec << x << "," << y << ": 0x"
                              << std::hex << (got & 0xFFFFFF) << " for 0x" << rgb;
  }
}

TEST(DialogScreenshot, AButtonLightsWhenHeldAndShowsItsHoverColourUnderTheMouse) {
  TempDataFolder data;
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = pictures_folder();
  pid_t child = fork();
  if (child == 0) _exit(draw_pictures(server.display(), out));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
