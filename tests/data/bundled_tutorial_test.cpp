// The bundled tutorial as a user takes it: its situation loads the script, every step's message
// is shown and spoken through espeak-ng on a loopback device, the user presses Continue at each
// button and stops a running program with F5 when it takes long, and the script runs to its end.

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/sound_device.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Plays the whole tutorial script without a window and checks what the user would have seen and
// heard. TutorialGui stands in for the script's windows and keeps screens, titles, messages and
// captions in order of arrival. The test hands it to the scene before loading the situation, then
// ticks the scene in simulated 16 ms frames and acts as the user after each tick.
struct TutorialGui : ScriptGui {
  void open_screen(ScriptScreen screen) override { screens.push_back(screen); }
  void show_tutorial_message(const char* title, const char* message, int lines) override {
    titles.push_back(title);
    messages.push_back(message);
  }
  void show_tutorial_button(const char* caption) override { captions.push_back(caption); }
  std::vector<ScriptScreen> screens;
  std::vector<std::string> titles, messages, captions;
};

SoundDevice* loopback(char* e, int n) { return open_loopback_sound_device(44100, e, n); }

TEST(BundledTutorial, RunsToItsEndSpeakingEveryMessage) {
  TempDataFolder data;
  fs::copy(fs::path(QV_DATA), data.path(), fs::copy_options::recursive);
  HeadlessPlatform platform;
  App app(platform);
  // The substitutes go in before startup, so that it finds them in place.
  app.d3d_app->system_factory = make_null_render_system;
  app.sound->device_factory = loopback;
  app.sound->music_factory = nullptr;
  ASSERT_TRUE(app.scene->startup(platform));
  ASSERT_TRUE(app.speech->available);
  Scene& scene = *app.scene;
  TutorialGui gui;
  scene.script_gui = &gui;
  scene.load_situation("situations\\tutorial.txt");
  ASSERT_TRUE(scene.script_active);
  EXPECT_STREQ(scene.script_name, "tutorial.txt");

  int spoken = 0, running_frames = 0, frame = 0;
  // The limit keeps a stuck script from hanging the test: 20000 frames of 16 ms are 320 simulated
  // seconds.
  for (; frame < 20000 && scene.script_active; ++frame) {
    platform.advance(16);
    size_t shown = gui.messages.size();
    scene.tick();
    // Adds at most one per frame, so reaching seven needs the messages to arrive in separate
    // frames.
    if (gui.messages.size() > shown && app.speech->engine().speaking()) ++spoken;
    if (scene.script_waiting) scene.script_waiting = false;  // Continue
    Robot* robot = scene.selected_robot;
    // Counts consecutive running frames; a stopped or missing robot resets it to zero, so a
    // positive count means robot is not null below. The stop comes at frame 601, after about 9.6
    // simulated seconds.
    running_frames = robot && robot->running ? running_frames + 1 : 0;
    if (running_frames > 600) robot->running = 0;  // F5
  }
  EXPECT_FALSE(scene.script_active) << "still running after " << frame << " frames";
  EXPECT_EQ(gui.messages.size(), 7u);
  EXPECT_EQ(spoken, 7);
  // Fatal on a mismatch, because front() and back() need a filled vector.
  ASSERT_EQ(gui.captions.size(), 7u);
  EXPECT_EQ(gui.captions.front(), "Start the tour  >>");
  EXPECT_EQ(gui.captions.back(), "Finish  >>");
  EXPECT_EQ(gui.titles.back(), "tutorial.txt - Step 7");
  ASSERT_EQ(scene.robot_count, 1);
  EXPECT_STREQ(scene.robots[0]->file_name, "cart.cfg");
  EXPECT_EQ(gui.screens.back(), ScriptScreen::robot_log);
  std::string log(app.d3d_app->log_buffer(), app.d3d_app->log_length());
  EXPECT_EQ(log.find("LCP"), std::string::npos) << log;
  scene.shutdown();
}

}  // namespace
