// What a user sees of the message box, drawn by the program in a real window on a real X server:
// a question with its picture on an opaque body, a file chooser with a chosen file, and the
// chooser with a preview showing the chosen model's thumbnail.
//
// As the quit question's screenshot test, the drawing runs in a child process and writes PNG
// files beside the build, which the test then reads at known places.

#include "gui/gui_manager.h"
#include "platform/image.h"
#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/png_file.h"
#include "support/temp_data_folder.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kQuestion = "message_box_question.png";
constexpr const char* kChooser = "message_box_chooser.png";
constexpr const char* kPreview = "message_box_preview.png";

// The start screen's black with the GUI over it, read back before it is presented.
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

bool shoot(App& app, Platform& platform, const fs::path& file) {
  std::vector<uint32_t> pixels(kWidth * kHeight);
  return read_frame(app, platform, pixels) && write_png_file(file, pixels, kWidth, kHeight);
}

// The chooser's list with one name chosen, as a click on it would leave it.
void choose(const char* name) {
  Window* box = g_gui->find_dialog(screen_message_box);
  if (!box || box->child_count == 0) return;
  box->children[0]->list_select_text(name);
  box->send(GM_CHILD_SELECT);
}

// The child: the program's window and three boxes, each read back. Returns the exit code: 0 when
// every picture was written.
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
  app.d3d_app->color_scheme = 0;
  GuiManager& gui = *app.gui;
  gui.message_box(nullptr, "Delete Robot", "Do you really want to delete\nthe robot cart?",
                  MSGBOX_QUESTION, 0, "");
  if (!shoot(app, platform, out / kQuestion)) return 5;
  gui.message_box(nullptr, "Load Robot", "Choose a robot", MSGBOX_FILE, 0, "robots\\*.cfg");
  choose("cart.cfg");
  if (!shoot(app, platform, out / kChooser)) return 6;
  gui.message_box(nullptr, "Add Object", "Choose an object", MSGBOX_FILE_PREVIEW, 0, "parts\\*.x");
  choose("box.x");
  if (!shoot(app, platform, out / kPreview)) return 7;
  app.scene->shutdown();
  return 0;
}

std::string fixture(const char* relative) {
  std::ifstream in(fs::path(QV_FIXTURES) / relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

uint32_t pixel(const Image& picture, int x, int y) {
  return picture.plane(0, 0)[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFF;
}

int channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// A colour (0xRRGGBB) at a pixel, each channel within 6.
void expect_colour(const Image& picture, int x, int y, uint32_t rgb) {
  uint32_t got = pixel(picture, x, y);
  for (int shift = 0; shift < 24; shift += 8)
    EXPECT_LE(std::abs(channel(got, shift) - channel(rgb, shift)), 6)
        << std::hex << "at " << std::dec << x << "," << y << ": 0x" << std::hex << got << " for 0x"
        << rgb;
}

// Pixels in the rectangle whose red channel is strong and green and blue weak.
int red_pixels(const Image& picture, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      uint32_t c = pixel(picture, x, y);
      n += channel(c, 16) > 100 && channel(c, 8) < 60 && channel(c, 0) < 60;
    }
  return n;
}

// Pixels in the rectangle darker than mid grey (the list's text).
int dark_pixels(const Image& picture, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      uint32_t c = pixel(picture, x, y);
      n += channel(c, 16) + channel(c, 8) + channel(c, 0) < 300;
    }
  return n;
}

fs::path pictures_folder() {
  fs::path folder = fs::current_path() / "message_box_screenshots";
  fs::create_directories(folder);
  return folder;
}

TEST(MessageBoxScreenshot, AQuestionAChooserAndAPreviewShowWhatTheyHold) {
  TempDataFolder data;
  data.write("robots/cart.cfg", "[robot]\n");
  data.write("robots/arm.cfg", "[robot]\n");
  data.write("robots/walker.cfg", "[robot]\n");
  data.write("parts/box.x", fixture("x/cube_face_normals.x"));
  data.write("parts/wheel.x", fixture("x/two_materials.x"));
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  fs::path out = pictures_folder();
  pid_t child = fork();
  if (child == 0) _exit(draw_pictures(server.display(), out));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not draw (see its exit code)";
  Image question, chooser, preview;
  ASSERT_TRUE(load_image_file(out / kQuestion, question));
  ASSERT_TRUE(load_image_file(out / kChooser, chooser));
  ASSERT_TRUE(load_image_file(out / kPreview, preview));
  // The question's body is opaque: scheme 0's body colour itself, not blended with the black.
  expect_colour(question, 158, 290, 0xC3E1FF);
  // Its picture: the blue disc, and the colour-keyed black corner showing the body through.
  uint32_t disc = pixel(question, 427, 223);
  EXPECT_GT(channel(disc, 0), 150) << std::hex << disc;
  EXPECT_LT(channel(disc, 16), 120) << std::hex << disc;
  expect_colour(question, 417, 198, 0xC3E1FF);
  // The chooser lists the three robots, one a row, and nothing under them.
  EXPECT_GT(dark_pixels(chooser, 166, 111, 260, 123), 20);
  EXPECT_GT(dark_pixels(chooser, 166, 130, 260, 142), 20);
  EXPECT_GT(dark_pixels(chooser, 166, 150, 260, 162), 20);
  EXPECT_EQ(dark_pixels(chooser, 166, 170, 260, 182), 0);
  // The preview shows the red cube in its picture and nothing red elsewhere.
  EXPECT_GT(red_pixels(preview, 320, 108, 464, 240), 2000);
  EXPECT_EQ(red_pixels(preview, 153, 60, 300, 420), 0);
}

}  // namespace
