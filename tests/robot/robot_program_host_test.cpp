// A robot's program reaching the shell: target, joystick, beep, wait at the simulation rate,
// the message log and the status line.

#include "robot_world.h"

#include "audio/joystick.h"
#include "shell/scene.h"

#include <cmath>
#include <fstream>
#include <string>

namespace {

class RobotHost : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    std::filesystem::create_directories(data.path() / "programs");
    robot = load_robot("grabber");
    ASSERT_NE(robot, nullptr);
  }
  void run(Robot* r, const std::string& text) {
    std::ofstream(data.path() / "programs" / "p.txt", std::ios::binary) << text;
    r->load_program("p.txt");
    for (int i = 0; i < 100 && r->program->step(false); ++i) {
    }
  }
  float value(Robot* r, const char* name) { return r->program->get_variable(r->program->find_variable(name)); }

  Robot* robot = nullptr;
};

TEST_F(RobotHost, TargetFindsTheNearestOtherRobotOfTheScene) {
  auto scene = std::make_unique<Scene>();
  g_scene = scene.get();
  Robot* other = load_robot("cart");
  ASSERT_NE(other, nullptr);
  robot->set_position(0.0f, 0.0f, 0.0f);
  other->set_position(0.0f, 0.0f, 10.0f);
  scene->robots[0] = robot;
  scene->robots[1] = other;
  scene->robot_count = 2;
  run(robot, "d = 7\r\nb = 7\r\ne = 7\r\nf = target(#d, #b, #e)\r\n");
  EXPECT_FLOAT_EQ(value(robot, "f"), 1.0f);
  EXPECT_NEAR(value(robot, "d"), 10.0f, 1e-4);
  EXPECT_NEAR(value(robot, "b"), 0.0f, 1e-4);  // straight ahead
  // Alone in the scene: no target, and the variables keep their values.
  scene->robot_count = 1;
  run(robot, "d = 7\r\nb = 7\r\ne = 7\r\nf = 5\r\nf = target(#d, #b, #e)\r\n");
  EXPECT_FLOAT_EQ(value(robot, "f"), 0.0f);
  EXPECT_FLOAT_EQ(value(robot, "d"), 7.0f);
  EXPECT_FLOAT_EQ(value(robot, "e"), 7.0f);
  scene->robot_count = 0;
  g_scene = nullptr;
}

TEST_F(RobotHost, JoystickAxisButtonAndSetting) {
  Joystick joystick;
  g_joystick = &joystick;
  joystick.axis_active[2] = 1;
  joystick.axis_value[2] = -0.5f;
  proxie->now_ms = 1000;
  joystick.action_until[6 + 1] = 2000;
  d3d_app->use_joystick = 1;
  run(robot, "a = axis(2)\r\nb = axis(20)\r\nc = button(1)\r\nd = button(0)\r\ne = button(12)\r\nj = joystick\r\n");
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
  EXPECT_FLOAT_EQ(value(robot, "x"), 0.0f);
  EXPECT_EQ(robot->program->wake_time, 10250u);
}

}  // namespace
