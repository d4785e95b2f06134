// Animated parts of components: the bundled radar dish turns at the speed of its own input.

#include "robot_world.h"
#include "scene/anim.h"

#include <cmath>
#include <filesystem>

namespace {

class AnimatedPart : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    std::filesystem::copy_file(QV_DATA "/parts/anim_radar.x",
                               data.path() / "parts" / "anim_radar.x");
    data.write("components/radar.cfg",
               "[anim_rate]\t10\n[part]\tbox\t0\t0.5\t0\n[dummy]\tanim_radar\t0\t1\t0\n"
               "[dummy]\tanim_missing\t0\t1\t0\n@\n");
  }
  // The dish's heading: where its x axis points, as an angle about y.
  static float dish_angle(Anim& radar) {
    SFrame* dish = radar.element->root->find_frame("dish");
    EXPECT_NE(dish, nullptr);
    return dish ? std::atan2(dish->local.m[0][2], dish->local.m[0][0]) : 0.0f;
  }
};

TEST_F(AnimatedPart, TurnsByItsInputAtTheRobotsRate) {
  Robot* robot = load_robot("radar");
  ASSERT_NE(robot, nullptr);
  EXPECT_FLOAT_EQ(robot->anim_rate, 10.0f);
  // The missing model left nothing behind: one actuator, one input.
  ASSERT_EQ(robot->actuator_count, 1);
  ASSERT_EQ(robot->input_count, 1);
  EXPECT_STREQ(robot->inputs.name[0], "radar0");
  EXPECT_EQ(robot->inputs.kind[0], INPUT_SPEED1);
  EXPECT_EQ(robot->inputs.joint[0], -1);
  EXPECT_FLOAT_EQ(robot->inputs.min[0], -50.0f);
  EXPECT_FLOAT_EQ(robot->inputs.max[0], 50.0f);
  EXPECT_EQ(robot->actuators.kind[0], ACTUATOR_ANIM);
  EXPECT_EQ(robot->actuators.input[0], 0);
  auto* radar = static_cast<Anim*>(robot->actuators.part[0]);
  ASSERT_EQ(radar->type_code, OBJ_ANIM);
  EXPECT_EQ(radar->parent, robot);
  EXPECT_EQ(radar->owner, robot);
  EXPECT_FLOAT_EQ(radar->anim_length, 60.0f);

  struct Step {
    float speed, h, time;
  } const steps[] = {
      {0.0f, 0.5f, 0.0f},    // standing still
      {1.5f, 0.5f, 7.5f},    // 1.5 × 10 ticks a second for half a second
      {1.5f, 0.5f, 15.0f},   // and on from there: a quarter turn
      {-2.0f, 1.0f, 55.0f},  // backwards through the start
  };
  for (const Step& s : steps) {
    robot->inputs.value[0] = s.speed;
    robot->apply_actuators(s.h);
    EXPECT_NEAR(radar->anim_time, s.time, 1e-4f) << s.speed;
  }
  robot->inputs.value[0] = 0.0f;
  radar->anim_time = 14.0f;
  radar->set_time(0.0f);
  robot->inputs.value[0] = 0.1f;
  robot->apply_actuators(1.0f);  // to 15: a quarter of the turn
  EXPECT_NEAR(std::fabs(dish_angle(*radar)), 3.14159265f / 2, 1e-3f);
}

TEST_F(AnimatedPart, InTheComponentEditorItHasNoInput) {
  proxie->editor_mode = 256;
  Robot* robot = load_robot("radar");
  ASSERT_NE(robot, nullptr);
  EXPECT_EQ(robot->input_count, 0);
  ASSERT_EQ(robot->actuator_count, 1);
  EXPECT_EQ(robot->actuators.input[0], -1);
}

}  // namespace
