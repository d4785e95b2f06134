// The Robot Menu through the window procedure: a right click on a robot selects it and opens
// the menu at the mouse; the menu hides once a second check finds the mouse off it; its
// buttons choose layouts, post the loading and editing commands and remove the robot. Also
// the hotkeys and joystick actions that open screens and choose layouts.

#include "audio/joystick.h"
#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/bundled_world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Stands for the screens that are not under test here; like the panels, it opens at a
// rectangle it is given.
template <int N>
int stand_in(Window* w, int message) {
  if (message == GM_CREATE) {
    float r[4] = {-0.3f, -0.3f, 0.3f, 0.3f};
    if (w->use_stored_rect)
      for (int i = 0; i < 4; ++i) r[i] = w->frame_rect[i];
    w->visible = 1;
    w->build_frame(r[0], r[1], r[2], r[3], FRAME_DIALOG_RESIZABLE);
  }
  return 0;
}

struct RobotMenu : BundledWorldFixture {
  void SetUp() override {
    clear_screen_procedures();
    register_screens();
    set_screen_procedure(ScreenId::robot_axes, stand_in<0>);
    set_screen_procedure(ScreenId::robot_structure, stand_in<1>);
    set_screen_procedure(ScreenId::robot_program, stand_in<2>);
    set_screen_procedure(ScreenId::data, stand_in<3>);
    set_screen_procedure(ScreenId::load_program, stand_in<4>);
    set_screen_procedure(ScreenId::edit_robot, stand_in<5>);
    set_screen_procedure(ScreenId::scene_edit, stand_in<6>);
    set_screen_procedure(ScreenId::load_robot, stand_in<7>);
    start(false);
    g_scene_proxie->num_birds = 0;
    leave_start_screen();  // a fresh world
    tick();                // the GUI enters the simulation
    Camera& camera = scene().camera;
    // Eight units back from the origin and two up, which brings the first cart into view.
    // robot_pixel needs the camera's matrices, so the camera is set up before any test clicks.
    camera.set_position(0.0f, 2.0f, -8.0f);
    camera.frame_move(0.0f, 0.0f);
    camera.set_projection(true);
    ASSERT_TRUE(scene().add_robot("cart.cfg", false));
    ASSERT_TRUE(scene().add_robot("cart.cfg", false));
    // Both carts come from the same file and would start in the same place; moving this one leaves
    // robots[0] as the one under the mouse.
    scene().robots[1]->set_position(30.0f, 0.0f, 30.0f);  // out of the way
    scene().robots[1]->scatter_parts();
  }
  void TearDown() override {
    BundledWorldFixture::TearDown();
    clear_screen_procedures();
  }
  void tick(int ms = 40) {
    // The clock moves first, so the scene sees the elapsed time in this tick. Tests reach longer
    // spans by repeating ticks.
    platform.advance(ms);
    scene().tick();
    scene().render();  // the GUI's matrices, as drawing makes them
  }
  void mouse(EventKind kind, int button, int x, int y) { send_mouse(kind, button, x, y); }
  void key(int code, bool shift = false) { send_key(code, shift); }
  // The pixel where the first robot's first part shows.
  void robot_pixel(int& x, int& y) {
    Vector3 p = scene().robots[0]->components[0]->parts[0]->world_position();
    const Camera& camera = scene().camera;
    // From world to camera space and then through the projection, which gives -1 to 1 across the
    // visible picture.
    Vector3 s = vec3_transform_coord(p, camera.inverse_world * camera.projection);
    // A value of 0 maps to the middle, pixel 400 of a width of 800. The next line flips the sign
    // because pixel rows count downwards, so 1 becomes row 0.
    x = static_cast<int>((s.x * 0.5f + 0.5f) * app->d3d_app->back_buffer_width);
    y = static_cast<int>((0.5f - s.y * 0.5f) * app->d3d_app->back_buffer_height);
  }
  void right_click_robot() {
    int x = 0, y = 0;
    robot_pixel(x, y);
    // The move comes first, so the mouse position is already on the robot when the button goes
    // down.
    mouse(EventKind::mouse_move, 0, x, y);
    mouse(EventKind::mouse_down, 1, x, y);
    mouse(EventKind::mouse_up, 1, x, y);
    tick();
  }
  Window* menu() const { return g_gui->find_dialog(screen_robot_menu); }
  bool shown(WindowProcedure p) const {
    Window* w = g_gui->find_dialog(p);
    // A hidden dialog can still be found, so existing is not enough; it must be visible too.
    return w && w->visible;
  }
  // GUI units of a point of the menu to window pixels.
  void menu_pixel(float x, float y, int& px, int& py) {
    Window& m = *menu();
    float gx = m.position_x() + x, gy = m.position_y() + y;
    GuiPainter& p = *g_painter;
    // The way back from GUI units: a point at -gui_half_width gives pixel 0, and one at 0 gives
    // the middle. Needs a menu that has been opened, since menu() is followed without a check.
    px = static_cast<int>((gx / p.gui_half_width + 1.0f) * 0.5f * app->d3d_app->back_buffer_width);
    py =
        static_cast<int>((1.0f - gy / p.gui_half_height) * 0.5f * app->d3d_app->back_buffer_height);
  }
  // Button n (0 at the top) of the menu, clicked as a user does.
  void click_menu_button(int n) {
    int x = 0, y = 0;
    // Buttons are 0.1 apart, with the first one's middle 0.05 above the menu's position. Button 2
    // is hit at -0.15, the point the hiding test uses for "Show Axes".
    menu_pixel(0.1f, 0.05f - 0.1f * n, x, y);
    mouse(EventKind::mouse_move, 0, x, y);
    mouse(EventKind::mouse_down, 0, x, y);
    mouse(EventKind::mouse_up, 0, x, y);
    tick();
  }
};

TEST_F(RobotMenu, ARightClickOnARobotSelectsItAndOpensTheMenuAtTheMouse) {
  EXPECT_EQ(scene().selected_robot, nullptr);
  int x = 0, y = 0;
  // Taken before the click; right_click_robot works out the same pixel because nothing has moved
  // in between.
  robot_pixel(x, y);
  right_click_robot();
  EXPECT_EQ(scene().selected_robot, scene().robots[0]);
  ASSERT_TRUE(shown(screen_robot_menu));
  GuiPainter& p = *g_painter;
  // Turns the pixel into -1 to 1 and then into GUI units, the reverse of menu_pixel.
  float ndc_x = 2.0f * x / app->d3d_app->back_buffer_width - 1.0f;
  float ndc_y = 1.0f - 2.0f * y / app->d3d_app->back_buffer_height;
  EXPECT_NEAR(menu()->position_x(), ndc_x * p.gui_half_width, 1e-4f);
  EXPECT_NEAR(menu()->position_y(), ndc_y * p.gui_half_height, 1e-4f);
  EXPECT_EQ(menu()->frame_type, FRAME_DIALOG_RESIZABLE);
}

TEST_F(RobotMenu, ARightClickOnTheGroundOpensNoMenu) {
  mouse(EventKind::mouse_down, 1, 5, app->d3d_app->back_buffer_height - 5);
  mouse(EventKind::mouse_up, 1, 5, app->d3d_app->back_buffer_height - 5);
  tick();
  // Null and not just hidden: the menu was not created at all.
  EXPECT_EQ(menu(), nullptr);
  EXPECT_EQ(scene().selected_robot, nullptr);
}

TEST_F(RobotMenu, StaysWhileTheMouseIsOnItAndHidesWithinASecondOfLeaving) {
  right_click_robot();
  // Thirty ticks of 100 ms make three seconds, well past the one second after which the menu would
  // hide if the mouse were off it.
  for (int i = 0; i < 30; ++i) tick(100);
  EXPECT_TRUE(shown(screen_robot_menu)) << "the mouse stayed where the menu opened";
  int x = 0, y = 0;
  menu_pixel(0.1f, -0.15f, x, y);  // on "Show Axes"
  mouse(EventKind::mouse_move, 0, x, y);
  for (int i = 0; i < 30; ++i) tick(100);
  EXPECT_TRUE(shown(screen_robot_menu));
  mouse(EventKind::mouse_move, 0, 2, 2);  // off the menu
  tick(100);
  EXPECT_TRUE(shown(screen_robot_menu));
  // With the tick above this makes 1.1 seconds off the menu, enough for one check at whatever
  // point of the second the mouse left.
  for (int i = 0; i < 10; ++i) tick(100);
  EXPECT_FALSE(shown(screen_robot_menu));
  EXPECT_EQ(g_scene_proxie->selection_count, 0);
  right_click_robot();  // shown again
  EXPECT_TRUE(shown(screen_robot_menu));
}

TEST_F(RobotMenu, ButtonsChooseLayoutsAndPostCommandsThenHide) {
  struct Case {
    int button;
    int layout;              // -1: the layout is not changed
    WindowProcedure opened;  // the panel the layout opens, or the command's screen
  };
  const Case cases[] = {
      {2, 1, stand_in<0>}, {1, 2, stand_in<2>}, {0, 0, stand_in<4>}, {3, -1, stand_in<5>}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // A layout that no case chooses, so that 5 afterwards proves the button left the layout alone.
    g_scene_proxie->screen_layout = 5;
    right_click_robot();
    ASSERT_TRUE(shown(screen_robot_menu));
    click_menu_button(c.button);
    EXPECT_FALSE(shown(screen_robot_menu));
    EXPECT_EQ(g_scene_proxie->screen_layout, c.layout < 0 ? 5 : c.layout);
    EXPECT_TRUE(shown(c.opened));
    g_gui->close_transient_dialogs();
    // Closing the dialogs or opening an editor can leave the toolbar away, so it is put back to
    // give each case the same start.
    if (!shown(screen_tools)) g_gui->open_screen(ScreenId::tools);
  }
}

TEST_F(RobotMenu, RemoveRobotRemovesTheSelectedRobotAndChoosesLayoutZero) {
  // Kept as a pointer, because the removal moves the second robot down to index 0.
  Robot* second = scene().robots[1];
  right_click_robot();
  // Any layout but 0 would do; it makes the change to 0 visible.
  g_scene_proxie->screen_layout = 3;
  click_menu_button(4);
  EXPECT_EQ(scene().robot_count, 1);
  EXPECT_EQ(scene().robots[0], second);
  EXPECT_EQ(scene().selected_robot, nullptr);
  EXPECT_EQ(g_scene_proxie->screen_layout, 0);
  EXPECT_FALSE(shown(screen_robot_menu));
}

TEST_F(RobotMenu, RemoveRobotWithoutASelectedRobotLeavesTheMenuOpen) {
  right_click_robot();
  // Taken away while the menu is open. The button then has nothing to remove, so both robots stay
  // and the menu does not hide.
  scene().selected_robot = nullptr;
  click_menu_button(4);
  EXPECT_EQ(scene().robot_count, 2);
  EXPECT_TRUE(shown(screen_robot_menu));
}

TEST_F(RobotMenu, LettersAndF9OpenTheirScreensAndStepTheLayouts) {
  key('L');
  EXPECT_TRUE(shown(screen_robot_log));
  key('L');
  EXPECT_FALSE(shown(screen_robot_log));
  key('R');
  EXPECT_TRUE(shown(stand_in<7>));
  // Opened so that T has more than the toolbar to hide: the first T takes both away, the second
  // brings the toolbar back.
  g_gui->open_screen(ScreenId::scene_edit);
  ASSERT_TRUE(shown(screen_tools));
  key('T');
  EXPECT_FALSE(shown(screen_tools));
  EXPECT_FALSE(shown(stand_in<6>));
  key('T');
  EXPECT_TRUE(shown(screen_tools));
  g_scene_proxie->gui_list_focus = 1;  // a list has the keyboard: letters do nothing here
  key('L');
  EXPECT_FALSE(shown(screen_robot_log));
  g_scene_proxie->screen_layout = 8;
  key(VK_F9);  // function keys still act
  // The layouts run from 0 to 8, and stepping on from 8 starts again at 0.
  EXPECT_EQ(g_scene_proxie->screen_layout, 0);
  key(VK_F9);
  EXPECT_EQ(g_scene_proxie->screen_layout, 1);
  EXPECT_TRUE(shown(stand_in<0>));
}

// Through the joystick's hook as start-up fills it: button i of device 0 runs action i.
TEST_F(RobotMenu, JoystickActionsChangeTheLayoutAndClearTheScreen) {
  auto press_button = [](int action) {
    // The hook takes a button number one above the action, so action 2 is sent as button 3.
    EXPECT_TRUE(g_joystick->button_action(action + 1, 1000)) << action;
  };
  struct Case {
    int action, from, to;
  };
  // Action 2 steps to the next layout, wrapping from 8 to 0; actions 4 and 5 go straight to
  // layouts 1 and 2. The last case leaves layout 2 and its panel open for the checks below.
  const Case cases[] = {{2, 8, 0}, {2, 3, 4}, {4, 6, 1}, {5, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    g_scene_proxie->screen_layout = c.from;
    press_button(c.action);
    EXPECT_EQ(g_scene_proxie->screen_layout, c.to);
  }
  EXPECT_TRUE(shown(stand_in<2>));
  // Closed beforehand, so that the toolbar seen at the end must have been reopened by action 3.
  g_gui->close_screen(ScreenId::tools);
  press_button(3);
  EXPECT_EQ(g_scene_proxie->screen_layout, 0);
  EXPECT_FALSE(shown(stand_in<2>)) << "the open dialogs are closed";
  EXPECT_TRUE(shown(screen_tools)) << "and the toolbar is back";
}

}  // namespace

namespace {

// The Tools toolbar's robot buttons on a world with robots.
struct ToolbarOnRobots : RobotMenu {
  void click_tool(int n) {
    GuiPainter& p = *g_painter;
    float x = 0.95f * p.gui_half_width;
    // Tools are stacked downwards from 0.1 below the top edge, 0.11 of the half height apart, and
    // the click lands about halfway down one. With a half height of 1, tool 10 is clicked at 1 -
    // 0.1 - 1.1 - 0.05 = -0.25.
    float y = p.gui_half_height - 0.1f - 0.11f * p.gui_half_height * n - 0.05f * p.gui_half_height;
    int px =
        static_cast<int>((x / p.gui_half_width + 1.0f) * 0.5f * app->d3d_app->back_buffer_width);
    int py =
        static_cast<int>((1.0f - y / p.gui_half_height) * 0.5f * app->d3d_app->back_buffer_height);
    mouse(EventKind::mouse_move, 0, px, py);
    mouse(EventKind::mouse_down, 0, px, py);
    mouse(EventKind::mouse_up, 0, px, py);
    tick();
  }
  std::vector<int> running() const {
    std::vector<int> out;
    for (int i = 0; i < scene().robot_count; ++i) out.push_back(scene().robots[i]->running);
    return out;
  }
  // Const so that running() can call it; within this fixture it hides the scene() that RobotMenu
  // uses.
  Scene& scene() const { return *app->scene; }
};

TEST_F(ToolbarOnRobots, GoBreakAndRestartActOnEveryRobot) {
  for (int i = 0; i < scene().robot_count; ++i) scene().robots[i]->load_program("cart.txt");
  click_tool(10);  // Go
  EXPECT_EQ(running(), (std::vector<int>{1, 1}));
  click_tool(11);  // Break
  EXPECT_EQ(running(), (std::vector<int>{0, 0}));
  // Started again so that Restart has running programs to stop; the robots stay stopped afterwards
  // until the next Go.
  click_tool(10);
  for (int i = 0; i < 5; ++i) tick();
  click_tool(12);  // Restart
  EXPECT_EQ(running(), (std::vector<int>{0, 0}));
}

TEST_F(ToolbarOnRobots, ResetPositionPutsTheRobotsBackAndStopsThem) {
  g_physics->rebuild(false);  // the poses the scene stores
  Robot& robot = *scene().robots[0];
  Vector3 stored = robot.components[0]->parts[0]->world_position();
  robot.load_program("cart_patrol.txt");
  click_tool(10);  // Go: the cart drives off
  for (int i = 0; i < 60; ++i) tick();
  Vector3 driven = robot.components[0]->parts[0]->world_position();
  // Makes sure the cart really left its place, or the comparison after the reset would prove
  // nothing. Height is ignored, since only the way along the ground counts.
  ASSERT_GT(std::hypot(driven.x - stored.x, driven.z - stored.z), 0.2f);
  g_scene_proxie->log_message("old line");
  click_tool(13);  // Reset Position
  // Fetched from the scene again and not through the earlier reference, as the reset may have put
  // other objects there.
  Robot& again = *scene().robots[0];
  Vector3 back = again.components[0]->parts[0]->world_position();
  EXPECT_NEAR(back.x, stored.x, 1e-2f);
  EXPECT_NEAR(back.z, stored.z, 1e-2f);
  EXPECT_EQ(running(), (std::vector<int>{0, 0}));
  // Bounded by kLogLines as well as by the count, so the index stays inside the stored lines.
  for (int i = 0; i < g_scene_proxie->log_count && i < kLogLines; ++i)
    EXPECT_STRNE(g_scene_proxie->log_lines[i], "old line");
}

TEST_F(ToolbarOnRobots, ToggleViewTurnsTheCameraThroughItsModesOnlyWithASelectedRobot) {
  scene().set_camera_mode(CAMERA_FREE);
  click_tool(7);
  EXPECT_EQ(scene().camera_mode, CAMERA_FREE) << "no robot selected";
  scene().select_robot(0);
  // The order of the modes, starting from free: three clicks go once round and end where they
  // began.
  const int modes[] = {CAMERA_MOUNTED, CAMERA_CHASE, CAMERA_FREE};
  for (int mode : modes) {
    click_tool(7);
    EXPECT_EQ(scene().camera_mode, mode);
  }
}

}  // namespace
