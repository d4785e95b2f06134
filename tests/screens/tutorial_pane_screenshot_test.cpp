// What a user sees of the bundled tutorial on a real X server: its situation loaded, the first
// step's message in the tutorial pane at the top of the view with its button row under it, then
// the second step with the cart in the world. The pictures are taken from the X server's screen
// after the frame was presented, and kept beside the test (tutorial_pane_step1.png,
// tutorial_pane_step2.png) to be looked at.

#include "audio/sound_manager.h"
#include "gui/gui_manager.h"
#include "platform/image.h"
#include "platform/sdl_platform.h"
#include "platform/sound_device.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "screens/screens.h"
#include "screens/x_screen.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/gui_driver.h"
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
constexpr const char* kPictures[] = {"tutorial_pane_step1.png", "tutorial_pane_step2.png"};

SoundDevice* loopback(char* error, int size) {
  return open_loopback_sound_device(44100, error, size);
}

void draw_frames(Scene& scene, int frames) {
  for (int i = 0; i < frames; ++i) {
    scene.tick();
    scene.render();
  }
}

// Frames until the script waits for the pane; false when it never does.
bool draw_until_waiting(Scene& scene) {
  for (int i = 0; i < 2000 && scene.script_active && !scene.script_waiting; ++i)
    draw_frames(scene, 1);
  draw_frames(scene, 2);
  return scene.script_waiting;
}

bool take_picture(const std::string& display, const fs::path& file) {
  std::vector<uint32_t> pixels;
  return grab_x_screen(display, kWidth, kHeight, pixels) &&
         write_png_file(file, pixels, kWidth, kHeight);
}

// The child: the program in a window over the whole screen on the bundled data, the tutorial's
// situation loaded, the first two steps' pictures taken. Returns 0 when both were written.
int take_pictures(const std::string& display, const fs::path& out) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SdlPlatform platform;
  if (!platform.ok()) return 2;
  WindowSpec request;
  request.width = kWidth;
  request.height = kHeight;
  if (!platform.open_window(request)) return 3;
  register_screens();
  // A bare menu bar for the simulation's root while the program has none of its own.
  if (!screen_procedure(ScreenId::main_menu))
    set_screen_procedure(ScreenId::main_menu, test_menu_bar);
  App app(platform);
  app.d3d_app->log_written = true;
  app.d3d_app->system_factory = create_gl_render_system;
  app.sound->device_factory = loopback;
  app.sound->music_factory = nullptr;
  if (!app.scene->startup(platform)) return 4;
  app.d3d_app->color_scheme = 3;  // the default, whatever a settings file said
  platform.show_window();
  Scene& scene = *app.scene;
  leave_start_screen();
  draw_frames(scene, 2);  // the first tick enters the simulation
  scene.load_situation("situations\\tutorial.txt");
  if (!draw_until_waiting(scene)) return 5;
  if (!take_picture(display, out / kPictures[0])) return 6;
  scene.script_waiting = false;  // as Continue does
  if (!draw_until_waiting(scene)) return 7;
  if (!take_picture(display, out / kPictures[1])) return 8;
  scene.shutdown();
  return 0;
}

struct Box {
  int x1, y1, x2, y2;  // pixels, y down from the top; x2 and y2 excluded
};

// Pixels of the box for which test holds.
template <typename Test>
int count_in(const Image& image, const Box& box, Test test) {
  const std::vector<uint32_t>& p = image.plane(0, 0);
  int n = 0;
  for (int y = box.y1; y < box.y2; ++y)
    for (int x = box.x1; x < box.x2; ++x) {
      uint32_t c = p[static_cast<size_t>(y) * kWidth + x];
      n += test(static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255),
                static_cast<int>(c & 255));
    }
  return n;
}

// The default colour scheme's white text and its tan body over the dark ground.
bool text(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool body(int r, int g, int b) { return r > 120 && r - b > 40; }

TEST(TutorialPaneScreenshot, TheBundledTutorialsFirstStepsShowTheirMessagesInThePane) {
  TempDataFolder data;
  fs::copy(fs::path(QV_DATA), data.path(), fs::copy_options::recursive);
  XvfbServer server;
  ASSERT_TRUE(server.start(kWidth, kHeight)) << "Xvfb did not start";
  fs::path out = fs::current_path();
  pid_t child = fork();
  if (child == 0) _exit(take_pictures(server.display(), out));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not draw (see its exit code)";
  // At 640 x 480 the pane spans x -0.48..0.52 and y 0.4..0.9 of the view (its offset taken in):
  // the message from the top of its body, the button row under it, the view below the pane.
  const Box message = {182, 53, 470, 100};
  const Box below_pane = {0, 300, 640, 480};
  for (const char* name : kPictures) {
    SCOPED_TRACE(name);
    Image picture;
    ASSERT_TRUE(load_image_file(out / name, picture));
    // About a sixth of the message's area is its glyphs, most of the rest the body; below the
    // pane the world shows, with little of either.
    double area = (message.x2 - message.x1) * (message.y2 - message.y1);
    double below = (below_pane.x2 - below_pane.x1) * (below_pane.y2 - below_pane.y1);
    EXPECT_GT(count_in(picture, message, text) / area, 0.07) << "the message's text";
    EXPECT_GT(count_in(picture, message, body) / area, 0.6) << "the pane's body";
    EXPECT_LT(count_in(picture, below_pane, body) / below, 0.1) << "the view below the pane";
    EXPECT_LT(count_in(picture, below_pane, text) / below, 0.02) << "the view below the pane";
  }
}

}  // namespace
