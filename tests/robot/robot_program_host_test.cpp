// A robot's program reaching the hub: joystick, beep, wait at the simulation rate,
// the message log and the status line.

#include "robot_world.h"

#include "audio/joystick.h"

#include <cmath>
#include <string>

namespace {

class RobotHost : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    robot = load_robot("grabber");
    ASSERT_NE(robot, nullptr);
  }
  Robot* robot = nullptr;
};

TEST_F(RobotHost, JoystickAxisButtonAndSetting) {
  Joystick joystick;
  // The global points at an object on this test's stack, so it is set back to null before the test
  // returns.
  g_joystick = &joystick;
  joystick.axis_active[2] = 1;
  joystick.axis_value[2] = -0.5f;
  proxie->now_ms = 1000;
  // button(1) looks at slot 6 + 1 and counts as pressed because its time, 2000, lies ahead of the
  // clock's 1000.
  joystick.action_until[6 + 1] = 2000;
  d3d_app->use_joystick = 1;
  run(robot,
      "a = axis(2)\r\nb = axis(20)\r\nc = button(1)\r\nd = button(0)\r\ne = button(12)\r\nj = "
      "joystick\r\n");
  EXPECT_FLOAT_EQ(value(robot, "a"), -0.5f);
  EXPECT_FLOAT_EQ(value(robot, "b"), 0.0f);
  EXPECT_FLOAT_EQ(value(robot, "c"), 1.0f);
  EXPECT_FLOAT_EQ(value(robot, "d"), 0.0f);
  EXPECT_FLOAT_EQ(value(robot, "e"), 0.0f);
  EXPECT_FLOAT_EQ(value(robot, "j"), 1.0f);
  d3d_app->use_joystick = 0;
  run(robot, "j = joystick\r\n");
  EXPECT_FLOAT_EQ(value(robot, "j"), 0.0f);
  g_joystick = nullptr;
}

TEST_F(RobotHost, BeepPrintStatusAndWaitAtTheSimulationRate) {
  // The effect sounds start right after the components' own, and beep uses the first of them. It
  // is zeroed so that the -1 must come from the statement.
  int beep_row = robot->component_sound_count;
  robot->sounds.value[beep_row] = 0.0f;
  run(robot, "beep\r\nprint 3\r\n");
  EXPECT_FLOAT_EQ(robot->sounds.value[beep_row], -1.0f);
  EXPECT_STREQ(proxie->log_lines[0], "3.00");
  EXPECT_STREQ(proxie->status_text, "program reset");

  // At rate 4, wait 1 lasts 250 ms of the shell's clock.
  proxie->sim_rate = 4.0f;
  proxie->now_ms = 10000;
  run(robot, "wait 1\r\nx = 1\r\n");
  // The wait stops the run before x = 1 is reached. The wake time is 10000 + 1000 / 4 = 10250.
  EXPECT_FLOAT_EQ(value(robot, "x"), 0.0f);
  EXPECT_EQ(robot->program->wake_time, 10250u);
}

}  // namespace
