// The start screen: its buttons and version text, the centred background, the preview that
// fades in on Start, and Start resuming the autosaved scene one frame later.

#include "support/gui_driver.h"
#include "support/screen_driver.h"

#include "gui/gui_manager.h"
#include "render/gui_command.h"
#include "screens/screens.h"
#include "shell/scene.h"

#include <cstring>

namespace {

template <int N>
int stand_in(Window* w, int message) {
  return test_other(w, message);
}

struct StartScreen : GuiDriver {
  StartScreen() {
    register_screens();
    set_screen_procedure(ScreenId::load_situation, stand_in<0>);
    set_screen_procedure(ScreenId::video, stand_in<1>);
    set_screen_procedure(ScreenId::keys, stand_in<2>);
    g_start_fade = 0.0f;
    gui.on_resize();  // the real start screen
    frame();
  }
  ~StartScreen() override { g_start_fade = 0.0f; }
  float s() const { return std::min(painter.gui_half_width, painter.gui_half_height); }
  float button_x() const { return -0.8f * s(); }
  // Centres start at 0.71 of the half height and step down by 0.12: Start, n = 1, lies at 0.59 and
  // Exit, n = 4, at 0.23.
  float button_y(int n) const { return (0.71f - 0.12f * n) * painter.gui_half_height; }
  // The two hidden pictures: the frame, then the preview.
  std::vector<Control*> pictures() const {
    std::vector<Control*> found;
    for (int i = 0; i < gui.control_count; ++i)
      if (gui.controls[i]->type == CTRL_PICTURE) found.push_back(gui.controls[i]);
    return found;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
};

TEST_F(StartScreen, ShowsFiveLargeButtonsDownTheLeftAndTheVersionTopRight) {
  EXPECT_EQ(app.start_screen, 1);
  EXPECT_EQ(gui.frame_type, FRAME_PANEL);
  const char* texts[] = {"Load", "Start", "Settings", "Help", "Exit"};
  std::vector<const Control*> buttons;
  for (int i = 0; i < gui.control_count; ++i)
    if (gui.controls[i]->type == CTRL_BUTTON) buttons.push_back(gui.controls[i]);
  ASSERT_EQ(buttons.size(), 5u);
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(texts[n]);
    EXPECT_STREQ(buttons[n]->text, texts[n]);
    EXPECT_EQ(buttons[n]->font_large, 1);
    // Each centre must fall inside its button, which also confirms the positions the other tests
    // click.
    EXPECT_LT(buttons[n]->y1, button_y(n));
    EXPECT_GT(buttons[n]->y2, button_y(n));
  }
  const Control* version = gui.first_control(CTRL_LABEL);
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version->text, "Version 1.0");
  // 765 is 3 x 255, the sum for white.
  EXPECT_EQ(version->text_colour[0] + version->text_colour[1] + version->text_colour[2], 765);
  EXPECT_EQ(pictures().size(), 2u);
  for (const Control* picture : pictures()) EXPECT_FALSE(picture->visible);
}

TEST_F(StartScreen, OnAWideViewTheBackgroundIsACentredSquareOfUnits) {
  set_view(1280, 480);  // 2 x 1 units either side
  const Control* body = gui.first_control(CTRL_BODY);
  ASSERT_NE(body, nullptr);
  // The smaller half size, 1, sets the extent both ways, leaving one unit free at either side.
  EXPECT_FLOAT_EQ(body->x1, -1.0f);
  EXPECT_FLOAT_EQ(body->x2, 1.0f);
  EXPECT_FLOAT_EQ(body->y1, -1.0f);
  EXPECT_FLOAT_EQ(body->y2, 1.0f);
  EXPECT_EQ(body->point_filtered, 1);
}

TEST_F(StartScreen, ThePreviewFadesInOnStartAndOutFromWhereItStood) {
  // At 0.1 s a frame the fade gains 12.8, and move() accounts for the first of the five frames.
  proxie.frame_dt = 0.1f;
  move(button_x(), button_y(1), false);
  frames(4);  // four more frames: 5 x 12.8
  EXPECT_NEAR(g_start_fade, 64.0f, 1e-3f);
  for (Control* picture : pictures()) {
    EXPECT_TRUE(picture->visible);
    EXPECT_EQ(picture->fill_colour[3], 64);
  }
  move(0.5f, 0.0f, false);  // off Start: 25.6 a frame
  EXPECT_NEAR(g_start_fade, 64.0f - 25.6f, 1e-3f);
  // The level goes 38.4, 12.8, then would pass below zero, so an exact 0 shows that it is clamped.
  frames(2);
  EXPECT_EQ(g_start_fade, 0.0f);
  for (Control* picture : pictures()) EXPECT_FALSE(picture->visible);
  // Resting on Start long enough: full, and no further.
  move(button_x(), button_y(1), false);
  // With the move this makes 31 frames, or 396.8 unclamped, well past the limit of 255.
  frames(30);
  EXPECT_EQ(g_start_fade, 255.0f);
}

TEST_F(StartScreen, LoadSettingsHelpAndExitOpenTheirScreensAfterTheClickSound) {
  struct Case {
    int button;
    WindowProcedure screen;
  };
  const Case cases[] = {{0, stand_in<0>}, {2, stand_in<1>}, {3, stand_in<2>}, {4, screen_quit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    int sounds = services.sounds;
    click(button_x(), button_y(c.button));
    EXPECT_GT(services.sounds, sounds);
    Window* opened = gui.find_dialog(c.screen);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->visible, 1);
    // From the second round on, a count of 1 also means that the previous round's screen has gone.
    EXPECT_EQ(gui.child_count, 1);  // on the start screen a screen opens alone
  }
}

// Holds a single [robot] entry, hence the robot count of 1 expected after resuming.
const char* kDefaultWithCart =
    "\nbox_crate.x\t1.00\t0.50\t4.00\t1.00\t1.00\t1.00\t0.00\t0.00\t0.00\t0.20\t0.00\n"
    "[robot]\tcart.cfg\t-1.50\t0.42\t0.00\t0.00\t0.00\t0.00\n[program]\tcart.txt\n@\nresume\n";

struct StartScreenInTheProgram : ScreenDriver {
  // Starts on the start screen, checks there is no world, and presses Start.
  void start_and_press_start() {
    start_program();
    EXPECT_EQ(app->d3d_app->start_screen, 1);
    EXPECT_EQ(scene().land, nullptr);
    EXPECT_FALSE(g_gui->in_simulation());
    // Taken before an idle frame, so that an unchanged count proves the simulation stands still
    // until Start is pressed.
    long long steps = scene().steps_run;
    frame();
    EXPECT_EQ(scene().steps_run, steps);  // no world, no steps
    float H = g_painter->gui_half_height;
    float s = std::min(g_painter->gui_half_width, H);
    // 0.59 is the height button_y(1) gives in the fixture above; the two must change together.
    click(-0.8f * s, 0.59f * H);
    EXPECT_EQ(app->d3d_app->start_screen, 0);
    EXPECT_NE(scene().land, nullptr);
    EXPECT_TRUE(g_gui->in_simulation());  // the frame of the click ran the command
    EXPECT_NE(g_gui->find_dialog(screen_tools), nullptr);
  }
};

TEST_F(StartScreenInTheProgram, StartResumesTheAutosavedSceneOneFrameLater) {
  // The autosave must be in place before Start is pressed, as that is when it is resumed.
  data.write("situations/+Default.txt", kDefaultWithCart);
  start_and_press_start();
  EXPECT_EQ(scene().robot_count, 1);
}

TEST_F(StartScreenInTheProgram, WithoutAnAutosaveStartGivesAnEmptyWorld) {
  start_and_press_start();
  // The helper has already checked that land exists, so here there is a world, only without
  // robots.
  EXPECT_EQ(scene().robot_count, 0);
}

}  // namespace
