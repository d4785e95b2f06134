// A robot's program finds the nearest other robot of the scene through the shell's services.

#include "robot/robot_world.h"

#include "shell/scene.h"
#include "shell/shell_services.h"

#include <string>

namespace {

class RobotTarget : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    proxie->services = &shell_services();
    robot = load_robot("grabber");
    ASSERT_NE(robot, nullptr);
  }
  Robot* robot = nullptr;
};

TEST_F(RobotTarget, TargetFindsTheNearestOtherRobotOfTheScene) {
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

}  // namespace
