// Load Robot and Load Program driven as a user does: clicks on list items, buttons and the
// message box's answers, on a copy of the bundled data with files of the test's own.

#include "gui/gui_manager.h"
#include "gui/message_box.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/bundled_world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands for the screens that are not under test here.
int stand_in(Window* w, int message) {
  // The GUI shows a dialog only once it is visible and has a frame, so both are set on creation.
  // Other messages get 0. One procedure stands in for three screens, so finding it shows that one
  // of them opened, not which.
  if (message == GM_CREATE) {
    w->visible = 1;
    w->build_frame(-0.3f, -0.3f, 0.3f, 0.3f, FRAME_DIALOG_RESIZABLE);
  }
  return 0;
}

// Shared set-up for both groups of tests. A test sets up files, opens its screen through a pending
// command, then clicks and reads the windows back. Each click runs one frame before the helper
// returns, so its immediate effects can be checked at once.
struct LoadingScreens : BundledWorldFixture {
  void SetUp() override {
    clear_screen_procedures();
    register_screens();
    // These go in after register_screens, so that they replace the real procedures for the three
    // ids.
    for (ScreenId id : {ScreenId::robot_program, ScreenId::data, ScreenId::edit_robot})
      set_screen_procedure(id, stand_in);
    start(false);
    g_scene_proxie->num_birds = 0;
    scene().populate();
    frame();  // the GUI enters the simulation
    // Above the ground and looking down at it, the camera gives the view's ray a ground point to
    // meet. With x, yaw and pitch all away from zero, a robot put at the origin or straight ahead
    // would not match that point by chance.
    Camera& camera = scene().camera;
    camera.set_position(2.0f, 4.0f, -10.0f);
    // Turned to the side and tilted; the view angles hold the camera there from frame to frame.
    camera.pitch = scene().input.view_pitch = -0.4f;
    camera.yaw = scene().input.view_yaw = 0.3f;
    camera.frame_move(-0.4f, 0.3f);
    camera.set_projection(true);
  }
  void TearDown() override {
    // Closed as the program's root closes them, while the world their previews show exists.
    if (g_gui) g_gui->close_transient_dialogs();
    BundledWorldFixture::TearDown();
    clear_screen_procedures();
  }
  // One turn of the program: the clock moves on by 40, then the scene ticks and draws. Commands
  // and clicks take effect through this, which is why the helpers call it after sending them.
  void frame() {
    platform.advance(40);
    scene().tick();
    scene().render();  // the GUI's matrices, as drawing makes them
  }
  // A point of a window in its own units, to window pixels.
  void pixel_of(const Window& w, float x, float y, int& px, int& py) {
    // A window's position is relative to its parent, so the positions are summed up to the root,
    // which gives a point in the GUI's own units with the origin at the centre of the view.
    for (const Window* up = &w; up; up = up->parent) {
      x += up->position_x();
      y += up->position_y();
    }
    const D3DApp& d3d = *app->d3d_app;
    // Maps -gui_half_width..gui_half_width to 0..back_buffer_width. At a width of 640, x = 0 gives
    // 0.5 * 640 = 320, and the left edge gives 0.
    px = static_cast<int>(
        std::lround((x / g_painter->gui_half_width + 1.0f) * 0.5f * d3d.back_buffer_width));
    // The sign is turned because GUI y grows upwards and pixel y downwards: y = gui_half_height
    // gives row 0.
    py = static_cast<int>(
        std::lround((1.0f - y / g_painter->gui_half_height) * 0.5f * d3d.back_buffer_height));
  }
  // Aims at the middle of the control, moved by offset_y, so the control has to be where the mouse
  // can reach it. The pointer moves there before the button goes down, and press and release both
  // arrive before the one frame that follows.
  void click_at(const Window& w, const Control& c) {
    int x = 0, y = 0;
    pixel_of(w, 0.5f * (c.x1 + c.x2), 0.5f * (c.y1 + c.y2) + c.offset_y, x, y);
    send_mouse(EventKind::mouse_move, 0, x, y);
    send_mouse(EventKind::mouse_down, 0, x, y);
    send_mouse(EventKind::mouse_up, 0, x, y);
    frame();
  }
  // The control with that text in the window, as a user finds it by its caption.
  Control* control_with_text(const Window& w, const char* text) {
    // Compares the whole text and returns the first match. Controls without text are passed over,
    // and null means that no caption matched.
    for (int i = 0; i < w.control_count; ++i)
      if (w.controls[i]->text && std::strcmp(w.controls[i]->text, text) == 0) return w.controls[i];
    return nullptr;
  }
  // A failed ASSERT leaves this helper, not the test that called it. The test then runs on, with
  // the missing caption in the failure message.
  void click_button(const Window& w, const char* text) {
    Control* button = control_with_text(w, text);
    ASSERT_NE(button, nullptr) << text;
    click_at(w, *button);
  }
  void click_item(const Window& list, const char* text) {
    Control* item = control_with_text(list, text);
    ASSERT_NE(item, nullptr) << text;
    click_at(list, *item);
  }
  // Chooses an item without a click, which would bring the screen above the question.
  void choose(Window& list, const char* text) {
    // Setting the selection does not by itself stand for a click, so the parent is told as well.
    // The order matters: the parent must find the new row chosen when it is notified.
    list.list_select_text(text);
    list.notify_parent_selection();
  }
  // The texts of the rows in list order. Counting starts at first_item_index, since a list may
  // hold controls of its own before its items. Every item must have a text.
  std::vector<std::string> items(const Window& list) {
    std::vector<std::string> out;
    for (int i = list.first_item_index(); i < list.control_count; ++i)
      out.emplace_back(list.controls[i]->text);
    return out;
  }
  Window* box() const { return g_gui->find_dialog(screen_message_box); }
  // True only for a dialog that both exists and is visible, so a closed screen and a hidden one
  // read the same.
  bool shown(WindowProcedure p) const {
    Window* w = g_gui->find_dialog(p);
    return w && w->visible;
  }
  void answer(const char* button) {
    ASSERT_TRUE(shown(screen_message_box));
    click_button(*box(), button);
  }
  // The box must be open, as it is used without a check. A missing label or text reads as an empty
  // string, which then fails the comparison with the expected question.
  std::string box_text() const {
    const Control* label = box()->first_control(CTRL_LABEL);
    return label && label->text ? label->text : "";
  }
};

// The four lists and panes are reached by their place among the screen's children, so the order in
// which the screen creates them matters here. The accessors need open() to have run first, because
// they use the dialog without a check.
struct LoadRobot : LoadingScreens {
  void open() {
    // The same way in as the menu's: the command is left pending and the next frame carries it
    // out.
    g_painter->pending_command = GUI_CMD_OPEN_LOAD_ROBOT;
    frame();
    ASSERT_TRUE(shown(screen_load_robot));
  }
  Window& screen() const { return *g_gui->find_dialog(screen_load_robot); }
  Window& robots() const { return *screen().children[0]; }
  Window& components() const { return *screen().children[1]; }
  Window& description() const { return *screen().children[2]; }
  Window& loaded() const { return *screen().children[3]; }
  const char* picture_caption() const { return screen().first_control(CTRL_PICTURE)->text; }
  // Where the view's ray meets the ground.
  void view_ground(float& x, float& z) {
    // Row 2 of the matrix is the direction of view and row 3 the camera's position.
    const Matrix& m = *g_scene_proxie->camera_world;
    ASSERT_LT(m.m[2][1], -0.25f) << "the view looks down at the ground";
    // The ray is position + t * direction, and t is chosen so that y becomes 0. From a height of
    // 4, with a pitch of -0.4, the direction's y is about -0.39 and t about 10.3. The assertion
    // above keeps the divisor well away from zero.
    float t = m.m[3][1] / -m.m[2][1];
    x = m.m[3][0] + t * m.m[2][0];
    z = m.m[3][2] + t * m.m[2][2];
  }
};

TEST_F(LoadRobot, ListsTheFilesByNameAndNoLoadedRobotWhenThereIsNone) {
  data.write("robots/ab.cfg", "");      // two characters: left out
  data.write("robots/my.bot.cfg", "");  // cut at its last dot
  open();
  std::vector<std::string> names = items(robots());
  // The rows come sorted by name: my.bot, written by this test, stands between copter and
  // rocket_cart.
  EXPECT_EQ(names, (std::vector<std::string>{"arm", "car", "cart", "copter", "my.bot",
                                             "rocket_cart", "turret"}));
  // The number of components in the bundled data, which has to follow any change there.
  EXPECT_EQ(items(components()).size(), 6u);
  EXPECT_TRUE(items(loaded()).empty());
  EXPECT_EQ(loaded().list_selected_index(), -1);
}

TEST_F(LoadRobot, AddRobotPutsTheChosenRobotWhereTheViewMeetsTheGroundAndSelectsIt) {
  open();
  click_item(robots(), "cart");
  EXPECT_STREQ(picture_caption(), "Robot - cart");
  EXPECT_NE(std::string(description().first_control(CTRL_TEXT_AREA)->text), "");
  click_button(screen(), "Add Robot >>");
  ASSERT_EQ(scene().robot_count, 1);
  Robot* robot = scene().robots[0];
  EXPECT_EQ(scene().selected_robot, robot);
  // The row reads "cart", but the robot keeps the file's name with its extension.
  EXPECT_STREQ(robot->file_name, "cart.cfg");
  float x = 0, z = 0;
  view_ground(x, z);
  Vector3 p = robot->world_position();
  // Only x and z are compared, within a hundredth of a unit, as the height depends on the robot's
  // own shape.
  EXPECT_NEAR(p.x, x, 1e-2f);
  EXPECT_NEAR(p.z, z, 1e-2f);
  EXPECT_EQ(items(loaded()), (std::vector<std::string>{"cart"}));
}

// The name turret is in both lists, so a mix-up between them would show here. A robot made from a
// component has a file_name without ".cfg", and that is what the checks look for.
TEST_F(LoadRobot, AComponentIsAddedAsARobotAndDescribedAsAComponentWhenChosenAgain) {
  open();
  click_item(components(), "turret");
  EXPECT_STREQ(picture_caption(), "Component - turret");
  click_button(screen(), "Add Robot >>");
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_STREQ(scene().robots[0]->file_name, "turret");
  click_item(robots(), "car");
  click_button(screen(), "Add Robot >>");
  ASSERT_EQ(scene().robot_count, 2);
  click_item(loaded(), "turret");
  EXPECT_STREQ(picture_caption(), "Component - turret");
  EXPECT_EQ(scene().selected_robot, scene().robots[0]);
  // Choosing a loaded robot leaves "Add Robot >>" adding what its own list has chosen.
  click_button(screen(), "Add Robot >>");
  // The row last clicked in the two upper lists was car, yet the third robot is a turret: the
  // click on the loaded component made Add Robot use the components' list again, where turret was
  // still chosen.
  ASSERT_EQ(scene().robot_count, 3);
  EXPECT_STREQ(scene().robots[2]->file_name, "turret");
}

// The robots are added and selected before the screen opens, so the row and the caption must come
// from the scene and not from a click.
TEST_F(LoadRobot, OpensWithTheSelectedRobotChosenAndDescribed) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  ASSERT_TRUE(scene().add_robot("car.cfg", false));
  scene().select_robot(1);
  open();
  EXPECT_EQ(loaded().list_selected_index(), 1);
  EXPECT_STREQ(picture_caption(), "Robot - car");
}

TEST_F(LoadRobot, TheThirteenthIsRefusedAndTheLastStaysSelected) {
  open();
  click_item(components(), "cart");
  // One choice serves for every click, since adding a robot leaves the chosen component as it is.
  for (int i = 0; i < kMaxRobots; ++i) click_button(screen(), "Add Robot >>");
  ASSERT_EQ(scene().robot_count, kMaxRobots);
  // The selection is moved to the first robot on purpose. Otherwise the last would already be
  // selected, and the check below would hold even if the refused click did nothing to it.
  scene().select_robot(0);
  click_button(screen(), "Add Robot >>");
  EXPECT_EQ(scene().robot_count, kMaxRobots);
  EXPECT_EQ(scene().selected_robot, scene().robots[kMaxRobots - 1]);
  EXPECT_EQ(items(loaded()).size(), static_cast<size_t>(kMaxRobots));
}

TEST_F(LoadRobot, RemoveRobotTakesTheChosenRowAndNothingWithoutOne) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  ASSERT_TRUE(scene().add_robot("car.cfg", false));
  ASSERT_TRUE(scene().add_robot("arm.cfg", false));
  open();
  // Robots are loaded but no row is chosen, so the click must leave all three.
  click_button(screen(), "<< Remove Robot");
  EXPECT_EQ(scene().robot_count, 3);
  click_item(loaded(), "car");
  click_button(screen(), "<< Remove Robot");
  ASSERT_EQ(scene().robot_count, 2);
  // With row 1 taken out, arm moves from index 2 to 1, in the scene and in the list alike.
  EXPECT_STREQ(scene().robots[1]->file_name, "arm.cfg");
  EXPECT_EQ(items(loaded()), (std::vector<std::string>{"cart", "arm"}));
}

// Each case asks about the first file, answers No, asks again, moves the selection to the second
// file and answers Yes. The file named in the question must go, not the one chosen by the time of
// the answer.
TEST_F(LoadRobot, DeleteAsksAndRemovesExactlyTheConfirmedFile) {
  struct Case {
    const char* folder;
    // A pointer to one of the list accessors, so that the same steps run on both lists.
    Window& (LoadRobot::*list)() const;
    const char* first;
    const char* second;
    const char* question;
  };
  data.write("robots/alpha.cfg", "[comp]\ncart\n");
  data.write("robots/bravo.cfg", "[comp]\ncart\n");
  data.write("components/gamma.cfg", "");
  data.write("components/delta.cfg", "");
  const Case cases[] = {
      {"robots", &LoadRobot::robots, "alpha", "bravo", "Ok to delete Robot [alpha.cfg]"},
      {"components", &LoadRobot::components, "gamma", "delta",
       "Ok to delete Component [gamma.cfg]"},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string first = std::string(c.folder) + "/" + c.first + ".cfg";
    std::string second = std::string(c.folder) + "/" + c.second + ".cfg";
    click_item((this->*c.list)(), c.first);
    click_button(screen(), "Delete");
    EXPECT_EQ(box_text(), c.question);
    answer("No");
    EXPECT_TRUE(data.exists(first));
    click_button(screen(), "Delete");
    choose((this->*c.list)(), c.second);  // while the question waits
    answer("Yes");
    EXPECT_FALSE(data.exists(first));
    EXPECT_TRUE(data.exists(second));
    std::vector<std::string> left = items((this->*c.list)());
    // The list must be read again after the deletion: the first name is gone and the second still
    // stands there exactly once.
    EXPECT_EQ(std::count(left.begin(), left.end(), c.first), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), c.second), 1);
  }
}

TEST_F(LoadRobot, DeleteWithNothingChosenAsksNothing) {
  open();
  click_button(screen(), "Delete");
  EXPECT_FALSE(shown(screen_message_box));
}

TEST_F(LoadRobot, EditClosesTheScreenAndOpensTheRobotEditor) {
  open();
  click_button(screen(), "Edit");
  EXPECT_FALSE(shown(screen_load_robot));
  // The click's own frame closes this screen; the editor is looked for after one more.
  frame();
  EXPECT_TRUE(shown(stand_in));
}

// The list of programs is child 0 of the screen and the pane with the source is child 1. As with
// LoadRobot, the accessors need open() first.
struct LoadProgram : LoadingScreens {
  void open() {
    g_painter->pending_command = GUI_CMD_OPEN_LOAD_PROGRAM;
    frame();
    ASSERT_TRUE(shown(screen_load_program));
  }
  Window& screen() const { return *g_gui->find_dialog(screen_load_program); }
  Window& programs() const { return *screen().children[0]; }
  std::string source() const {
    const Control* area = screen().children[1]->first_control(CTRL_TEXT_AREA);
    return area && area->text ? area->text : "";
  }
  Robot& add_selected_robot() {
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. The
    // new robot is the last one, hence the index robot_count - 1.
    EXPECT_TRUE(scene().add_robot("cart.cfg", false));
    scene().select_robot(scene().robot_count - 1);
    return *scene().selected_robot;
  }
};

TEST_F(LoadProgram, ShowsNoSourceUntilAProgramIsChosen) {
  data.write("programs/hello.txt", "print \"hello\"\r\n");
  open();
  std::vector<std::string> names = items(programs());
  EXPECT_NE(std::find(names.begin(), names.end(), "hello"), names.end());
  EXPECT_EQ(source(), "");
  EXPECT_NE(control_with_text(screen(), "Program Source"), nullptr);
  click_item(programs(), "hello");
  EXPECT_NE(control_with_text(screen(), "Program - hello"), nullptr);
  // Searches for the statement instead of comparing the whole text, so the way the area keeps line
  // endings does not matter.
  EXPECT_NE(source().find("print \"hello\""), std::string::npos);
}

TEST_F(LoadProgram, LoadGivesTheSelectedRobotTheProgramAndChoosesLayoutTwo) {
  data.write("programs/hello.txt", "x = 1\r\n");
  Robot& robot = add_selected_robot();
  open();
  click_item(programs(), "hello");
  click_button(screen(), "Load >>");
  EXPECT_STREQ(robot.program_name, "hello.txt");
  EXPECT_FALSE(shown(screen_load_program));
  // The layout is checked a frame after the click that loaded the program and closed the screen.
  frame();
  EXPECT_EQ(g_scene_proxie->screen_layout, 2);
  EXPECT_TRUE(shown(stand_in));  // the program debugger's place
}

TEST_F(LoadProgram, WithoutASelectedRobotItSaysWhyAndLoadsNothing) {
  struct Case {
    int robots;
    const char* button;
    const char* text;
  };
  // The order counts, because robots are added and never taken away: the cases without a robot
  // come first. The third case adds one that stays unselected, and the fourth uses it again.
  const Case cases[] = {{0, "Load >>", "You need to load a robot first"},
                        {0, "New", "You need to load a robot first"},
                        {1, "Load >>", "You need to select your robot"},
                        {1, "New", "You need to select your robot"}};
  data.write("programs/new_program.txt", "kept\r\n");
  open();
  // With a program chosen, the missing robot is the one reason left for Load to refuse.
  click_item(programs(), "cart");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (c.robots > scene().robot_count) {
      ASSERT_TRUE(scene().add_robot("cart.cfg", false));
    }
    click_button(screen(), c.button);
    ASSERT_TRUE(shown(screen_message_box));
    EXPECT_EQ(box_text(), c.text);
    answer("OK");
    EXPECT_TRUE(shown(screen_load_program));
    // New must not have emptied the file before it found that there was no robot to give it to.
    EXPECT_EQ(data.read("programs/new_program.txt"), "kept\r\n");
  }
}

TEST_F(LoadProgram, NewEmptiesNewProgramEvenWhenItHeldAProgram) {
  data.write("programs/new_program.txt", "x = 5\r\n");
  Robot& robot = add_selected_robot();
  // The robot starts with another program, so the name checked below can only come from New.
  robot.load_program("cart.txt");
  open();
  click_button(screen(), "New");
  EXPECT_EQ(data.read("programs/new_program.txt"), "");
  EXPECT_STREQ(robot.program_name, "new_program.txt");
  frame();
  EXPECT_EQ(g_scene_proxie->screen_layout, 2);
}

TEST_F(LoadProgram, DeleteRemovesTheConfirmedFileAndNothingIsChosenAfterwards) {
  data.write("programs/first.txt", "a = 1\r\n");
  data.write("programs/second.txt", "b = 2\r\n");
  open();
  click_button(screen(), "Delete");  // nothing chosen: no question
  EXPECT_FALSE(shown(screen_message_box));
  click_item(programs(), "first");
  click_button(screen(), "Delete");
  EXPECT_EQ(box_text(), "Ok to delete Program [first.txt]");
  choose(programs(), "second");  // while the question waits
  answer("Yes");
  EXPECT_FALSE(data.exists("programs/first.txt"));
  EXPECT_TRUE(data.exists("programs/second.txt"));
  std::vector<std::string> names = items(programs());
  EXPECT_EQ(std::find(names.begin(), names.end(), "first"), names.end());
  // The second program was chosen while the question waited, and the deletion must clear that
  // choice too.
  EXPECT_EQ(programs().list_selected_index(), -1);
}

}  // namespace
