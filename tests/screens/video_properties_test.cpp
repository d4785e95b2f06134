// Video properties: the modes listed, the current one chosen, and what Accept leaves for the
// GUI to do with the window and the device.

#include "screens/settings_screens.h"

#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "screens/screens.h"

namespace {

// Adds to the settings fixture what is special to this page: the null render system behind the
// device, and the page's two lists.
struct VideoProperties : SettingsScreens {
  // The cast is unchecked and holds only while the fixture runs on the null render system.
  NullRenderSystem& system() { return *static_cast<NullRenderSystem*>(g_d3d_app->d3d); }
  Window* open_video() { return open(GUI_CMD_OPEN_VIDEO, screen_video_properties); }
  // The lists are found by their place among the window's children, modes first and quality
  // second, so a change of that order in the screen has to be followed here.
  static Window& mode_list(Window& w) { return *w.children[0]; }
  static Window& quality_list(Window& w) { return *w.children[1]; }
};

TEST_F(VideoProperties, ListsSixteenBitModesFirstAndSelectsTheCurrentMode) {
  Window* w = open_video();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->first_control(CTRL_TITLE)->text, "Video properties");
  Window& modes = mode_list(*w);
  // Sorted by colour depth first and by size within a depth; the other tests pick modes by their
  // index in this list.
  const char* expected[] = {"640 x 480 x 16 x 60 hz", "800 x 600 x 16 x 60 hz",
                            "640 x 480 x 32 x 60 hz", "800 x 600 x 32 x 60 hz",
                            "1024 x 768 x 32 x 60 hz"};
  ASSERT_EQ(modes.list_count(), 5);
  // The items are controls of the list window itself and begin at first_item_index, not at 0.
  for (int i = 0; i < 5; ++i)
    EXPECT_STREQ(modes.controls[modes.first_item_index() + i]->text, expected[i]) << i;
  EXPECT_EQ(modes.list_selected_index(), 4);  // the null system's 1024 x 768 x 32 at 60
  EXPECT_EQ(quality_list(*w).list_count(), 3);
  EXPECT_EQ(quality_list(*w).list_selected_index(), 0);
}

TEST_F(VideoProperties, AcceptDecidesBetweenPlacingTheWindowResettingTheDeviceAndNothing) {
  // In a window, Accept asks for a placement even when nothing changed; a switch between window
  // and full screen or a new depth buffer needs the display mode applied; an unchanged full screen
  // needs nothing.
  struct Case {
    const char* name;
    bool windowed, depth;          // at opening
    bool flip_window, flip_depth;  // boxes clicked before Accept
    int mode;                      // list item clicked, -1 none
    int command;
  };
  const Case cases[] = {
      {"full screen untouched", false, true, false, false, -1, GUI_CMD_NONE},
      {"window untouched", true, true, false, false, -1, GUI_CMD_PLACE_WINDOW},
      {"window, other mode", true, true, false, false, 1, GUI_CMD_PLACE_WINDOW},
      {"window to full screen", true, true, true, false, -1, GUI_CMD_APPLY_DISPLAY_MODE},
      {"full screen to window", false, true, true, false, -1, GUI_CMD_APPLY_DISPLAY_MODE},
      {"full screen, other mode", false, true, false, false, 2, GUI_CMD_APPLY_DISPLAY_MODE},
      {"full screen, same mode", false, false, false, false, 4, GUI_CMD_NONE},
      {"window, depth changed", true, false, false, true, -1, GUI_CMD_APPLY_DISPLAY_MODE},
      {"full screen, depth changed", false, true, false, true, -1, GUI_CMD_APPLY_DISPLAY_MODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the page opens, because the clicks below flip the boxes from these values.
    g_d3d_app->windowed = c.windowed;
    g_d3d_app->use_24bit_depth = c.depth;
    Window* w = open_video();
    ASSERT_NE(w, nullptr);
    if (c.flip_window) click_control(*w, CTRL_CHECK_BOX, "Render Inside window");
    if (c.flip_depth) click_control(*w, CTRL_CHECK_BOX, "Use 24 bit depth buffer");
    if (c.mode >= 0) click_item(mode_list(*w), c.mode);
    click_control(*w, CTRL_BUTTON, "Accept");
    // Read before the frame at the end of the loop, which runs the command.
    EXPECT_EQ(pending(), c.command);
    EXPECT_FALSE(w->visible);
    // Unequal bools act as an exclusive or: a window (true) with its box clicked (true) gives
    // false, full screen.
    EXPECT_EQ(g_d3d_app->windowed, c.windowed != c.flip_window);
    EXPECT_EQ(g_d3d_app->use_24bit_depth, c.depth != c.flip_depth);
    // Running it here also keeps one case's command from being left over for the next.
    frame();  // runs the command
  }
}

TEST_F(VideoProperties, TheChosenModeBecomesTheDisplayModeForTheWindowsNewSize) {
  g_d3d_app->windowed = 1;
  Window* w = open_video();
  ASSERT_NE(w, nullptr);
  // Item 1 is 800 x 600 at 16 bits and item 3 the same size at 32, so between the two only the
  // format tells whether the whole mode was taken over.
  click_item(mode_list(*w), 1);
  click_control(*w, CTRL_BUTTON, "Accept");
  EXPECT_EQ(g_d3d_app->display_mode.width, 800);
  EXPECT_EQ(g_d3d_app->display_mode.height, 600);
  EXPECT_EQ(g_d3d_app->display_mode.format, FMT_R5G6B5);
  w = open_video();
  click_item(mode_list(*w), 3);
  click_control(*w, CTRL_BUTTON, "Accept");
  EXPECT_EQ(g_d3d_app->display_mode.width, 800);
  EXPECT_EQ(g_d3d_app->display_mode.format, FMT_X8R8G8B8);
}

TEST_F(VideoProperties, WithoutAMatchingModeNothingIsSelectedAndAcceptKeepsTheDisplayMode) {
  // 1280 x 1024 at 75 Hz is none of the five listed modes. The system's mode and the program's are
  // both set to it, so they agree with each other and only the list lacks it.
  system().display = {1280, 1024, 75, FMT_X8R8G8B8};
  g_d3d_app->windowed = 0;
  g_d3d_app->display_mode = {1280, 1024, 75, FMT_X8R8G8B8};
  Window* w = open_video();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(mode_list(*w).list_selected_index(), -1);
  click_control(*w, CTRL_BUTTON, "Accept");
  EXPECT_EQ(pending(), GUI_CMD_NONE);
  EXPECT_EQ(g_d3d_app->display_mode.width, 1280);
  EXPECT_EQ(g_d3d_app->display_mode.refresh_rate, 75);
}

TEST_F(VideoProperties, CancelOnlyHidesAndTheTabsOpenTheOtherSettings) {
  g_d3d_app->windowed = 0;
  Window* w = open_video();
  ASSERT_NE(w, nullptr);
  // Item 0 is 640 x 480, so a width of 640 afterwards would mean that Cancel had applied the
  // choice.
  click_item(mode_list(*w), 0);
  click_control(*w, CTRL_BUTTON, "Cancel");
  EXPECT_FALSE(w->visible);
  EXPECT_EQ(pending(), GUI_CMD_NONE);
  EXPECT_EQ(g_d3d_app->windowed, 0);
  EXPECT_NE(g_d3d_app->display_mode.width, 640);

  w = open_video();
  click_control(*w, CTRL_TAB, "Graphics");
  EXPECT_FALSE(w->visible);
  // The tab hides this page at once but only leaves a command; the other page is there after the
  // next frame has run it.
  EXPECT_EQ(pending(), GUI_CMD_OPEN_GRAPHIC_OPTIONS);
  frame();
  Window* options = g_gui->find_dialog(screen_graphic_options);
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->visible);
}

}  // namespace
