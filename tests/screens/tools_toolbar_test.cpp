// The Tools toolbar's buttons and the nine arrangements of the robot panels.

#include "support/gui_driver.h"

#include "gui/gui_manager.h"
#include "render/gui_command.h"
#include "screens/screens.h"

namespace {

// Stand-ins for screens that are asked for by their place in the table of screens; like the
// panels, they open at a rectangle they are given.
template <int N>
int stand_in(Window* w, int message) {
  // Saved first because test_resizable may build the frame at a rectangle of its own on GM_CREATE.
  // When the opener asked for a stored rectangle, the frame is then built again at the saved one.
  float given[4] = {w->frame_rect[0], w->frame_rect[1], w->frame_rect[2], w->frame_rect[3]};
  int result = test_resizable(w, message);
  if (message == GM_CREATE && w->use_stored_rect)
    w->build_frame(given[0], given[1], given[2], given[3], FRAME_DIALOG_RESIZABLE);
  return result;
}

struct ToolsToolbar : GuiDriver {
  ToolsToolbar() {
    register_screens();
    set_screen_procedure(ScreenId::robot_axes, stand_in<0>);
    set_screen_procedure(ScreenId::robot_structure, stand_in<1>);
    set_screen_procedure(ScreenId::robot_program, stand_in<2>);
    set_screen_procedure(ScreenId::data, stand_in<3>);
    set_screen_procedure(ScreenId::robot_log, stand_in<4>);
    set_screen_procedure(ScreenId::scene_edit, stand_in<5>);
    set_screen_procedure(ScreenId::graphic_options, stand_in<6>);
    set_screen_procedure(ScreenId::keys, stand_in<7>);
    set_screen_procedure(ScreenId::load_situation, stand_in<8>);
    set_screen_procedure(ScreenId::load_robot, stand_in<9>);
    set_screen_procedure(ScreenId::load_program, stand_in<10>);
    set_screen_procedure(ScreenId::edit_robot, stand_in<11>);
    enter_simulation();
    frame();  // the toolbar's matrices, as its first drawing makes them
  }
  // The middle of button n (0 at the top), as a user finds it.
  float button_x() const { return 0.95f * painter.gui_half_width; }
  float button_y(int n) const {
    float H = painter.gui_half_height;
    // The 0.1 at the top is a fixed distance, while the pitch of 0.11 and the half button of 0.05
    // scale with H. With H = 1, button 0 is centred at 0.85 and button 15 at -0.8.
    return H - 0.1f - 0.11f * H * n - 0.05f * H;
  }
  void click_button(int n) { click(button_x(), button_y(n)); }
  void press_button(int n) { press(button_x(), button_y(n)); }
  // Releases without running a frame, which lets a test look at the state between the click and
  // the next update.
  void release_button(int n) { gui.mouse_up(px(button_x()), py(button_y(n)), 0); }
  Window* tools() const { return gui.find_dialog(screen_tools); }
  bool shown(WindowProcedure p) const {
    Window* w = gui.find_dialog(p);
    // A missing window and a hidden one both count as not shown; tests that care about the
    // difference call find_dialog themselves.
    return w && w->visible;
  }
};

TEST_F(ToolsToolbar, IsBuiltAtTheRightEdgeWithSixteenButtonsAndSurvivesEsc) {
  Window* t = tools();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->esc_proof, 1);
  int buttons = 0;
  for (int i = 0; i < t->control_count; ++i) buttons += t->controls[i]->type == CTRL_BUTTON;
  EXPECT_GE(buttons, 16);
  EXPECT_NEAR(t->frame_rect[0], 0.9f * painter.gui_half_width, 1e-5f);
}

TEST_F(ToolsToolbar, LoadingAndEditingButtonsPostTheCommandThatOpensTheirScreen) {
  struct Case {
    int button;
    WindowProcedure screen;
    bool closes_toolbar;
  };
  // Button 9 has to come last: it closes the toolbar, and each round begins by asserting that the
  // toolbar is shown.
  const Case cases[] = {{0, stand_in<8>, false},
                        {1, stand_in<9>, false},
                        {2, stand_in<10>, false},
                        {9, stand_in<11>, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(shown(screen_tools));
    press_button(c.button);
    release_button(c.button);  // the command waits in the painter for the next update
    EXPECT_FALSE(shown(c.screen));
    frame();
    EXPECT_TRUE(shown(c.screen));
    EXPECT_EQ(shown(screen_tools), !c.closes_toolbar);
  }
}

TEST_F(ToolsToolbar, PanelButtonsToggleTheScreenTheyAskForByItsId) {
  struct Case {
    int button;
    WindowProcedure screen;
  };
  const Case cases[] = {
      {3, stand_in<0>}, {4, stand_in<1>}, {5, stand_in<2>}, {14, stand_in<6>}, {15, stand_in<7>}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    click_button(c.button);
    Window* opened = gui.find_dialog(c.screen);
    ASSERT_TRUE(shown(c.screen));
    click_button(c.button);  // the same window is hidden, then shown again
    EXPECT_FALSE(shown(c.screen));
    click_button(c.button);
    // The same pointer as after the first click means the window was kept while hidden, not built
    // a second time.
    EXPECT_EQ(gui.find_dialog(c.screen), opened);
    EXPECT_TRUE(shown(c.screen));
    gui.close_screen(ScreenId::keys);
  }
}

TEST_F(ToolsToolbar, EditSceneOpensTheEditToolbarClosesThisOneAndClearsTheLog) {
  // Gives the log a line to lose, so the zero count below means it was cleared.
  proxie.log_message("old line");
  click_button(8);
  EXPECT_TRUE(shown(stand_in<5>));
  EXPECT_FALSE(shown(screen_tools));
  EXPECT_EQ(proxie.log_count, 0);
}

TEST_F(ToolsToolbar, ToggleLayoutAsksForTheNextLayoutAndRobotButtonsWithoutRobotsDoNothing) {
  click_button(6);
  EXPECT_EQ(services.layouts, 1);
  // The services object records the request, and -1 asks for the layout after the current one, as
  // apply_screen_layout(-1) does in the tests below.
  EXPECT_EQ(services.last_layout, -1);
  for (int button : {7, 10, 11, 12}) click_button(button);  // no scene, no robots: no crash
  // Still 1, so none of the four robot buttons asked for a layout either.
  EXPECT_EQ(services.layouts, 1);
}

struct ScreenLayouts : ToolsToolbar {
  static constexpr WindowProcedure kPanels[5] = {stand_in<0>, stand_in<1>, stand_in<2>, stand_in<3>,
                                                 stand_in<4>};
  // Which of axes, structure, program, data, log are showing.
  std::vector<bool> showing() const {
    std::vector<bool> result;
    for (WindowProcedure p : kPanels) result.push_back(shown(p));
    return result;
  }
};

TEST_F(ScreenLayouts, EachLayoutShowsItsPanelsAndConsoleAndTheOneAfterEightIsZero) {
  struct Case {
    std::vector<bool> panels;
    int console;
  };
  // Indexed by layout number. Layouts 2 and 7 show the same panels and differ in the console; 3
  // and 8 agree in both, so only the number tells them apart here.
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, 1}, {{1, 1, 0, 0, 0}, 1}, {{0, 0, 1, 1, 0}, 1},
      {{0, 0, 1, 0, 1}, 0}, {{0, 0, 1, 0, 0}, 1}, {{0, 0, 0, 1, 0}, 1},
      {{0, 0, 0, 0, 1}, 0}, {{0, 0, 1, 1, 0}, 0}, {{0, 0, 1, 0, 1}, 0},
  };
  // Ten steps from layout 0 visit 1 to 8, then 9 % 9 = 0, then 1 again, which checks the wrap and
  // the step after it.
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    gui.apply_screen_layout(-1);
    EXPECT_EQ(proxie.screen_layout, n % 9);
    EXPECT_EQ(showing(), cases[n % 9].panels);
    EXPECT_EQ(proxie.console_visible, cases[n % 9].console);
  }
  // A number past the end is clamped to 8, not wrapped, which would have given 12 % 9 = 3. The
  // loop left layout 1, so the 8 comes from this call.
  gui.apply_screen_layout(12);
  EXPECT_EQ(proxie.screen_layout, 8);
}

TEST_F(ScreenLayouts, PanelsOpenAtTheirRectanglesAtTheLeftEdge) {
  float hw = painter.gui_half_width, hh = painter.gui_half_height;
  gui.apply_screen_layout(3);
  Window* program = gui.find_dialog(stand_in<2>);
  Window* log = gui.find_dialog(stand_in<4>);
  ASSERT_NE(program, nullptr);
  ASSERT_NE(log, nullptr);
  // Rectangles are left, bottom, right, top. Both panels take the left quarter of the view,
  // program above the middle and log below it, with a gap of 0.002 between them.
  const float program_rect[4] = {-hw, 0, -0.5f * hw, hh};
  const float log_rect[4] = {-hw, -hh, -0.5f * hw, -0.002f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(program->frame_rect[i], program_rect[i], 1e-5f);
    EXPECT_NEAR(log->frame_rect[i], log_rect[i], 1e-5f);
  }
  gui.apply_screen_layout(7);
  // In layout 7 the data panel is wider: from -hw to -0.25 hw is three eighths of the view.
  EXPECT_NEAR(gui.find_dialog(stand_in<3>)->frame_rect[2], -0.25f * hw, 1e-5f);
}

TEST_F(ScreenLayouts, InTheSceneEditorALayoutLeavesTheEditorFirst) {
  gui.open_screen(ScreenId::scene_edit);
  // The editor's state is put together by hand: its screen open, the toolbar hidden and a nonzero
  // mode. One layout call must then close the editor, bring the toolbar back and still apply
  // layout 4.
  tools()->visible = 0;
  proxie.editor_mode = 0x100;
  gui.apply_screen_layout(4);
  EXPECT_FALSE(shown(stand_in<5>));
  EXPECT_TRUE(shown(screen_tools));
  EXPECT_EQ(services.sounds, 1);
  EXPECT_EQ(proxie.screen_layout, 4);
}

}  // namespace
