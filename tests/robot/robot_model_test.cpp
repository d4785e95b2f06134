// A new robot, its tables being emptied, and the binding of rows to program variables.

#include "program/program.h"
#include "robot/robot.h"
#include "scene/scene_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using RobotModel = SceneFixture;

// The constructor does more than set fields: it makes a program that points back at the robot and
// a view node as the first child. The tests below that expect one child after clearing count on
// that node.
TEST_F(RobotModel, NewRobotStartValues) {
  auto robot = std::make_unique<Robot>();
  EXPECT_EQ(robot->type_code, OBJ_ROBOT);
  EXPECT_STREQ(robot->name, "Robot");
  EXPECT_STREQ(robot->file_name, "new_robot.cfg");
  EXPECT_STREQ(robot->program_name, "new_program.txt");
  EXPECT_FLOAT_EQ(robot->force_limit, 50.0f);
  EXPECT_FLOAT_EQ(robot->anim_rate, 2.0f);
  EXPECT_FLOAT_EQ(robot->total_mass, 1.0f);
  EXPECT_EQ(robot->highlighted_input, -1);
  ASSERT_NE(robot->program, nullptr);
  EXPECT_EQ(robot->program->robot, robot.get());
  ASSERT_EQ(robot->child_count, 1);
  SceneObject* view = robot->children[0];
  EXPECT_EQ(view, robot->view);
  EXPECT_STREQ(view->name, "view");
  EXPECT_FALSE(view->in_bounds);
  EXPECT_EQ(view->owner, robot.get());
  Vector3 p = view->local_position();
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(p.z, -1.0f);
}

TEST_F(RobotModel, FactoryAttachesAndOwns) {
  SceneObject root;
  Robot* robot = nullptr;
  // The factory reports by its result and hands the robot out through the pointer, so both are
  // asserted before anything reads it.
  ASSERT_EQ(create_robot(&root, &robot), RESULT_OK);
  ASSERT_NE(robot, nullptr);
  EXPECT_TRUE(robot->owned);
  EXPECT_EQ(robot->parent, &root);
  ASSERT_EQ(root.child_count, 1);
  EXPECT_EQ(root.children[0], robot);
}

// Rows as component loading makes them, with names shared the way the tests below need.
void fill_rows(Robot& robot) {
  // "left" is used by two inputs, an output and a sound, and "right" by an input and a light. The
  // nine rows that get bound therefore hold five different names.
  robot.add_input("left", 0, INPUT_SPEED1, -10, 10);
  robot.add_input("right", 1, INPUT_SPEED1, -10, 10);
  robot.add_input("left", 2, INPUT_ANGLE1, 0, 1);
  robot.add_output("eye", OUTPUT_DISTANCE, nullptr, 0);
  robot.add_output("left", OUTPUT_POSITION, nullptr, 0);
  float at[3] = {0, 1, 0};
  robot.add_light("lamp", at, 1.0f, 0xFFFF0000u);
  robot.add_light("right", at, 1.0f, 0xFFFFFFFFu);
  // load_sound is told its row, and the counts are set by hand. component_sound_count stays at 2
  // while "beep" goes into row 2, which makes it an effect sound, past the components' own.
  robot.load_sound(0, 10.0f, "horn");
  robot.load_sound(1, 10.0f, "left");
  robot.sound_count = 2;
  robot.component_sound_count = 2;
  robot.load_sound(2, 5.0f, "beep");
  robot.sound_count = 3;
}

TEST_F(RobotModel, BindingFollowsRowOrderAndSharesNames) {
  Robot robot;
  fill_rows(robot);
  robot.bind_variables();
  Program& p = *robot.program;
  // Inputs first, then outputs, sounds and lights, each new name taking the next variable.
  EXPECT_EQ(robot.inputs.variable[0], 0);
  EXPECT_EQ(robot.inputs.variable[1], 1);
  EXPECT_EQ(robot.inputs.variable[2], 0);
  // Row 2 is "left" again: it shares variable 0 with row 0 but is not the first to use it, so its
  // flag is 0.
  EXPECT_EQ(robot.inputs.first_of_variable[0], 1);
  EXPECT_EQ(robot.inputs.first_of_variable[1], 1);
  EXPECT_EQ(robot.inputs.first_of_variable[2], 0);
  EXPECT_EQ(robot.outputs.variable[0], 2);
  EXPECT_EQ(robot.outputs.variable[1], 0);
  // Each table judges "first" on its own rows.
  EXPECT_EQ(robot.outputs.first_of_variable[1], 1);
  // Sounds are bound before lights although fill_rows adds the lights first, so "horn" takes 3 and
  // "lamp" takes 4.
  EXPECT_EQ(robot.sounds.variable[0], 3);
  EXPECT_EQ(robot.sounds.variable[1], 0);
  EXPECT_EQ(robot.lights.variable[0], 4);
  EXPECT_EQ(robot.lights.variable[1], 1);
  EXPECT_EQ(p.get_variable_count(), 5);
  EXPECT_STREQ(p.variable_name(2), "eye");
  EXPECT_STREQ(p.variable_name(3), "horn");
  EXPECT_STREQ(p.variable_name(4), "lamp");
  // The effect sounds after the components' own have no variables.
  EXPECT_EQ(robot.sounds.variable[2], 0);
  // 0 is also the variable of "left", so the variable number alone does not tell an unbound row
  // from a bound one.
  EXPECT_EQ(robot.sounds.first_of_variable[2], 0);
}

TEST_F(RobotModel, SetByVariableReachesEveryBoundRow) {
  Robot robot;
  fill_rows(robot);
  robot.bind_variables();
  robot.set_by_variable(0, 7.5f);  // "left": two inputs, an output and a sound
  EXPECT_FLOAT_EQ(robot.program->get_variable(0), 7.5f);
  EXPECT_FLOAT_EQ(robot.inputs.value[0], 7.5f);
  EXPECT_FLOAT_EQ(robot.inputs.value[1], 0.0f);
  EXPECT_FLOAT_EQ(robot.inputs.value[2], 7.5f);
  EXPECT_FLOAT_EQ(robot.outputs.value[1], 7.5f);
  EXPECT_FLOAT_EQ(robot.sounds.value[1], 7.5f);
  // Light row 1 is "right", bound to variable 1, and must not follow a change of variable 0.
  EXPECT_FLOAT_EQ(robot.lights.value[1], 0.0f);
  robot.set_by_variable(-1, 3.0f);  // no variable: nothing
  EXPECT_FLOAT_EQ(robot.inputs.value[1], 0.0f);
}

TEST_F(RobotModel, ClearTablesKeepsVariablesAndZeroesTheRest) {
  Robot robot;
  fill_rows(robot);
  robot.bind_variables();
  // Variable 1 is "right", so input row 1 now holds 4. Without this the check for 0 after clearing
  // would pass on an untouched row.
  robot.set_by_variable(1, 4.0f);
  robot.clear_tables();
  EXPECT_EQ(robot.input_count, 0);
  EXPECT_EQ(robot.output_count, 0);
  EXPECT_EQ(robot.light_count, 0);
  EXPECT_EQ(robot.sound_count, 0);
  EXPECT_EQ(robot.component_sound_count, 0);
  EXPECT_STREQ(robot.inputs.name[1], "");
  EXPECT_FLOAT_EQ(robot.inputs.value[1], 0.0f);
  EXPECT_STREQ(robot.outputs.name[0], "");
  EXPECT_STREQ(robot.sounds.name[0], "");
  EXPECT_EQ(robot.lights.color[0], 0u);
  // The binding outlives the rows. Numbers 1 and 2 are checked because a zeroed table could not
  // pass with them.
  EXPECT_EQ(robot.inputs.variable[1], 1);
  EXPECT_EQ(robot.inputs.first_of_variable[1], 1);
  EXPECT_EQ(robot.outputs.variable[0], 2);
  // The view node survives, still the only child.
  ASSERT_EQ(robot.child_count, 1);
  EXPECT_EQ(robot.children[0], robot.view);
}

TEST_F(RobotModel, ClearTablesDeletesOwnedChildrenButKeepsTheView) {
  Robot robot;
  int destroyed = 0;
  // clear_tables is to delete this object, so it must come from the heap and be marked owned. The
  // count is kept outside it, since dummy may not be read afterwards.
  auto* dummy = new CountingObject(&destroyed);
  dummy->owned = true;
  robot.add_child(dummy);
  robot.clear_tables();
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(robot.child_count, 1);
  EXPECT_EQ(robot.children[0], robot.view);
}

TEST_F(RobotModel, FullTablesRefuseRowsAndLongNamesAreCut) {
  Robot robot;
  // Each add returns the row it filled, 0 up to kRobotRows - 1. On a full table it returns -1 and
  // leaves the count alone.
  for (int i = 0; i < kRobotRows; ++i) ASSERT_EQ(robot.add_input("a", -1, INPUT_ANGLE1, 0, 0), i);
  EXPECT_EQ(robot.add_input("b", -1, INPUT_ANGLE1, 0, 0), -1);
  EXPECT_EQ(robot.input_count, kRobotRows);
  float at[3] = {};
  for (int i = 0; i < kRobotRows; ++i) robot.add_light("l", at, 1, 0);
  EXPECT_EQ(robot.add_light("l", at, 1, 0), -1);
  for (int i = 0; i < kRobotRows; ++i) robot.add_output("o", OUTPUT_DAMAGE, nullptr, -1);
  EXPECT_EQ(robot.add_output("o", OUTPUT_DAMAGE, nullptr, -1), -1);

  Robot other;
  std::string long_name(60, 'n');
  int row = other.add_output(long_name.c_str(), OUTPUT_DAMAGE, nullptr, -1);
  // Of 60 characters 39 are kept, and the cut name still binds as a normal one, taking variable 0
  // as the only row.
  EXPECT_EQ(std::string(other.outputs.name[row]), std::string(39, 'n'));
  other.bind_variables();
  EXPECT_EQ(other.outputs.variable[row], 0);
}

}  // namespace
