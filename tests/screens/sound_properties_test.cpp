// Sound properties: the volume sliders and their scales, the switches as far as the devices
// allow, "Stop All", the voice list, and the Options menu opening every settings dialog.

#include "screens/settings_screens.h"
#include "support/gui_driver.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "screens/screens.h"

#include <string>

namespace {

// Drives the sound dialog, the Options menu and the settings tabs with simulated hovers, clicks
// and slider moves, then reads the outcome from the g_sound and g_speech globals and from the
// dialogs' own controls. The helpers find children by index and boxes or buttons by caption, so
// the tests rely on both. Speech expectations are computed from what g_speech reports, while the
// test of the music and sound switches requires that no sound device is ready. The last fixture
// drives a bare GUI, where the dialogs must open without controls.
struct SoundProperties : SettingsScreens {
  Window* open_sound() { return open(GUI_CMD_OPEN_SOUND, screen_sound_properties); }
  // Children 0 to 3 are the sliders and child 4 is the voice list, so a dialog built in another
  // order makes both helpers return the wrong window.
  static Window& slider(Window& w, int i) {
    return *w.children[i];
  }  // engines, sounds, music, speech
  static Window& voices(Window& w) { return *w.children[4]; }
  bool ticked(const Window& w, const char* box) { return find(w, CTRL_CHECK_BOX, box)->state != 0; }
  // Every "Play >>" button; the speech test first.
  Control* play_button(const Window& w, int n) {
    for (int i = 0; i < w.control_count; ++i) {
      Control* c = w.controls[i];
      // Since n-- stands last in the chain, n counts down only on buttons that match in type and
      // caption. With n = 1 the first match leaves 0 and the second is returned.
      if (c->type == CTRL_BUTTON && c->text && std::string(c->text) == "Play >>" && n-- == 0)
        return c;
    }
    return nullptr;
  }
  void click_play(const Window& w, int n) {
    Control* c = play_button(w, n);
    // ASSERT_NE returns from this helper alone, so a missing button is recorded as a failure and
    // the calling test carries on.
    ASSERT_NE(c, nullptr);
    click_at(w, (c->x1 + c->x2) / 2, (c->y1 + c->y2) / 2);
  }
};

TEST_F(SoundProperties, EachVolumeSliderHasItsScaleBothWays) {
  struct Case {
    int slider;
    const int SoundManager::*volume;
    float position;
    int value;
    float rebuilt;  // where the slider stands for the value (the speech scale loses steps)
  };
  const int SoundManager::*e = &SoundManager::volume_engine;
  const int SoundManager::*s = &SoundManager::volume_sounds;
  const int SoundManager::*m = &SoundManager::volume_music;
  const int SoundManager::*v = &SoundManager::volume_speech;
  // Engines and sounds run from -2550 to 0 in steps of 10, so 200 gives -(255 - 200) x 10 = -550.
  // Music is the position times 4. Speech is 0.4 of the position cut to a whole number: 3 gives
  // 1.2, stored as 1, and 1 x 2.5 puts the rebuilt slider at 2.5.
  const Case cases[] = {
      {0, e, 255, 0, 255},   {0, e, 0, -2550, 0},    {0, e, 128, -1270, 128},
      {1, s, 255, 0, 255},   {1, s, 0, -2550, 0},    {1, s, 200, -550, 200},
      {2, m, 0, 0, 0},       {2, m, 255, 1020, 255}, {2, m, 100, 400, 100},
      {3, v, 255, 102, 255}, {3, v, 3, 1, 2.5f},     {3, v, 250, 100, 250},
  };
  Window* w = open_sound();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->first_control(CTRL_TITLE)->text, "Sound properties");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slider) + " at " + std::to_string(c.position));
    set_slider(slider(*w, c.slider), c.position);
    EXPECT_EQ(g_sound->*c.volume, c.value);
    // Built again, the slider stands where the value puts it.
    click_control(*w, CTRL_CLOSE, "");
    // The old window has been closed, so w must be replaced before the next round uses it.
    w = open_sound();
    EXPECT_NEAR(slider(*w, c.slider).slider_get(), c.rebuilt, 0.01f);
  }
}

TEST_F(SoundProperties, WithoutASoundDeviceMusicAndSoundCannotBeSwitchedOn) {
  ASSERT_FALSE(g_sound->ready) << "this test expects no sound device";
  // Both flags are 1 before the dialog is built, so the unticked boxes show that the absent device
  // outweighs the flags.
  g_sound->music_on = g_sound->sound_on = 1;
  Window* w = open_sound();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(ticked(*w, "Play Music"));
  EXPECT_FALSE(ticked(*w, "Play Sound"));
  click_control(*w, CTRL_CHECK_BOX, "Play Music");
  click_control(*w, CTRL_CHECK_BOX, "Play Sound");
  EXPECT_EQ(g_sound->music_on, 0);
  EXPECT_EQ(g_sound->sound_on, 0);
  EXPECT_FALSE(ticked(*w, "Play Music"));
  EXPECT_FALSE(ticked(*w, "Play Sound"));
  click_play(*w, 1);  // the music test
  EXPECT_EQ(g_sound->music_on, 0);
  EXPECT_FALSE(g_sound->music().is_open());
}

TEST_F(SoundProperties, SpeechFollowsItsBoxAsFarAsSpeechIsAvailable) {
  Window* w = open_sound();
  ASSERT_NE(w, nullptr);
  bool available = g_speech->available;
  EXPECT_EQ(ticked(*w, "Play Speech"), g_speech->speech_on && available);
  // From here speech_on goes 0, 1, 0, 1 where speech is available and stays 0 where it is not;
  // comparing with available covers both kinds of machine.
  g_speech->speech_on = 0;
  click_play(*w, 0);  // the speech test switches it on where it can
  EXPECT_EQ(g_speech->speech_on, available);
  EXPECT_EQ(ticked(*w, "Play Speech"), available);
  click_control(*w, CTRL_CHECK_BOX, "Play Speech");
  EXPECT_EQ(g_speech->speech_on, 0);
  click_control(*w, CTRL_CHECK_BOX, "Play Speech");
  EXPECT_EQ(g_speech->speech_on, available);
}

TEST_F(SoundProperties, StopAllSwitchesEverythingOffAndClearsTheBoxes) {
  g_speech->speech_on = g_sound->music_on = g_sound->sound_on = 1;
  Window* w = open_sound();
  ASSERT_NE(w, nullptr);
  click_control(*w, CTRL_BUTTON, "Stop All");
  EXPECT_EQ(g_speech->speech_on, 0);
  EXPECT_EQ(g_sound->music_on, 0);
  EXPECT_EQ(g_sound->sound_on, 0);
  for (const char* box : {"Play Speech", "Play Music", "Play Sound"}) EXPECT_FALSE(ticked(*w, box));
}

TEST_F(SoundProperties, TheVoiceListNamesEveryVoiceAndAChoiceSwitchesSpeechOn) {
  Window* w = open_sound();
  ASSERT_NE(w, nullptr);
  // Compared before the skip, so the count is also checked with fewer than two voices.
  EXPECT_EQ(voices(*w).list_count(), g_speech->voice_count);
  if (g_speech->voice_count < 2) GTEST_SKIP() << "needs two voices of the speech engine";
  char name[129];
  g_speech->voice_name(1, name, sizeof name);
  // Items are counted from first_item_index(), so adding 1 reaches the voice whose name was just
  // fetched.
  EXPECT_STREQ(voices(*w).controls[voices(*w).first_item_index() + 1]->text, name);
  g_speech->speech_on = 0;
  click_item(voices(*w), 1);
  EXPECT_EQ(g_speech->selected_voice, 1);
  EXPECT_EQ(g_speech->speech_on, 1);
  EXPECT_TRUE(ticked(*w, "Play Speech"));
}

TEST_F(SoundProperties, TheOptionsMenuOpensEachSettingsDialog) {
  struct Case {
    int entry;
    WindowProcedure screen;
    const char* title;
  };
  const Case cases[] = {{1, screen_video_properties, "Video properties"},
                        {2, screen_sound_properties, "Sound properties"},
                        {3, screen_joystick_properties, "Joystick properties"},
                        {4, screen_graphic_options, "Graphic Options"}};
  // Titles are 0.3 wide from the left edge: three of them are passed, and 0.15 more lands in the
  // middle of the fourth.
  float x = -g_painter->gui_half_width + 0.3f * 3 + 0.15f;  // the fourth title, "Options"
  float top = g_painter->gui_half_height - 0.04f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    g_gui->close_transient_dialogs();
    // Hovering over the title opens the menu; only the entry is clicked. Entries lie 0.08 apart,
    // so entry 4 is 0.32 below the title's line.
    hover_at(*g_gui, x, top);
    hover_at(*g_gui, x, top - 0.08f * c.entry);
    click_at(*g_gui, x, top - 0.08f * c.entry);
    Window* opened = g_gui->find_dialog(c.screen);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->visible);
    EXPECT_STREQ(opened->first_control(CTRL_TITLE)->text, c.title);
  }
}

TEST_F(SoundProperties, EveryTabOfEveryDialogOpensItsDialog) {
  struct Tab {
    const char* text;
    WindowProcedure screen;
  };
  const Tab tabs[] = {{"Graphics", screen_graphic_options},
                      {"Video", screen_video_properties},
                      {"Sound", screen_sound_properties},
                      {"Axes", screen_joystick_properties},
                      {"Buttons", screen_joystick_buttons}};
  const int commands[] = {GUI_CMD_OPEN_VIDEO, GUI_CMD_OPEN_SOUND, GUI_CMD_OPEN_JOYSTICK,
                          GUI_CMD_OPEN_JOYSTICK_BUTTONS, GUI_CMD_OPEN_GRAPHIC_OPTIONS};
  const WindowProcedure dialogs[] = {screen_video_properties, screen_sound_properties,
                                     screen_joystick_properties, screen_joystick_buttons,
                                     screen_graphic_options};
  for (int d = 0; d < 5; ++d) {
    for (const Tab& tab : tabs) {
      // Opened anew for each tab, because the previous click may have hidden this dialog.
      Window* from = open(commands[d], dialogs[d]);
      ASSERT_NE(from, nullptr);
      if (!find(*from, CTRL_TAB, tab.text)) continue;  // each dialog has four of the five
      SCOPED_TRACE(std::string(from->first_control(CTRL_TITLE)->text) + " > " + tab.text);
      click_control(*from, CTRL_TAB, tab.text);
      frame();
      Window* to = g_gui->find_dialog(tab.screen);
      ASSERT_NE(to, nullptr);
      EXPECT_TRUE(to->visible);
      // A dialog's own tab leaves it showing. Otherwise the old dialog must be hidden, and reading
      // it here relies on its not being destroyed.
      EXPECT_TRUE(from == to || !from->visible);
    }
  }
}

// A GUI without the sound and joystick hubs (as in the toolkit's own tests): the dialogs that
// need them open empty instead of reaching for a hub that is not there.
struct SettingsWithoutHubs : GuiDriver {
  SettingsWithoutHubs() { register_screens(); }
};

TEST_F(SettingsWithoutHubs, TheSoundAndJoystickDialogsOpenEmpty) {
  for (ScreenId id : {ScreenId::sound, ScreenId::joystick, ScreenId::joystick_buttons}) {
    SCOPED_TRACE(static_cast<int>(id));
    gui.open_screen(id);
    frame();
    Window* w = gui.find_dialog(screen_procedure(id));
    ASSERT_NE(w, nullptr);
    // The window itself exists, but not even a title is built in it.
    EXPECT_EQ(w->control_count, 0);
  }
}

}  // namespace
