// The robot panels driven as a user drives them: the program debugger, the data window, the axes
// panel, the structure diagram and the letter keys that open them, on a started program with a
// fixture robot and program.

#include "support/bundled_world_fixture.h"

#include "gui/gui_manager.h"
#include "gui/message_box.h"
#include "platform/null_render_device.h"
#include "platform/shell_open.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/scene.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Five assignments, one per line; line 3 sets the cart's left wheel.
constexpr const char* kProgram = "a = 1\r\nb = 2\r\nc = 3\r\nleft = 4\r\nd = 5\r\n";

// Shared ground for the panel tests: input goes through window_procedure as events, and frame()
// then lets the scene and the panels react. The derived fixtures add a robot and an open panel on
// top of this setup.
struct Panels : BundledWorldFixture {
  void SetUp() override {
    // The screens are registered before the program starts, because open() later finds each window
    // by the procedure registered for its id.
    register_screens();
    start(true);
    data.write("programs/panel_test.txt", kProgram);
    scene().tick();  // into the simulation
    // The breakpoint count is a global that outlives a test, so marks left by an earlier test
    // would be counted here without this reset.
    g_breakpoint_count = 0;
  }
  void TearDown() override {
    // The base fixture is torn down while the screen procedures are still registered; the table is
    // emptied last so that the next test can register afresh.
    BundledWorldFixture::TearDown();
    clear_screen_procedures();
  }
  // Adds a robot, selects it and gives it the fixture program, stopped at its first line.
  Robot& add_robot(const char* file) {
    // EXPECT_ rather than ASSERT_ is needed here, since a failing ASSERT_ returns nothing and this
    // function has to return a reference.
    EXPECT_TRUE(scene().add_robot(file, false));
    // A new robot goes to the end of the array, so the count after adding it gives its place.
    Robot& robot = *scene().robots[scene().robot_count - 1];
    scene().selected_robot = &robot;
    robot.load_program("panel_test.txt");
    return robot;
  }
  // Opens a screen by its id and runs one frame, so that the panel has had an update and has valid
  // matrices before a test reads or clicks it. The window is then looked up by its procedure.
  Window& open(ScreenId id) {
    g_gui->open_screen(id);
    frame();
    Window* w = g_gui->find_dialog(screen_procedure(id));
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // Moves the test clock on by 20, runs one tick and then refreshes the window matrices. The
  // matrices come last because mid_x() and mid_y() read them to aim the next click.
  void frame() {
    platform.advance(20);
    scene().tick();
    g_gui->update_tree_matrices();
  }
  // GUI units on the root to client pixels.
  int px(float x) const {
    // GUI x runs from minus to plus gui_half_width and is mapped to 0 up to the buffer width. In a
    // buffer 800 wide, x = 0 gives 400 and half of gui_half_width gives (0.5 + 1) * 0.5 * 800 =
    // 600.
    float width = static_cast<float>(app->d3d_app->back_buffer_width);
    return static_cast<int>(std::lround((x / g_painter->gui_half_width + 1.0f) * 0.5f * width));
  }
  int py(float y) const {
    // GUI y grows upwards while client y grows downwards, hence the subtraction: plus
    // gui_half_height gives row 0 and minus gui_half_height gives the full height.
    float height = static_cast<float>(app->d3d_app->back_buffer_height);
    return static_cast<int>(std::lround((1.0f - y / g_painter->gui_half_height) * 0.5f * height));
  }
  // Events carry whole pixels, so a GUI position is rounded on its way in. Tests that compare a
  // dragged distance must allow for that rounding.
  void mouse(EventKind kind, float x, float y) {
    Event e;
    e.kind = kind;
    e.x = px(x);
    e.y = py(y);
    window_procedure(e);
  }
  // The middle of a control of window w (a panel or a child of one) in root units.
  static float mid_x(const Window& w, const Control& c) {
    // The last row of the world matrix holds the window's position. The comparison yields 0 or 1,
    // so offset_x counts only for a control that moves in both directions.
    return w.world_matrix.m[3][0] + 0.5f * (c.x1 + c.x2) + c.offset_x * (c.offset_both != 0);
  }
  static float mid_y(const Window& w, const Control& c) {
    // List items scroll vertically, so their offset_y counts even when offset_both is not set.
    // Without it a click in a scrolled list would hit another row.
    bool moves = c.offset_both || c.type == CTRL_LIST_ITEM;
    return w.world_matrix.m[3][1] + 0.5f * (c.y1 + c.y2) + (moves ? c.offset_y : 0.0f);
  }
  void click(const Window& w, const Control& c) {
    // The point is worked out once, before the press, so both events land on the same pixel even
    // if the press itself moves the control.
    float x = mid_x(w, c), y = mid_y(w, c);
    mouse(EventKind::mouse_down, x, y);
    mouse(EventKind::mouse_up, x, y);
    frame();
  }
  void key(int virtual_key, bool shift = false) {
    Event e;
    e.kind = EventKind::key_down;
    e.key = virtual_key;
    e.shift = shift;
    window_procedure(e);
    frame();
  }
  // False both for a dialog that was never created and for one that exists but is hidden.
  static bool shown(WindowProcedure p) {
    Window* w = g_gui->find_dialog(p);
    return w && w->visible;
  }
  std::string log_text() const {
    return std::string(app->d3d_app->log_buffer(), app->d3d_app->log_length());
  }
};

// --- the program debugger ---------------------------------------------------------------------

enum DebuggerButton { GO, BREAK, STEP, SET_LINE, RESTART, BREAKPOINT, REMOVE, RELOAD, EDIT };

// Opens the debugger on the cart with the five-line fixture program, and finds buttons and listing
// rows by number so that the tests can press them by name.
struct Debugger : Panels {
  void SetUp() override {
    Panels::SetUp();
    robot = &add_robot("cart.cfg");
    panel = &open(ScreenId::robot_program);
  }
  Window& list() const { return *panel->children[0]; }
  // Finds the k-th button by counting controls of the button type alone, so the values of
  // DebuggerButton are positions among the buttons and not indexes into the controls array.
  // Reordering the panel's buttons means reordering that enum.
  Control& button(int k) const {
    int seen = 0;
    for (int i = 0; i < panel->control_count; ++i)
      if (panel->controls[i]->type == CTRL_BUTTON && seen++ == k) return *panel->controls[i];
    ADD_FAILURE() << "no button " << k;
    // The failure is already recorded; some control has to be returned to satisfy the reference.
    return *panel->controls[0];
  }
  // The list window also holds controls that are not rows, such as its scroll thumb, so a
  // zero-based program line is counted from the first item.
  Control& item(int line) const { return *list().controls[list().first_item_index() + line]; }
  void press(int k) { click(*panel, button(k)); }
  // This is a real click on the row, so the line must be within the visible part of the list.
  void select_line(int line) { click(list(), item(line)); }
  int line() const { return robot->program->current_line; }
  // The variable is looked up by name on each call, because its index belongs to the program
  // loaded at that moment.
  float variable(const char* name) const {
    return robot->program->get_variable(robot->program->find_variable(name));
  }
  const char* title() const { return panel->first_control(CTRL_TITLE)->text; }
  Robot* robot = nullptr;
  Window* panel = nullptr;
};

TEST_F(Debugger, ListsTheProgramInColourAndMarksTheCurrentLine) {
  // Asserted rather than expected, since item() below indexes the list and needs the rows to
  // exist.
  ASSERT_EQ(list().list_count(), 5);
  EXPECT_NE(std::string(item(0).text).find(kColourProgramVariable), std::string::npos);
  EXPECT_NE(std::string(item(0).text).find(kColourNumber), std::string::npos);
  // A filled row marks the line that will run next; the title counts the same line from zero.
  EXPECT_EQ(item(0).filled, 1);
  EXPECT_EQ(list().list_selected_index(), 0);
  EXPECT_STREQ(title(), "Program - panel_test.txt - line 0");
}

TEST_F(Debugger, StepRunsOneLineAndStops) {
  press(STEP);
  EXPECT_EQ(line(), 1);
  // The step has already run when press() returns, because the click ends with a frame. The robot
  // must then be stopped again, with only the first assignment done.
  EXPECT_EQ(robot->running, 0);
  EXPECT_EQ(variable("a"), 1.0f);
  EXPECT_EQ(variable("b"), 0.0f);
  EXPECT_EQ(item(1).filled, 1);
  EXPECT_EQ(item(0).filled, 0);
  press(STEP);
  EXPECT_EQ(line(), 2);
  EXPECT_EQ(variable("b"), 2.0f);
}

TEST_F(Debugger, ABreakpointStopsTheRunningRobotAndGoResumes) {
  select_line(3);
  // The button acts on the row selected in the list, not on the line where execution stands, which
  // is still 0 here.
  press(BREAKPOINT);
  ASSERT_EQ(g_breakpoint_count, 1);
  EXPECT_EQ(g_breakpoints[0], 3);
  EXPECT_EQ(item(3).bold, 1);
  // A marked row is bold with a red component of 255; an unmarked one has 0 there, as the toggle
  // test checks.
  EXPECT_EQ(item(3).text_colour[0], 255);
  press(GO);
  // The bound of 20 frames makes a missed breakpoint end as a failed check instead of a loop that
  // might not finish.
  for (int i = 0; i < 20 && robot->running; ++i) frame();
  EXPECT_EQ(robot->running, 0);
  EXPECT_EQ(line(), 3);
  EXPECT_EQ(variable("c"), 3.0f);
  EXPECT_EQ(variable("left"), 0.0f);  // the marked line has not run
  // Execution now stands on the marked line itself. Go has to run that line rather than stop on it
  // again at once, otherwise the robot could not get past its breakpoint.
  press(GO);
  frame();
  EXPECT_GT(line(), 3);
  EXPECT_EQ(variable("left"), 4.0f);
}

TEST_F(Debugger, SetLineMovesExecutionOnlyWhileStopped) {
  select_line(2);
  EXPECT_EQ(line(), 0);  // selecting alone does not move execution
  EXPECT_STREQ(title(), "Program - panel_test.txt - line 2");
  EXPECT_EQ(g_help_line, 2);
  // Selecting a row changed only the title and the help line; this button is what moves execution
  // to it.
  press(SET_LINE);
  EXPECT_EQ(line(), 2);
  press(STEP);
  EXPECT_EQ(variable("c"), 3.0f);
  EXPECT_EQ(variable("a"), 0.0f);  // lines 0 and 1 were skipped
  robot->running = 1;
  select_line(0);
  press(SET_LINE);
  EXPECT_NE(line(), 0);
}

TEST_F(Debugger, FramesOnTheSameLineLeaveTheListWhereTheUserScrolledIt) {
  std::string text;
  // Forty lines are enough to make the list scroll, so the thumb has somewhere to go.
  for (int i = 0; i < 40; ++i) text += "x = " + std::to_string(i) + "\n";
  data.write("programs/long.txt", text);
  robot->load_program("long.txt");
  frame();
  Control& thumb = *list().first_control(CTRL_THUMB_V);
  // Offset 0 is the end of the list and larger offsets lie nearer its top. Both the shown and the
  // committed offset are set, so the thumb stands as it would after a finished drag.
  thumb.offset_y = thumb.committed_y = 0.0f;  // scrolled to the end by the user
  frame();
  frame();
  EXPECT_EQ(thumb.offset_y, 0.0f);
  EXPECT_EQ(list().list_selected_index(), 0);
  press(STEP);  // a new line brings the running line back into view
  EXPECT_GT(thumb.offset_y, 0.0f);
}

TEST_F(Debugger, RemovingAndReloadingEmptyTheBreakpoints) {
  for (int k : {REMOVE, RELOAD}) {
    SCOPED_TRACE(k);
    select_line(1);
    press(BREAKPOINT);
    ASSERT_EQ(g_breakpoint_count, 1);
    press(k);
    EXPECT_EQ(g_breakpoint_count, 0);
    EXPECT_EQ(item(1).bold, 0);  // the listing was built again without the mark
  }
}

TEST_F(Debugger, MarkingTwiceUnmarksAndRestartGoesBackToTheFirstLine) {
  select_line(4);
  press(BREAKPOINT);
  // The row is still selected after the first press, so the second one finds its mark and removes
  // it.
  press(BREAKPOINT);
  EXPECT_EQ(g_breakpoint_count, 0);
  EXPECT_EQ(item(4).bold, 0);
  EXPECT_EQ(item(4).text_colour[0], 0);
  press(STEP);
  press(STEP);
  press(RESTART);
  EXPECT_EQ(line(), 0);
  EXPECT_EQ(robot->running, 0);
}

TEST_F(Debugger, AnotherRobotIsListedInTheSameFrame) {
  Robot& other = add_robot("car.cfg");
  // One frame has to be enough for the panel to notice the new selection and fill its list.
  frame();
  // Both robots run the same five-line program, so the row count alone could not tell whose
  // listing is shown; the remembered robot can.
  EXPECT_EQ(g_program_view_robot.robot, &other);
  EXPECT_EQ(list().list_count(), 5);
  // Selecting nothing empties the listing as well, although both robots are still in the scene.
  scene().selected_robot = nullptr;
  frame();
  EXPECT_EQ(list().list_count(), 0);
  EXPECT_STREQ(title(), "No Robot - DoubleClick robot to select it");
}

TEST_F(Debugger, WithoutASelectedRobotAClickOnlyTellsWhy) {
  scene().selected_robot = nullptr;
  frame();
  press(GO);
  EXPECT_EQ(robot->running, 0);
  Window* notice = g_gui->find_dialog(screen_message_box);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->visible);
  EXPECT_EQ(g_painter->msgbox_kind, MSGBOX_INFO);
  // The owner shows which window asked for the box, so this proves the notice came from the
  // debugger.
  EXPECT_EQ(g_painter->msgbox_owner, panel);
  EXPECT_STREQ(g_painter->msgbox_text, "You need to select your robot");
  EXPECT_NE(std::string(g_painter->msgbox_title).find("No Robot Selected"), std::string::npos);
  // With no robot left in the scene, the advice changes from selecting one to loading one. The
  // fixture's robot pointer is not used after this point.
  ASSERT_TRUE(scene().remove_robot(0));
  press(STEP);
  EXPECT_STREQ(g_painter->msgbox_text, "You need to load a robot first");
}

TEST_F(Debugger, AFullBreakpointTableRefusesTheNextMark) {
  std::string text;
  // One line more than the table holds. With the 512 named in the message, rows 0 to 511 can be
  // marked and row 512 is the one refused.
  for (int i = 0; i < kMaxBreakpoints + 1; ++i) text += "x = " + std::to_string(i) + "\n";
  data.write("programs/long.txt", text);
  robot->load_program("long.txt");
  frame();
  ASSERT_EQ(list().list_count(), kMaxBreakpoints + 1);
  for (int i = 0; i <= kMaxBreakpoints; ++i) {
    // Rows are selected by index because most of them lie outside the visible part of the list,
    // where a click could not reach them.
    list().list_select_index(i);
    // The matrices are refreshed before the click, because the click takes its position from them.
    g_gui->update_tree_matrices();
    click(*panel, button(BREAKPOINT));
  }
  EXPECT_EQ(g_breakpoint_count, kMaxBreakpoints);
  // The refused row must not look marked: the listing has to agree with the table, whose last
  // accepted row is checked next.
  EXPECT_EQ(item(kMaxBreakpoints).bold, 0);
  EXPECT_EQ(item(kMaxBreakpoints - 1).bold, 1);
  EXPECT_STREQ(g_scene_proxie->status_text, "No more than 512 breakpoints");
}

TEST_F(Debugger, EditingAMissingSourceStartsAnEmptyNewProgram) {
  // With the built-in editor switched off, Edit hands the file to the shell command instead.
  app->d3d_app->use_editor = 0;
  std::string previous = shell_open_command();
  // The command true does nothing and succeeds, so no editor opens during the test. The previous
  // command is put back afterwards because the setting outlives this fixture.
  set_shell_open_command("true");
  // Only the name is changed and no file is loaded, so the robot now names a source that does not
  // exist.
  robot->set_program_name("gone.txt");
  press(EDIT);
  set_shell_open_command(previous);
  EXPECT_STREQ(robot->program_name, "new_program.txt");
  EXPECT_TRUE(data.exists("programs/new_program.txt"));
  EXPECT_EQ(data.read("programs/new_program.txt"), "");
}

// --- the data window --------------------------------------------------------------------------

struct DataWindow : Panels {
  void SetUp() override {
    Panels::SetUp();
    robot = &add_robot("cart.cfg");
    panel = &open(ScreenId::data);
    frame();  // the list fills on the frame after the robot is seen
  }
  Window& list() const { return *panel->children[0]; }
  int index_of(const char* name) const { return robot->program->find_variable(name); }
  // Row n of the list stands for variable n, so an index from index_of() can be used directly as a
  // row.
  Control& item(int variable) const {
    return *list().controls[list().first_item_index() + variable];
  }
  void type(const char* text) {
    Control& edit = *panel->first_control(CTRL_EDIT);
    // The click gives the edit box the keyboard, so that the characters that follow go to it.
    click(*panel, edit);
    // Character 8 is backspace. A shown value such as 11.0000 has seven characters, so eight
    // backspaces are enough to empty the box; longer contents would need more.
    for (int i = 0; i < 8; ++i) window_procedure(character_event(8));
    for (const char* c = text; *c; ++c) window_procedure(character_event(*c));
  }
  static Event character_event(int ch) {
    Event e;
    e.kind = EventKind::character;
    e.ch = ch;
    return e;
  }
  Control& set_button() const { return *panel->first_control(CTRL_BUTTON); }
  Robot* robot = nullptr;
  Window* panel = nullptr;
};

TEST_F(DataWindow, ListsEveryVariableWithItsValue) {
  ASSERT_EQ(list().list_count(), robot->program->get_variable_count());
  robot->set_by_variable(index_of("left"), 2.5f);
  // The flag tells the window that its rows are out of date; the next frame writes the new text.
  robot->values_changed = 1;
  frame();
  EXPECT_STREQ(item(index_of("left")).text, "left = 2.5000");
}

TEST_F(DataWindow, SetGivesTheVariableAndItsBoundInputTheTypedNumber) {
  struct Case {
    const char* typed;
    float value;
  };
  // The number at the start of the text counts and the rest is ignored, so "-3.25 and more" gives
  // -3.25 and "0x10" gives the 0 before the x. Words, nan and 1e99, which is too large for a
  // float, give 0 rather than a value that is not finite.
  const Case cases[] = {{"7", 7.0f},     {"-3.25 and more", -3.25f},
                        {"speed", 0.0f}, {"nan", 0.0f},
                        {"0x10", 0.0f},  {"1e99", 0.0f}};
  int left = index_of("left");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Starting from 11 makes a result of 0 meaningful: an ignored entry would leave 11 behind.
    robot->set_by_variable(left, 11.0f);
    click(list(), item(left));
    EXPECT_EQ(g_data_variable, left);
    type(c.typed);
    click(*panel, set_button());
    // Setting has to reach both places, the program's variable and the robot input bound to it.
    EXPECT_EQ(robot->program->get_variable(left), c.value);
    EXPECT_EQ(robot->inputs.value[0], c.value);  // the cart's input "left"
    frame();
  }
}

TEST_F(DataWindow, ChoosingAVariableShowsItsValueAndIndex) {
  int left = index_of("left");
  robot->set_by_variable(left, 1.5f);
  robot->values_changed = 1;
  frame();
  click(list(), item(left));
  // The edit box gets the bare number with four decimals, without the name that the list row
  // carries.
  EXPECT_STREQ(panel->first_control(CTRL_EDIT)->text, "1.5000");
  EXPECT_EQ(std::string(panel->first_control(CTRL_TITLE)->text),
            "Data - var " + std::to_string(left));
}

TEST_F(DataWindow, SetWithoutAChosenVariableChangesNothing) {
  // Clearing the list takes the selection with it. The flag below is lowered so that the frames
  // run by the clicks do not fill the list again before Set is pressed.
  list().list_clear();
  robot->values_changed = 0;
  float before = robot->program->get_variable(0);
  type("9");
  click(*panel, set_button());
  EXPECT_EQ(robot->program->get_variable(0), before);
  // An index of -1 means that no variable is chosen.
  EXPECT_EQ(g_data_variable, -1);
}

TEST_F(DataWindow, AnotherRobotEmptiesTheListAtOnceAndFillsItOnTheNextFrame) {
  add_robot("car.cfg");
  // Only the GUI is updated here, not a whole frame, so the moment between emptying and filling
  // can be seen.
  g_gui->update();
  EXPECT_EQ(list().list_count(), 0);
  frame();
  EXPECT_EQ(list().list_count(), scene().selected_robot->program->get_variable_count());
}

// --- the axes panel ---------------------------------------------------------------------------

struct AxesPanel : Panels {
  // Counts horizontal sliders alone, in child order, so n is the row of an input even when the
  // panel has other children such as a scroll strip.
  Window& slider_of(Window& panel, int n) const {
    int seen = 0;
    for (int i = 0; i < panel.child_count; ++i)
      if (panel.children[i]->frame_type == FRAME_HSLIDER && seen++ == n) return *panel.children[i];
    ADD_FAILURE() << "no slider " << n;
    return *panel.children[0];
  }
  // A vertical slider among the panel's children is the sign that its rows can be scrolled.
  bool has_scroll_strip(const Window& panel) const {
    for (int i = 0; i < panel.child_count; ++i)
      if (panel.children[i]->frame_type == FRAME_VSLIDER) return true;
    return false;
  }
  // Drags a slider's thumb by dx GUI units.
  void drag_thumb(Window& slider, float dx, float dy) {
    // A drag follows one axis: a dx other than 0 takes the horizontal thumb, and dx = 0 takes the
    // vertical one.
    Control& thumb = *slider.first_control(dx != 0 ? CTRL_THUMB_H : CTRL_THUMB_V);
    // A thumb's offset is its travel along the track, so it is added unconditionally here, unlike
    // in mid_x().
    float x = slider.world_matrix.m[3][0] + 0.5f * (thumb.x1 + thumb.x2) + thumb.offset_x;
    float y = slider.world_matrix.m[3][1] + 0.5f * (thumb.y1 + thumb.y2) + thumb.offset_y;
    // No frame follows these events, so whatever a test reads right after the drag was done by the
    // events themselves.
    mouse(EventKind::mouse_down, x, y);
    mouse(EventKind::mouse_move, x + dx, y + dy);
    mouse(EventKind::mouse_up, x + dx, y + dy);
  }
  // A component of n inputs named in0.. on the cart's first hinge.
  void write_many_inputs(int n) {
    std::string text =
        "[part]\tbox\t0\t0.4\t0\t0.7\t0.25\t1\n[part]\twheel\t-0.5\t0.35\t0.25\n"
        "[joint]\thinge\t-0.5\t0.35\t0.25\t0\t1\tx\n";
    // Each input refers to joint 0, the single hinge written above.
    for (int i = 0; i < n; ++i) text += "[input]\tin" + std::to_string(i) + "\t0\tspeed1\t-1\t1\n";
    data.write("components/many.cfg", text + "@\n");
  }
};

TEST_F(AxesPanel, ASliderAtEitherEndGivesTheInputsLimit) {
  Robot& robot = add_robot("cart.cfg");
  Window& panel = open(ScreenId::robot_axes);
  struct Case {
    float dx, value;
  };
  // The first drag runs past the right end and stops there at 15. The second starts from that end
  // and has to cross the whole track, hence the longer pull of -4 that stops at -15.
  for (const Case& c : {Case{2.0f, 15.0f}, Case{-4.0f, -15.0f}}) {
    drag_thumb(slider_of(panel, 0), c.dx, 0);
    EXPECT_EQ(robot.inputs.value[0], c.value);
    // The slider must change the program's variable along with the input, or the program would go
    // on with the old number.
    EXPECT_EQ(robot.program->get_variable(robot.inputs.variable[0]), c.value);
    EXPECT_EQ(robot.highlighted_input, 0);
    EXPECT_EQ(robot.values_changed, 1);
    frame();
  }
}

TEST_F(AxesPanel, BuildsALabelledSliderPerBoundInputAndBoxesForSwitches) {
  Robot& robot = add_robot("cart.cfg");
  Window& panel = open(ScreenId::robot_axes);
  EXPECT_STREQ(panel.first_control(CTRL_TITLE)->text, "Axes - cart.cfg");
  int sliders = 0, boxes = 0;
  // A true comparison adds 1, so the loop counts the sliders; the check boxes below are counted
  // the same way.
  for (int i = 0; i < panel.child_count; ++i)
    sliders += panel.children[i]->frame_type == FRAME_HSLIDER;
  for (int i = 0; i < panel.control_count; ++i) boxes += panel.controls[i]->type == CTRL_CHECK_BOX;
  EXPECT_EQ(sliders, 2);  // left and right
  EXPECT_EQ(boxes, 2);    // the chime and the lamp; the distance and direction outputs have none
  robot.set_by_variable(robot.inputs.variable[1], 7.5f);
  // Together with the 20 of the frame that follows, the clock moves on by 170 before the slider
  // and its label are read.
  platform.advance(150);
  frame();
  // The slider runs from 0 to 255 with zero speed in the middle. For 7.5 of a limit of 15 that is
  // (0.5 + 1) * 127.5 = 191.25.
  EXPECT_NEAR(slider_of(panel, 1).slider_get(), (7.5f / 15.0f + 1.0f) * 127.5f, 0.5f);
  bool labelled = false;
  for (int i = 0; i < panel.control_count; ++i)
    labelled |=
        panel.controls[i]->text && std::string(panel.controls[i]->text) == "2 - right = 7.50";
  EXPECT_TRUE(labelled);
}

TEST_F(AxesPanel, ALightsOrALasersBoxSwitchesItsVariable) {
  struct Case {
    const char* robot;
    const char* box;
    // Returns the address of the number to watch, because a light and a laser keep their values in
    // different tables of the robot.
    const float* (*value)(const Robot&);
  };
  const Case cases[] = {
      {"cart.cfg", "lamp", [](const Robot& r) -> const float* { return &r.lights.value[0]; }},
      {"turret.cfg", "gun", [](const Robot& r) -> const float* { return &r.outputs.value[0]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.robot);
    Robot& robot = add_robot(c.robot);
    Window& panel = open(ScreenId::robot_axes);
    Control* box = nullptr;
    for (int i = 0; i < panel.control_count; ++i)
      if (panel.controls[i]->type == CTRL_CHECK_BOX &&
          std::string(panel.controls[i]->text) == c.box)
        box = panel.controls[i];
    ASSERT_NE(box, nullptr);
    // The box has to start switched off: the first click must give 1 and the second 0.
    click(panel, *box);
    EXPECT_EQ(*c.value(robot), 1.0f);
    click(panel, *box);
    EXPECT_EQ(*c.value(robot), 0.0f);
  }
}

TEST_F(AxesPanel, ResetAxesZeroesTheInputsAndEnableJoystickSwitchesTheSetting) {
  Robot& robot = add_robot("cart.cfg");
  Window& panel = open(ScreenId::robot_axes);
  // The return type is spelled out so that the control itself comes back; a deduced type would
  // hand out a copy of it.
  auto button = [&](const char* text) -> Control& {
    for (int i = 0; i < panel.control_count; ++i)
      if (panel.controls[i]->text && std::string(panel.controls[i]->text) == text)
        return *panel.controls[i];
    ADD_FAILURE() << text;
    return *panel.controls[0];
  };
  // The normalised value 1 stands for the input's limit, which is 15 on the cart.
  robot.set_input_normalised(0, 1.0f);
  ASSERT_EQ(robot.inputs.value[0], 15.0f);
  click(panel, button("Reset Axes"));
  EXPECT_EQ(robot.inputs.value[0], 0.0f);
  // The setting belongs to the application, so the test compares with its present value instead of
  // assuming one, and the second click puts it back.
  bool before = app->d3d_app->use_joystick;
  click(panel, button("Enable Joystick"));
  EXPECT_NE(app->d3d_app->use_joystick, before);
  click(panel, button("Enable Joystick"));
  EXPECT_EQ(app->d3d_app->use_joystick, before);
}

TEST_F(AxesPanel, RowsTallerThanTheViewGetAScrollStrip) {
  write_many_inputs(30);
  struct Case {
    const char* robot;
    bool scrolls;
  };
  // The same panel is shown for a short and then a long set of rows. The long one comes last
  // because the scrolling checks after the loop work on it.
  for (const Case& c : {Case{"cart.cfg", false}, Case{"many", true}}) {
    SCOPED_TRACE(c.robot);
    Robot& robot = add_robot(c.robot);
    Window& panel = open(ScreenId::robot_axes);
    EXPECT_GE(robot.input_count, 2);
    EXPECT_EQ(has_scroll_strip(panel), c.scrolls);
  }
  Window& panel = *g_gui->find_dialog(screen_robot_axes);
  Window& first = slider_of(panel, 0);
  float before = first.position_y();
  Window* strip = nullptr;
  for (int i = 0; i < panel.child_count; ++i)
    if (panel.children[i]->frame_type == FRAME_VSLIDER) strip = panel.children[i];
  ASSERT_NE(strip, nullptr);
  // Positive y is up, so the thumb is dragged upwards, and rows that lay below the view follow it
  // up.
  drag_thumb(*strip, 0, 2.0f);
  EXPECT_GT(first.position_y(), before + 1.0f);  // the rows moved up into view
  // The button sits directly on the panel and not inside a slider, so it scrolls through its own
  // offset and is checked separately.
  Control* reset = nullptr;
  for (int i = 0; i < panel.control_count; ++i)
    if (panel.controls[i]->text && std::string(panel.controls[i]->text) == "Reset Axes")
      reset = panel.controls[i];
  ASSERT_NE(reset, nullptr);
  EXPECT_GT(reset->y1 + reset->offset_y, -g_painter->gui_half_height);
  EXPECT_EQ(reset->offset_x, 0.0f);  // up into view, not sideways out of the panel
}

TEST_F(AxesPanel, WithoutARobotOnlyTheTwoButtonsShow) {
  Window& panel = open(ScreenId::robot_axes);
  int buttons = 0;
  for (int i = 0; i < panel.control_count; ++i) buttons += panel.controls[i]->type == CTRL_BUTTON;
  EXPECT_EQ(buttons, 2);
  // No child windows means no sliders were built.
  EXPECT_EQ(panel.child_count, 0);
}

// --- the structure diagram --------------------------------------------------------------------

// A device that keeps the rectangles it fills: the boxes' colours.
struct FillRecorder : NullRenderDevice {
  struct Fill {
    float x1, y1, x2, y2;
    uint32_t colour;
  };
  Result draw_primitive_up(PrimitiveType type, int count, const void* vertices,
                           int stride) override {
    // Picks out filled rectangles: a strip of two triangles whose vertices are 16 bytes each,
    // three floats of position and four bytes of colour. Counted in floats, v[0] and v[1] belong
    // to the first vertex and v[8] and v[9] to the third.
    if (type == PT_TRIANGLESTRIP && count == 2 && stride == 16) {
      const float* v = static_cast<const float*>(vertices);
      uint32_t colour;
      // The colour's bytes sit where a fourth float would be. Copying them avoids reading a float
      // through a pointer to an integer.
      std::memcpy(&colour, v + 3, 4);
      fills.push_back({v[0], v[1], v[8], v[9], colour});
    }
    // For a line list the count is the number of lines, each made of two vertices.
    if (type == PT_LINELIST) line_draws.push_back(count);
    // The call is passed on, so the recorder otherwise behaves as the null device does.
    return NullRenderDevice::draw_primitive_up(type, count, vertices, stride);
  }
  std::vector<Fill> fills;
  std::vector<int> line_draws;
};

struct StructureDiagram : Panels {
  // Draws the diagram of robot on the recorder.
  void draw(const Robot& robot, float width) {
    // The real device is kept and put back, since the program goes on using it after the drawing.
    // The recorder is not cleared here, so a second draw in the same test adds to what the first
    // one left.
    RenderDevice* real = app->d3d_app->device;
    app->d3d_app->device = &recorder;
    draw_robot_structure(robot, 0.0f, 0.0f, width);
    app->d3d_app->device = real;
  }
  bool has_box(float x1, float y1, uint32_t colour) const {
    for (const FillRecorder::Fill& f : recorder.fills)
      if (std::fabs(std::min(f.x1, f.x2) - x1) < 1e-4f &&
          std::fabs(std::min(f.y1, f.y2) - y1) < 1e-4f && f.colour == colour)
        return true;
    return false;
  }
  // A component with 250 inputs, lights, sounds and outputs each: more than 5120 segments.
  void write_crowded_component() {
    std::string text =
        "[part]\tbox\t0\t0.4\t0\t0.7\t0.25\t1\n[part]\twheel\t-0.5\t0.35\t0.25\n"
        "[joint]\thinge\t-0.5\t0.35\t0.25\t0\t1\tx\n";
    // Four groups of 250 make 1000 boxes, and the outlines alone take several lines for each.
    for (int i = 0; i < 250; ++i) {
      std::string n = std::to_string(i);
      text += "[input]\tin" + n + "\t0\tspeed1\t-1\t1\n[light]\tl" + n + "\t0\t1\t0\t0.1\tred\n" +
              "[sound]\ts" + n + "\t10\n[output]\to" + n + "\t0\tdirection\n";
    }
    data.write("components/crowded.cfg", text + "@\n");
  }
  FillRecorder recorder;
};

TEST_F(StructureDiagram, DrawsTheHeaderComponentsAndEachGroupInItsRow) {
  Robot& robot = add_robot("cart.cfg");
  // A value of 3 against a smoothed 0 makes the input count as moving. The left input keeps both
  // equal and so stays green.
  robot.inputs.value[1] = 3.0f;  // right is still turning toward its value
  robot.inputs.smoothed[1] = 0.0f;
  robot.outputs.value[0] = kNoHitDistance;  // eye sees nothing
  robot.outputs.value[2] = 1.0f;            // collision
  draw(robot, 2.0f);
  struct Box {
    float x1, y1;
    uint32_t colour;
  };
  // Boxes stand 0.35 apart across and rows 0.2 apart down, so the third output is at x = 0.7. The
  // last box is 0.1 taller downwards, which moves its lower edge from -1.075 to -1.175. The
  // colours are alpha, red, green, blue, with an alpha of 0x80.
  const Box boxes[] = {
      {0.0f, -0.075f, 0x80FFFFFFu},   // the header
      {0.0f, -0.275f, 0x80FFFFFFu},   // "1. cart"
      {0.0f, -0.475f, 0x8000FF00u},   // left, at rest: green
      {0.35f, -0.475f, 0x80FFFF00u},  // right, moving: yellow
      {0.0f, -0.675f, 0x80FF80FFu},   // the chime, off
      {0.0f, -0.875f, 0x80FF80FFu},   // the lamp, off
      {0.0f, -1.075f, 0x8000FFFFu},   // eye, nothing in range
      {0.35f, -1.075f, 0x8000FFFFu},  // heading
      {0.7f, -1.075f, 0x80FFFF00u},   // collision, touching
      {1.05f, -1.075f, 0x8000FFFFu},  // damage, none
      {1.4f, -1.175f, 0x8000FFFFu},   // robot, the position: twice as high
  };
  for (const Box& b : boxes)
    EXPECT_TRUE(has_box(b.x1, b.y1, b.colour))
        << b.x1 << ", " << b.y1 << " " << std::hex << b.colour;
  EXPECT_EQ(recorder.line_draws.size(), 1u);  // every line in one draw
  // Two vertices a line: the single draw must cover the whole batch.
  EXPECT_EQ(recorder.line_draws[0] * 2, g_structure_vertex_count);
}

TEST_F(StructureDiagram, RowsWrapAtTheWidthAndTheBusJoinsThem) {
  Robot& robot = add_robot("cart.cfg");
  // The second box of a row would start at 0.35 and not fit into 0.5, so it goes one row down,
  // from -0.475 to -0.675.
  draw(robot, 0.5f);  // one box a row
  EXPECT_TRUE(has_box(0.0f, -0.475f, 0x8000FF00u));
  EXPECT_TRUE(has_box(0.0f, -0.675f, 0x8000FF00u));  // right, wrapped below left
  bool bus = false;
  // Vertices come in pairs, one pair a line, so the loop moves on by two.
  for (int i = 0; i + 1 < g_structure_vertex_count; i += 2) {
    const StructureVertex& a = g_structure_vertices[i];
    const StructureVertex& b = g_structure_vertices[i + 1];
    // Looks for the vertical line at x = 0.1 that leaves the lower edge of the upper box at -0.475
    // and ends at -0.575, the top of the box below (-0.675 plus a height of 0.1). The upper end
    // has to be the first vertex of the pair.
    bus |= std::fabs(a.x - 0.1f) < 1e-5f && std::fabs(b.x - 0.1f) < 1e-5f &&
           std::fabs(a.y - -0.475f) < 1e-4f && std::fabs(b.y - -0.575f) < 1e-4f;
  }
  EXPECT_TRUE(bus);
}

TEST_F(StructureDiagram, ARobotWithoutComponentsDrawsNothingAndTheBatchStopsAtItsSize) {
  Robot& robot = add_robot("cart.cfg");
  // With its tables cleared the robot has no component left to draw, and then even the header must
  // be missing.
  robot.clear_tables();
  draw(robot, 2.0f);
  EXPECT_TRUE(recorder.fills.empty());
  EXPECT_TRUE(recorder.line_draws.empty());
  write_crowded_component();
  Robot& big = add_robot("crowded");
  ASSERT_EQ(big.light_count, 250);
  draw(big, 20.0f);
  // The batch must fill up to its exact size and drop the lines that do not fit, rather than write
  // past the end of the array.
  EXPECT_EQ(g_structure_vertex_count, kStructureVertices);
  EXPECT_EQ(recorder.line_draws.back(), kStructureVertices / 2);
}

TEST_F(StructureDiagram, ThePanelShowsTheRobotOrAskForOne) {
  Window& panel = open(ScreenId::robot_structure);
  // The title is read after a render, because this panel is checked through the program's own
  // drawing and not through draw().
  scene().render();
  EXPECT_STREQ(panel.first_control(CTRL_TITLE)->text, "No Robot - DoubleClick robot to select it");
  add_robot("cart.cfg");
  scene().render();
  EXPECT_STREQ(panel.first_control(CTRL_TITLE)->text, "Structure - cart.cfg");
  EXPECT_EQ(panel.first_control(CTRL_BODY)->draggable, 1);
}

TEST_F(StructureDiagram, DraggingTheBodyPansTheDiagram) {
  add_robot("cart.cfg");
  Window& panel = open(ScreenId::robot_structure);
  Control& body = *panel.first_control(CTRL_BODY);
  float x0 = body.offset_x, y0 = body.offset_y;
  // The diagram starts a little inside the frame: 0.1 from the left edge, frame_rect[0], and 0.25
  // below the top edge, frame_rect[3].
  EXPECT_NEAR(x0, panel.frame_rect[0] + 0.1f, 1e-5f);
  EXPECT_NEAR(y0, panel.frame_rect[3] - 0.25f, 1e-5f);
  float x = mid_x(panel, body), y = mid_y(panel, body);
  mouse(EventKind::mouse_down, x, y);
  mouse(EventKind::mouse_move, x + 0.2f, y - 0.1f);
  mouse(EventKind::mouse_up, x + 0.2f, y - 0.1f);
  // The tolerance of 0.01 covers the rounding of both mouse positions to whole pixels.
  EXPECT_NEAR(body.offset_x, x0 + 0.2f, 0.01f);
  EXPECT_NEAR(body.offset_y, y0 - 0.1f, 0.01f);
  // The vertices are those of the last drawing, so the panned diagram has to be drawn before they
  // are compared.
  scene().render();
  // The header's outline starts at its lower left corner, the diagram's origin less 0.075.
  ASSERT_GT(g_structure_vertex_count, 0);
  EXPECT_NEAR(g_structure_vertices[0].x, body.offset_x, 1e-5f);
  EXPECT_NEAR(g_structure_vertices[0].y, body.offset_y - 0.075f, 1e-5f);
}

// --- all panels -----------------------------------------------------------------------------

// A robot made where a deleted one stood has its address but not its serial: each panel takes
// it for another robot and shows it afresh.
TEST_F(Panels, ANewRobotAtAFreedAddressIsShownAfresh) {
  struct Case {
    ScreenId screen;
    ShownRobot* shown;
  };
  const Case cases[] = {{ScreenId::robot_program, &g_program_view_robot},
                        {ScreenId::data, &g_data_view_robot},
                        {ScreenId::robot_axes, &g_axes_view_robot}};
  Robot& robot = add_robot("cart.cfg");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    Window& panel = open(c.screen);
    frame();
    Window* list = panel.child_count > 0 ? panel.children[0] : nullptr;
    ASSERT_NE(list, nullptr);
    // A list panel is tested through its first row. The axes panel has no list, so the last
    // control of the panel itself stands in.
    Control& first = *(list->frame_type == FRAME_LIST ? list->controls[list->first_item_index()]
                                                      : panel.controls[panel.control_count - 1]);
    // The planted text can disappear only if the panel writes or builds its controls again.
    first.set_text("stale");
    ASSERT_EQ(c.shown->robot, &robot);
    // The address stays the same and only the serial differs, so a panel comparing addresses alone
    // would keep its old contents.
    c.shown->serial = robot.serial + 1;  // what a robot that went before would have left
    // Two frames are run because the data window empties its list on one and fills it on the next.
    frame();
    frame();
    EXPECT_EQ(c.shown->serial, robot.serial);
    // The panel may have been built again: its children are looked up afresh.
    bool stale = false;
    auto look = [&](const Window& w) {
      for (int i = 0; i < w.control_count; ++i)
        stale |= w.controls[i]->text && std::string(w.controls[i]->text) == "stale";
    };
    look(panel);
    for (int i = 0; i < panel.child_count; ++i) look(*panel.children[i]);
    EXPECT_FALSE(stale);
  }
}

// --- the letter keys --------------------------------------------------------------------------

TEST_F(Panels, LettersToggleTheirPanelsAndShiftSIsTheSound) {
  struct Case {
    int key;
    WindowProcedure panel;
  };
  const Case cases[] = {{'A', screen_robot_axes},
                        {'D', screen_data},
                        {'P', screen_robot_program},
                        {'S', screen_robot_structure}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    // The same letter opens the panel on the first press and hides it on the second.
    key(c.key);
    EXPECT_TRUE(shown(c.panel));
    key(c.key);
    EXPECT_FALSE(shown(c.panel));
  }
  // With shift held the letter S must leave the structure diagram closed.
  key('S', true);
  EXPECT_FALSE(shown(screen_robot_structure));
  key('S', true);  // the sound back on
}

TEST_F(Panels, TheToolsToolbarAndTheLayoutsOpenTheRealPanels) {
  g_gui->apply_screen_layout(1);
  frame();
  EXPECT_TRUE(shown(screen_robot_axes));
  EXPECT_TRUE(shown(screen_robot_structure));
  g_gui->apply_screen_layout(2);
  frame();
  Window* program = g_gui->find_dialog(screen_robot_program);
  ASSERT_NE(program, nullptr);
  float hw = g_painter->gui_half_width, hh = g_painter->gui_half_height;
  // The top left quarter: the frame centred on the window's place.
  EXPECT_NEAR(program->position_x() + program->frame_rect[0], -hw, 1e-4f);
  // The frame's rectangle is relative to the window's position, so the two are added. From -hw to
  // -0.5 hw is 0.5 hw out of a screen 2 hw wide, a quarter of the width.
  EXPECT_NEAR(program->position_x() + program->frame_rect[2], -0.5f * hw, 1e-4f);
  EXPECT_NEAR(program->position_y() + program->frame_rect[3], hh, 1e-4f);
  EXPECT_TRUE(shown(screen_data));
}

}  // namespace
