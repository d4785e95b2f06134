// The robot editor, driven by the mouse: a robot assembled from components, moved by the
// offset sliders, saved and loaded back, components removed, and every way out asking about
// unsaved work.

#include "editor_driver.h"

#include "physics/physics_world.h"
#include "platform/virtual_keys.h"
#include "render/gui_command.h"
#include "shell/app.h"
#include "robot/component.h"

#include <filesystem>

namespace {

// One component, cart, at zero offset: a tag, a name and three offsets parted by tabs, then the
// "@" line and a line of text. A test that opens the editor on it finds cart as component 0, so
// the first component it adds lands at index 1.
constexpr const char* kScratchWithCart =
    "\n[comp]\tcart\t0.00\t0.00\t0.00\n\n@\nThis robot was saved by the program\n";

// The fixture for the robot editor. Each test starts with the scratch robot already on disk, so an
// editor opened with no robot selected has a known robot to load. The helpers find the editor's
// parts by position or by control type, which ties them to the order in which the window creates
// its children.
struct RobotEditor : EditorDriver {
  void SetUp() override {
    EditorDriver::SetUp();
    data.write("robots/new_robot.cfg", kScratchWithCart);
  }
  Window& open_editor() { return open(ScreenId::edit_robot); }
  // Children go by index: 0 holds the robot files, 1 the component files, 2 the components in the
  // robot, and 3 to 5 the sliders for offset axes 0 to 2. A child window created earlier in that
  // order would shift these accessors without a compile error.
  Window& robots(Window& w) { return *w.children[0]; }
  Window& component_files(Window& w) { return *w.children[1]; }
  Window& existing(Window& w) { return *w.children[2]; }
  Window& slider(Window& w, int axis) { return *w.children[3 + axis]; }
  std::string name_box(Window& w) { return w.first_control(CTRL_EDIT)->text; }
  // Puts the text straight into the box with no key events, so a save has to read the name from
  // the control itself.
  void type_name(Window& w, const char* name) { w.first_control(CTRL_EDIT)->set_text(name); }
  bool has_label(Window& w, const char* text) { return find_control(w, text) != nullptr; }
};

TEST_F(RobotEditor, WithoutARobotItOpensOnTheScratchRobotAloneInAnEditWorld) {
  ASSERT_EQ(scene().selected_robot, nullptr);
  scene().add_robot("car.cfg", false);  // not selected: the editor starts from the scratch robot
  Window& w = open_editor();
  // One robot and not two: the car added above is gone, and only the robot being edited is left.
  EXPECT_EQ(scene().robot_count, 1);
  ASSERT_NE(robot(), nullptr);
  EXPECT_STREQ(robot()->file_name, "new_robot.cfg");
  EXPECT_EQ(g_scene_proxie->editor_mode, kEditMode);
  EXPECT_EQ(g_scene_proxie->show_joints, 0);
  EXPECT_EQ(name_box(w), "new_robot");
  EXPECT_EQ(rows(existing(w)), std::vector<std::string>{"cart"});
  EXPECT_EQ(chosen(robots(w)), "new_robot");
  // The choice tells which list the last pick was made in: 1 the robot files, 2 the component
  // files, 3 the robot's own components, 0 none. The sliders depend on it.
  EXPECT_EQ(edit_robot_status().choice, 1);
  EXPECT_FALSE(edit_robot_status().unsaved);
  EXPECT_EQ(scene().camera_mode, CAMERA_CHASE);
}

TEST_F(RobotEditor, ARobotNotSavedYetPreviewsNothing) {
  data.write("robots/new_robot.cfg", "");
  // Takes away the file that SetUp wrote, so the editor finds no scratch robot to load. It still
  // makes a robot, but one without components.
  std::filesystem::remove(data.path() / "robots/new_robot.cfg");
  Window& w = open_editor();
  ASSERT_NE(robot(), nullptr);
  EXPECT_EQ(robot()->component_count, 0);
  EXPECT_EQ(chosen(robots(w)), "");
  EXPECT_EQ(edit_robot_status().choice, 0);
  EXPECT_STREQ(w.first_control(CTRL_PICTURE)->text, "");
}

TEST_F(RobotEditor, FileListsCutTheExtensionAndLeaveOutNamesOfTwoCharacters) {
  data.write("robots/ab.cfg", kScratchWithCart);
  data.write("robots/abc.cfg", kScratchWithCart);
  data.write("robots/x.y.cfg", kScratchWithCart);
  Window& w = open_editor();
  std::vector<std::string> listed = rows(robots(w));
  // Compares whole names, so finding "abc" while "abc.cfg" is absent shows that the extension was
  // cut.
  auto has = [&](const char* name) {
    return std::find(listed.begin(), listed.end(), name) != listed.end();
  };
  EXPECT_TRUE(has("abc"));
  // Only the last extension goes: x.y.cfg becomes "x.y", three characters, and is listed, while
  // ab.cfg becomes "ab" and is left out.
  EXPECT_TRUE(has("x.y"));
  EXPECT_TRUE(has("cart"));
  EXPECT_FALSE(has("ab"));
  EXPECT_FALSE(has("abc.cfg"));
}

TEST_F(RobotEditor, NewRobotWritesAnEmptyRobotAndAddCompJoinsAComponent) {
  Window& w = open_editor();
  click(w, "New Robot");
  // The file that SetUp wrote is replaced at once, with no question. A file with the user's own
  // text is treated differently, as AUsersFileUnderTheScratchNameIsNotEmptiedUnasked shows.
  EXPECT_EQ(file("robots/new_robot.cfg"),
            "\n// [comp]\tname\tdx\tdy\tdz\n// ------\t----\t--\t--\t--\n\n\n@\n"
            "This robot was saved by the program\n");
  ASSERT_NE(robot(), nullptr);
  EXPECT_EQ(robot()->component_count, 0);
  EXPECT_TRUE(rows(existing(w)).empty());

  click(w, "Add Comp");  // nothing chosen in "Available Comp": nothing is added
  EXPECT_EQ(robot()->component_count, 0);
  choose(component_files(w), "cart");
  EXPECT_EQ(edit_robot_status().choice, 2);
  click(w, "Add Comp");
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  EXPECT_EQ(robot()->component_count, 2);
  EXPECT_EQ(rows(existing(w)), (std::vector<std::string>{"cart", "arm"}));
  // Adding moves the choice from the component files (2) to the new component in the robot (3), so
  // the sliders act on what was just added.
  EXPECT_EQ(chosen(existing(w)), "arm");
  EXPECT_EQ(edit_robot_status().choice, 3);
  EXPECT_TRUE(edit_robot_status().unsaved);
  EXPECT_TRUE(has_label(w, "Comp X = 0.00"));
  // The second component is held to the first by a fixed joint.
  int tie = robot()->component_joint[1];
  EXPECT_EQ(g_physics->joint_kind(tie), JointKind::fixed);
}

TEST_F(RobotEditor, ASliderDragMovesTheChosenComponentByAtMostOneUnitAndRecentres) {
  Window& w = open_editor();
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  // The reference is held across the drags below, which works because a drag changes the offset in
  // place. Adding "arm" to the scratch robot puts it at index 1, after cart.
  Component& arm = *robot()->components[1];
  struct Case {
    int axis;
    int pixels;
    float most;
  };
  // The drags of 4000 pixels go far beyond the slider and test the limit of one unit in both
  // directions; those of 40 and 15 pixels test ordinary moves.
  const Case cases[] = {{0, 40, 1.0f}, {0, 4000, 1.0f}, {1, -4000, 1.0f}, {2, 15, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    // The limit holds for one drag, not for the total, so each case measures from where the
    // previous one left the arm. Two drags along axis 0 may add up to as much as two units.
    float before[3] = {arm.offset[0], arm.offset[1], arm.offset[2]};
    drag_slider(slider(w, c.axis), c.pixels);
    float moved = arm.offset[c.axis] - before[c.axis];
    EXPECT_GT(std::fabs(moved), 0.01f);
    EXPECT_LE(std::fabs(moved), c.most + 1e-4f);
    // The move must have the sign of the drag. For -4000 pixels the right side is false, so the
    // move may not be positive, and the check above has already ruled out zero.
    EXPECT_EQ(moved > 0, c.pixels > 0);
    for (int other = 0; other < 3; ++other) {
      if (other == c.axis) continue;
      EXPECT_NEAR(arm.offset[other], before[other], 1e-5f);
    }
    EXPECT_FLOAT_EQ(slider(w, c.axis).slider_get(), 127.5f);  // back in the centre
  }
  char label[32];
  // Built with two decimals like the label in the window, so 0.5 reads "0.50". Axis 0 was last
  // moved by the second case, and the label must still be right after the drags on the other axes.
  std::snprintf(label, sizeof label, "Comp X = %4.2f", arm.offset[0]);
  EXPECT_TRUE(has_label(w, label)) << label;
  EXPECT_TRUE(edit_robot_status().unsaved);
}

TEST_F(RobotEditor, WithAFileChosenTheSlidersMoveNothingButStillRecentre) {
  Window& w = open_editor();
  choose(component_files(w), "arm");
  // The robot does have a component that could move, cart at index 0. It stays put because the
  // choice is a component file and not a component of the robot.
  float before = robot()->components[0]->offset[0];
  drag_slider(slider(w, 0), 60);
  EXPECT_FLOAT_EQ(robot()->components[0]->offset[0], before);
  EXPECT_FLOAT_EQ(slider(w, 0).slider_get(), 127.5f);
  EXPECT_FALSE(edit_robot_status().unsaved);
}

TEST_F(RobotEditor, SaveWritesTheRobotThatLoadRobotBuildsAgain) {
  Window& w = open_editor();
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  drag_slider(slider(w, 0), 50);
  drag_slider(slider(w, 2), -30);
  float offset[3];
  // Copied out by value, because loading another robot below replaces the components these offsets
  // belong to.
  std::copy(robot()->components[1]->offset, robot()->components[1]->offset + 3, offset);
  type_name(w, "jogged");
  click(w, "Save Robot");
  EXPECT_TRUE(data.exists("robots/jogged.cfg"));
  EXPECT_STREQ(robot()->file_name, "jogged.cfg");
  EXPECT_EQ(chosen(robots(w)), "jogged");
  EXPECT_FALSE(edit_robot_status().unsaved);

  // Loads a different robot in between, so the two components found later must have come from the
  // saved file and not from the robot still in memory.
  choose(robots(w), "cart");
  click(w, "Load Robot");
  EXPECT_EQ(robot()->component_count, 1);
  choose(robots(w), "jogged");
  click(w, "Load Robot");
  ASSERT_EQ(robot()->component_count, 2);
  EXPECT_STREQ(robot()->components[1]->name, "arm");
  // Offsets are written with two decimals, so rounding can shift one by up to 0.005: 0.347 would
  // come back as 0.35. The tolerance lies just above that.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(robot()->components[1]->offset[i], offset[i], 0.006f);
  EXPECT_EQ(name_box(w), "jogged");
}

TEST_F(RobotEditor, RemoveCompRebuildsFromTheScratchRobotWithTheRestChosen) {
  Window& w = open_editor();
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  choose(component_files(w), "turret");
  click(w, "Add Comp");
  choose(existing(w), "arm");
  click(w, "Remove Comp");
  EXPECT_EQ(rows(existing(w)), (std::vector<std::string>{"cart", "turret"}));
  // With arm gone, the last remaining component is chosen. The two removals further down rely on
  // this, since they click without choosing anything.
  EXPECT_EQ(chosen(existing(w)), "turret");
  EXPECT_EQ(name_box(w), "new_robot");
  EXPECT_STREQ(robot()->file_name, "new_robot.cfg");
  EXPECT_EQ(robot()->component_count, 2);
  // Both additions had set the flag; the rebuild after a removal leaves it off.
  EXPECT_FALSE(edit_robot_status().unsaved);

  // Down to no component: kind 3 stays, with nothing chosen a slider moves nothing.
  click(w, "Remove Comp");
  // The click before this one removed turret, and the choice moved to cart, which goes now.
  click(w, "Remove Comp");
  EXPECT_EQ(robot()->component_count, 0);
  EXPECT_EQ(edit_robot_status().choice, 3);
  drag_slider(slider(w, 0), 40);
  EXPECT_FLOAT_EQ(slider(w, 0).slider_get(), 127.5f);
}

TEST_F(RobotEditor, CloseWithUnsavedWorkAsksAndYesSavesUnderTheTypedName) {
  Window& w = open_editor();
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  type_name(w, "kept");
  click(w, "Close");
  EXPECT_TRUE(asking("Your robot was not saved"));
  EXPECT_TRUE(w.visible);
  answer("Yes");  // the editor closes, and the next update takes its window away
  EXPECT_FALSE(shown(screen_edit_robot));
  EXPECT_NE(file("robots/kept.cfg").find("[comp]\tarm"), std::string::npos);
  EXPECT_EQ(scene().robot_count, 0);  // leaving leaves an empty world
  EXPECT_EQ(g_scene_proxie->editor_mode, 0);
  frame();
  // The toolbar returns only with the update after the editor has closed, hence the frame before
  // this check.
  EXPECT_TRUE(shown(screen_tools));
}

// A save that cannot write keeps the work and the editor and says why, from the button and from
// Yes to the question on closing.
TEST_F(RobotEditor, ASaveThatCannotWriteKeepsTheWorkAndSaysWhy) {
  data.write("robots/blocked.cfg/in the way", "");  // a folder where the file would go
  Window& w = open_editor();
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  type_name(w, "blocked");
  click(w, "Save Robot");
  EXPECT_STREQ(g_scene_proxie->status_text, "Could not write robots\\blocked.cfg");
  // The robot keeps its old file name, so a failed save does not tie it to a file that was never
  // written.
  EXPECT_STREQ(robot()->file_name, "new_robot.cfg");
  EXPECT_TRUE(edit_robot_status().unsaved);
  // Cleared so that the same message found again below can only come from the save made while
  // closing.
  g_scene_proxie->status_text[0] = '\0';
  click(w, "Close");
  answer("Yes");
  EXPECT_STREQ(g_scene_proxie->status_text, "Could not write robots\\blocked.cfg");
  // A closed editor would lose its window in this update, so finding it afterwards shows that the
  // failed save stopped the closing.
  frame();
  ASSERT_TRUE(shown(screen_edit_robot));
  EXPECT_EQ(robot()->component_count, 2);
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "robots/blocked.cfg"));
}

TEST_F(RobotEditor, EveryWayOutAsksFirstAndNoDropsTheWork) {
  for (const char* way : {"Close", "title close box"}) {
    SCOPED_TRACE(way);
    // Opened anew in each pass, because answering No closed the window of the pass before.
    Window& w = open_editor();
    choose(component_files(w), "arm");
    click(w, "Add Comp");
    if (std::strcmp(way, "Close") == 0) click(w, "Close");
    else click_control(w, *w.first_control(CTRL_CLOSE));
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(asking("Your robot was not saved"));
    answer("No");
    EXPECT_FALSE(shown(screen_edit_robot));
    EXPECT_FALSE(data.exists("robots/kept.cfg"));
    frame();  // the Tools toolbar comes back
  }
  // Esc leaves the editor standing.
  Window& w = open_editor();
  app->gui->mouse_up(0, 0, 0);
  Event esc;
  esc.kind = EventKind::key_down;
  esc.key = VK_ESCAPE;
  window_procedure(esc);
  EXPECT_TRUE(w.visible);
}

TEST_F(RobotEditor, AUsersFileUnderTheScratchNameIsNotEmptiedUnasked) {
  const std::string users = "\n[comp]\tarm\t0\t0\t0\n\n@\nMy own robot\n";
  data.write("robots/new_robot.cfg", users);
  scene().add_robot("cart.cfg", false);
  // With a robot selected the editor starts from that one and not from the scratch file, so the
  // user's text is still untouched when New Robot is clicked.
  scene().selected_robot = scene().robots[0];
  Window& w = open_editor();
  click(w, "New Robot");
  EXPECT_TRUE(asking("File exists"));
  EXPECT_EQ(file("robots/new_robot.cfg"), users);
  answer("No");
  EXPECT_EQ(file("robots/new_robot.cfg"), users);
  // No also keeps the robot being edited: its single cart is still there, and New Robot can be
  // clicked again.
  EXPECT_EQ(robot()->component_count, 1);
  click(w, "New Robot");
  answer("Yes");
  EXPECT_EQ(robot()->component_count, 0);
  EXPECT_NE(file("robots/new_robot.cfg"), users);
}

TEST_F(RobotEditor, EditComponentHandsTheChosenComponentToTheComponentEditor) {
  Window& w = open_editor();
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  type_name(w, "with_arm");
  // Saved first, because with unsaved work Edit Component asks instead of going on, as the next
  // test shows.
  click(w, "Save Robot");
  // Saving moved the choice to the robot files, so the component has to be chosen again before it
  // can be handed over.
  choose(existing(w), "arm");
  click(w, "Edit Component");
  frame();
  frame();  // a command left for later would close the component editor again
  EXPECT_FALSE(shown(screen_edit_robot));
  ASSERT_TRUE(shown(screen_edit_components));
  Window& editor = *screen(screen_edit_components);
  EXPECT_EQ(std::string(editor.first_control(CTRL_EDIT)->text), "arm");
  ASSERT_NE(robot(), nullptr);
  EXPECT_STREQ(robot()->file_name, "arm");
  EXPECT_EQ(g_scene_proxie->show_joints, 1);
}

TEST_F(RobotEditor, EditComponentWithUnsavedWorkAsksAndDoesNotOpenTheComponentEditor) {
  Window& w = open_editor();
  choose(component_files(w), "arm");
  click(w, "Add Comp");
  click(w, "Edit Component");
  EXPECT_TRUE(asking("Your robot was not saved"));
  answer("No");
  frame();
  // No drops the work and closes the robot editor, but the request for the component editor is
  // dropped with it.
  EXPECT_FALSE(shown(screen_edit_components));
  EXPECT_FALSE(shown(screen_edit_robot));
}

}  // namespace
