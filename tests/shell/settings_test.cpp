/*
 * Runs the program's start-up and shutdown on a headless platform with a null renderer, and checks
 * what passes between qvn.ini and the live objects. A test either lets one run write the file and
 * a second run read it, or writes the file by hand and inspects the values after start-up. The
 * settings live partly in App and partly in globals such as g_sound and g_joystick, which are
 * touched here only while an App is running. The temporary data folder belongs to the fixture and
 * outlasts each App, and so carries the file from one run to the next.
 */
#include "shell/app.h"

#include "audio/joystick.h"
#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The names matter more than the input: a save lists them, and a later start ignores a joystick
// block whose names differ.
struct TwoSticks : JoystickDevices {
  const char* names[2] = {"Stick One", "Pad Two"};
  int count = 2;
  int open_all() override { return count; }
  void close_all() override {}
  bool read(int, JoystickState&) override { return false; }
  uint16_t source_mask(int) const override { return 0x7F; }
  bool name(int i, char* out, int size) const override {
    if (i >= count) return false;
    std::snprintf(out, static_cast<size_t>(size), "%s", names[i]);
    return true;
  }
  void acquire(bool) override {}
};

struct SettingsFixture : ::testing::Test {
  TempDataFolder data;
  HeadlessPlatform platform;
  // Declared after data and platform, so that when a test ends early the App is destroyed while
  // both still exist.
  std::unique_ptr<App> app;

  // The renderer factory and the joysticks have to be in place before startup, which uses them.
  void start(bool with_sticks = false) {
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
    if (with_sticks) app->set_joystick_devices(std::make_unique<TwoSticks>());
    ASSERT_TRUE(app->scene->startup(platform));
  }
  // Pointers and references into the App, such as d in the first test, are dead after this.
  void stop() {
    app->scene->shutdown();
    app.reset();
  }
};

TEST_F(SettingsFixture, EverySettingSurvivesARunAndTheFileIsGoneWhileRunning) {
  start(true);
  EXPECT_FALSE(data.exists("qvn.ini"));
  D3DApp& d = *app->d3d_app;
  d.use_mipmaps = 0;
  d.use_shaders = 0;
  d.use_shadow = 0;
  d.use_path = 0;
  d.use_editor = 0;
  d.use_reflection = 0;
  d.use_joystick = 1;
  d.sleep_time = 25;
  d.color_scheme = 5;
  d.window_mode = 2;
  // The size leaves from the back buffer and returns in window_width and window_height.
  d.back_buffer_width = 700;
  d.back_buffer_height = 500;
  g_sound->music_on = 0;
  g_sound->sound_on = 0;
  g_speech->speech_on = 0;
  g_sound->volume_engine = -300;
  g_sound->volume_sounds = -1200;
  g_sound->volume_music = 2500;
  g_sound->volume_speech = 40;
  g_joystick->relative = true;
  g_joystick->dead_zone = 0.25f;
  // Above 255 on purpose: kept in a single byte, 259 would come back as 3.
  g_joystick->axis_map[5] = 256 + 3;
  g_joystick->action_binding[2] = 256 + 7;
  g_joystick->enabled_axes[1] = 0x05;
  // The gain table is indexed by storage slot, not by source number, so the write and the later
  // check both go through storage_of_source.
  g_joystick->source_gain[Joystick::storage_of_source(7)][1] = -1.5f;  // the slider
  std::snprintf(g_scene_proxie->skybox, 40, "sky_blue");
  std::snprintf(g_scene_proxie->floor_texture, 40, "floor_stone.jpg");
  g_scene_proxie->num_birds = 3;
  g_painter->gui_transparency = 180.5f;
  app->scene->camera.fov = 1.2f;  // zoomed: the normal field of view is what is kept
  stop();
  ASSERT_TRUE(data.exists("qvn.ini"));
  std::string text = data.read("qvn.ini");
  // A line is the value, a tab and the key in brackets. The fractions used, 0.25 and 180.5, are
  // exact in binary, so their text can be searched for literally.
  EXPECT_NE(text.find("0\t[use_mipmaps]\n"), std::string::npos);
  EXPECT_NE(text.find("0.25\t[dead_zone]\n"), std::string::npos);
  EXPECT_NE(text.find("3\t[num_birds]\n180.5\t[transparency]\n\n"), std::string::npos);
  EXPECT_NE(text.find("2\t[joysticks_num]\nStick One\nPad Two\n"), std::string::npos);

  start(true);
  // The first run left a file, so its absence now shows that start-up takes it away after reading
  // it.
  EXPECT_FALSE(data.exists("qvn.ini"));
  D3DApp& e = *app->d3d_app;
  // With flags of 0 or 1, the sum is 0 only when all six are off.
  EXPECT_EQ(
      e.use_mipmaps + e.use_shaders + e.use_shadow + e.use_path + e.use_editor + e.use_reflection,
      0);
  EXPECT_EQ(e.use_joystick, 1);
  EXPECT_EQ(e.sleep_time, 25);
  EXPECT_EQ(e.color_scheme, 5);
  EXPECT_EQ(e.window_mode, 1);  // a maximised window comes back as a centred one
  EXPECT_EQ(e.window_width, 700);
  EXPECT_EQ(e.window_height, 500);
  EXPECT_EQ(g_sound->music_on + g_sound->sound_on + g_speech->speech_on, 0);
  EXPECT_EQ(g_sound->volume_engine, -300);
  EXPECT_EQ(g_sound->volume_sounds, -1200);
  EXPECT_EQ(g_sound->volume_music, 2500);
  EXPECT_EQ(g_sound->volume_speech, 40);
  EXPECT_TRUE(g_joystick->relative);
  EXPECT_FLOAT_EQ(g_joystick->dead_zone, 0.25f);
  EXPECT_EQ(g_joystick->axis_map[5], 256 + 3);
  EXPECT_EQ(g_joystick->action_binding[2], 256 + 7);
  EXPECT_EQ(g_joystick->enabled_axes[1], 0x05);
  EXPECT_FLOAT_EQ(g_joystick->source_gain[Joystick::storage_of_source(7)][1], -1.5f);
  EXPECT_STREQ(g_scene_proxie->skybox, "sky_blue");
  EXPECT_STREQ(g_scene_proxie->floor_texture, "floor_stone.jpg");
  EXPECT_EQ(g_scene_proxie->num_birds, 3);
  EXPECT_FLOAT_EQ(g_painter->gui_transparency, 180.5f);
  // 0.785398 is a quarter of pi, or 45 degrees; the zoomed 1.2 was not carried over.
  EXPECT_NEAR(app->scene->camera.fov, 0.785398f, 1e-5f);
  stop();
}

TEST_F(SettingsFixture, OddLinesAndOutOfRangeValues) {
  data.write("qvn.ini",
             "0\t[sound_on]\r\n"           // CR LF line ends
             "0.5\t[music_on]\r"           // CR alone; 0.5 turns a flag on
             "2500.7\t[volume_music]\n"    // truncated toward zero
             "garbage\t[volume_speech]\n"  // no value: ignored
             "99\t[color_scheme]\n"        // clamped to 0..6
             "-5\t[sleep_time]\n"          // clamped to 0..1000
             "5\t[dead_zone]\n"            // clamped below 1
             "7\t[window_mode]\n"
             "// a comment\n"
             "12\t[unknown_key]\n"
             "a_very_long_sky_box_name_that_does_not_fit_in_forty_characters\t[skybox]\n"
             "1\t[joysticks_num]\nSome stick\n\n16\t[joystick_actions]\n5\t5\n");
  start();
  EXPECT_EQ(g_sound->sound_on, 0);
  EXPECT_EQ(g_sound->music_on, 1);
  EXPECT_EQ(g_sound->volume_music, 2500);
  // The line held no number, so the field keeps the 100 it had without the file.
  EXPECT_EQ(g_sound->volume_speech, 100);
  EXPECT_EQ(app->d3d_app->color_scheme, 6);
  EXPECT_EQ(app->d3d_app->sleep_time, 0);
  EXPECT_LT(g_joystick->dead_zone, 1.0f);
  EXPECT_EQ(app->d3d_app->window_mode, 2);
  // The field holds 40 bytes, so a longer name is cut to 39 characters and the terminator.
  EXPECT_EQ(std::strlen(g_scene_proxie->skybox), 39u);
  EXPECT_EQ(g_joystick->axis_map[0], 0);  // no joystick attached: the block is ignored
  EXPECT_FALSE(data.exists("qvn.ini"));
  stop();
  // Without a joystick the file has no joystick block.
  EXPECT_EQ(data.read("qvn.ini").find("[joysticks_num]"), std::string::npos);
}

// The count and the first name match but the second name does not, so the whole block is skipped.
// Had it been read, the checked entries would hold 9 and not 1.
TEST_F(SettingsFixture, AJoystickBlockForOtherDevicesIsIgnored) {
  data.write("qvn.ini",
             "2\t[joysticks_num]\nStick One\nSomething Else\n\n"
             "16\t[joystick_actions]\n"
             "9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9\t9\n9"
             "\t9\n9\t9\n");
  start(true);
  EXPECT_EQ(g_joystick->axis_map[0], 1);  // the defaults of the attached devices
  EXPECT_EQ(g_joystick->action_binding[0], 1);
  stop();
}

// The refusing renderer stops start-up early, and the values in memory must then not replace the
// user's file.
TEST_F(SettingsFixture, NothingIsWrittenWhenStartUpFailedBeforeReadingIt) {
  data.write("qvn.ini", "0\t[use_mipmaps]\n");
  app = std::make_unique<App>(platform);
  app->d3d_app->system_factory = make_refusing_render_system;
  EXPECT_FALSE(app->scene->startup(platform));
  app.reset();
  EXPECT_EQ(data.read("qvn.ini"), "0\t[use_mipmaps]\n");
}

TEST_F(SettingsFixture, AFailedWriteIsReportedAndLosesNothing) {
  start();
  // A folder where the file should be: the rename cannot replace it.
  std::filesystem::create_directories(data.path() / "qvn.ini");
  data.write("qvn.ini/keep.txt", "keep");
  EXPECT_FALSE(app->scene->save_settings());
  EXPECT_NE(std::string(app->d3d_app->log_buffer()).find("Could not write qvn.ini"),
            std::string::npos);
  EXPECT_EQ(data.read("qvn.ini/keep.txt"), "keep");
  for (auto& entry : std::filesystem::directory_iterator(data.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);  // no leftovers
  // The folder is still in the way, so the save made by shutdown meets the same obstacle.
  app->scene->shutdown();
  app.reset();
}

}  // namespace
