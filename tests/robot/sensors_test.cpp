// What the outputs measure on a headless world, and how input values reach the joints.

#include "robot_world.h"

#include <cmath>
#include <limits>

namespace {

// Checks both directions between a robot's program and its physics. The Sensors tests arrange the
// scene, call update_sensors and read the result from the output row or from the program variable
// bound to it. The Inputs tests send values through set_input, read_program_outputs or the
// normalised calls, then look at the stored value and often at the hinge's own motor parameters.
// Contacts need a physics step before they can be measured, while the other readings are taken
// straight after the scene is set.
constexpr float kPi = 3.14159265f;

class Sensors : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    robot = load_robot("cart");
    ASSERT_NE(robot, nullptr);
    body_part = robot->components[0]->parts[0];
  }
  // Returns -1 for an unknown name. Callers index the tables with the result directly, so the name
  // must be one of the cart's outputs.
  int output_row(const char* name) const {
    for (int i = 0; i < robot->output_count; ++i)
      if (std::strcmp(robot->outputs.name[i], name) == 0) return i;
    return -1;
  }
  float variable_of_output(const char* name) const {
    return robot->program->get_variable(robot->outputs.variable[output_row(name)]);
  }

  Robot* robot = nullptr;
  SceneObject* body_part = nullptr;
};

TEST_F(Sensors, DistanceIsTheFarLimitInOpenSpaceAndIgnoresOwnParts) {
  // A wheel of the cart lies on the ray only if the ray were turned; the body box itself
  // surrounds the ray's start and is not seen either.
  robot->update_sensors();
  EXPECT_FLOAT_EQ(robot->outputs.value[output_row("eye")], 1024.0f);
  EXPECT_FLOAT_EQ(variable_of_output("eye"), 1024.0f);
  // Turned to face a wheel of its own: still nothing.
  body_part->set_rotation_ypr(-kPi / 2, 0, 0);
  body_part->set_position(0, 0.5f, 0);
  robot->update_sensors();
  EXPECT_FLOAT_EQ(variable_of_output("eye"), 1024.0f);
  // Measuring must leave this flag on, or the body could no longer be picked after a sensor
  // update.
  EXPECT_TRUE(body_part->pickable);
}

TEST_F(Sensors, DistanceToABoxAhead) {
  struct Case {
    float z;
    // The box has sides of 1, so its near face is half a unit closer than its centre: 5 reads as
    // 4.5.
    float distance;
  } const cases[] = {{5.0f, 4.5f}, {10.0f, 9.5f}, {2.0f, 1.5f}};
  for (const Case& c : cases) {
    Mesh* box = add_loose_box(0.0f, 0.5f, c.z, 1.0f);
    robot->update_sensors();
    EXPECT_NEAR(variable_of_output("eye"), c.distance, 1e-4) << c.z;
    // A box left behind would hide the next one: with the box at 5 still there, the case at 10
    // would read 4.5.
    destroy_object(box);
  }
}

TEST_F(Sensors, DirectionAtKnownHeadings) {
  struct Case {
    float yaw;
    float heading;
  } const cases[] = {{0.0f, 0.0f}, {kPi / 2, kPi / 2}, {-kPi / 2, -kPi / 2}, {kPi / 4, kPi / 4}};
  for (const Case& c : cases) {
    body_part->set_rotation_ypr(c.yaw, 0, 0);
    robot->update_sensors();
    EXPECT_NEAR(variable_of_output("heading"), c.heading, 1e-5) << c.yaw;
  }
  body_part->set_rotation_ypr(kPi, 0, 0);
  robot->update_sensors();
  // Facing backwards may come out as plus or minus pi, which are the same direction, so only the
  // size is compared.
  EXPECT_NEAR(std::fabs(variable_of_output("heading")), kPi, 1e-5);
}

TEST_F(Sensors, VelocityInSceneAndPartAxes) {
  body_part->set_rotation_ypr(kPi / 2, 0, 0);  // forward is +x, right is -z
  int body = robot->components[0]->part_body[0];
  dReal v[3], w[3];
  // The physics world has its own axes, so scene vectors are converted before they are given to
  // the body.
  scene_to_physics(1.0f, 0.0f, 0.0f, v);
  scene_to_physics(0.0f, 2.0f, 0.0f, w);
  dBodySetLinearVel(physics->bodies[body], v[0], v[1], v[2]);
  dBodySetAngularVel(physics->bodies[body], w[0], w[1], w[2]);
  robot->update_sensors();
  int row = output_row("robot");
  // Rows are world velocity, world spin, local velocity and local spin. Moving along world +x is
  // moving forward for the turned part, hence (0, 0, 1); a spin about the vertical axis is the
  // same in both frames.
  const float expected[4][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 1}, {0, 2, 0}};
  const float* got[4] = {robot->outputs.world_velocity[row], robot->outputs.world_spin[row],
                         robot->outputs.local_velocity[row], robot->outputs.local_spin[row]};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[k][i], expected[k][i], 1e-5) << k << " " << i;
}

TEST_F(Sensors, CollisionCountsLooseObjectsNotOwnParts) {
  // Contacts come from the physics step, so each change to the scene needs one before the count is
  // read.
  physics->step(0.02f);
  robot->update_sensors();
  // Resting on the ground with its wheels on their hinges: nothing of another owner.
  EXPECT_FLOAT_EQ(variable_of_output("collision"), 0.0f);
  // The near face of this box is at z = 0.4.
  add_loose_box(0.0f, 0.5f, 0.9f, 1.0f);  // overlaps the body box only
  physics->step(0.02f);
  robot->update_sensors();
  EXPECT_FLOAT_EQ(variable_of_output("collision"), 1.0f);
  EXPECT_EQ(robot->count_contacts(), 1);
  // A body that carries two of the robot's parts is counted once.
  Component& first = *robot->components[0];
  ASSERT_GE(first.part_count, 2);
  const int own_body = first.part_body[1];
  // Both parts now name the same body, so a count made once for each part would give 2. The index
  // is put back afterwards so that teardown finds each part with its own body.
  first.part_body[1] = first.part_body[0];
  EXPECT_EQ(robot->count_contacts(), 1);
  first.part_body[1] = own_body;
}

// The value is reported first and lowered afterwards, by one unit per second: 2.0 is reported,
// then 0.5 s leaves 1.5. It stops at 0, as when 2 s are taken from 1.0. Each step continues from
// the damage the last one left.
TEST_F(Sensors, DamageIsReportedThenDecaysByFrameTime) {
  struct Step {
    float frame_dt;
    float reported;
    float after;
  } const steps[] = {
      {0.5f, 2.0f, 1.5f}, {0.5f, 1.5f, 1.0f}, {2.0f, 1.0f, 0.0f}, {0.1f, 0.0f, 0.0f}};
  robot->damage = 2.0f;
  for (const Step& s : steps) {
    proxie->frame_dt = s.frame_dt;
    robot->update_sensors();
    EXPECT_FLOAT_EQ(variable_of_output("damage"), s.reported);
    EXPECT_FLOAT_EQ(robot->damage, s.after);
  }
}

TEST_F(Sensors, OutputWithoutPartKeepsItsValue) {
  int row = output_row("damage");
  // A row without a part is skipped, so it keeps 3.0 instead of taking the damage of 1.0.
  robot->outputs.part[row] = nullptr;
  robot->outputs.value[row] = 3.0f;
  robot->damage = 1.0f;
  robot->update_sensors();
  EXPECT_FLOAT_EQ(robot->outputs.value[row], 3.0f);
}

class Inputs : public Sensors {
 protected:
  // The row must have a joint, since its index is used without a check for -1.
  dJointID joint(int row) const { return physics->joints[robot->inputs.joint[row]]; }
};

// A range may be given in either order: 20 in 10 to -10 still becomes 10. NaN counts as 0 and is
// then clamped, so it gives 2 in the range 2 to 10. The motor must receive the clamped value,
// along with the robot's force limit.
TEST_F(Inputs, SpeedInputsClampAndDriveTheMotor) {
  struct Case {
    float min, max, given, value;
  } const cases[] = {
      {-10, 10, 5, 5},
      {-10, 10, 20, 10},
      {-10, 10, -20, -10},
      {10, -10, 20, 10},
      {10, -10, -20, -10},
      {10, -10, 3, 3},
      {-10, 10, std::numeric_limits<float>::quiet_NaN(), 0},
      {2, 10, std::numeric_limits<float>::quiet_NaN(), 2},
      {-10, 10, std::numeric_limits<float>::infinity(), 10},
  };
  for (const Case& c : cases) {
    robot->inputs.min[0] = c.min;
    robot->inputs.max[0] = c.max;
    robot->set_input(0, c.given);
    EXPECT_FLOAT_EQ(robot->inputs.value[0], c.value) << c.min << " " << c.max << " " << c.given;
    EXPECT_NEAR(dJointGetHingeParam(joint(0), dParamVel), c.value, 1e-6);
    EXPECT_NEAR(dJointGetHingeParam(joint(0), dParamFMax), robot->force_limit, 1e-4);
  }
}

TEST_F(Inputs, AngleInputsHoldBothStops) {
  // Row 1 starts as a speed input, so its kind and range are changed first. Setting both stops to
  // the same angle leaves the hinge no play, and 3.0 is clamped to 1.0 before it reaches them.
  robot->inputs.kind[1] = INPUT_ANGLE1;
  robot->inputs.min[1] = -1.0f;
  robot->inputs.max[1] = 1.0f;
  robot->set_input(1, 0.5f);
  EXPECT_NEAR(dJointGetHingeParam(joint(1), dParamLoStop), 0.5, 1e-6);
  EXPECT_NEAR(dJointGetHingeParam(joint(1), dParamHiStop), 0.5, 1e-6);
  robot->set_input(1, 3.0f);
  EXPECT_NEAR(dJointGetHingeParam(joint(1), dParamHiStop), 1.0, 1e-6);
}

TEST_F(Inputs, EditModeChangesNothing) {
  robot->set_input(0, 4.0f);
  // In edit mode set_input returns without storing, so the value and the motor both keep the
  // earlier 4.
  proxie->editor_mode = 1;
  robot->set_input(0, 7.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[0], 4.0f);
  EXPECT_NEAR(dJointGetHingeParam(joint(0), dParamVel), 4.0, 1e-6);
}

TEST_F(Inputs, InputWithoutJointOnlyStoresItsValue) {
  robot->inputs.joint[0] = -1;
  robot->set_input(0, 6.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[0], 6.0f);
  // The joint is read from the physics table directly because the row no longer leads to it; its
  // motor must not have been touched.
  EXPECT_NEAR(dJointGetHingeParam(physics->joints[0], dParamVel), 0.0, 1e-6);
}

TEST_F(Inputs, ProgramVariablesDriveTheInputs) {
  Program& p = *robot->program;
  p.set_variable(robot->inputs.variable[0], 3.0f);
  // NaN from a program must not reach the motor; it arrives as 0, which lies inside this input's
  // range.
  p.set_variable(robot->inputs.variable[1], std::numeric_limits<float>::quiet_NaN());
  p.set_variable(robot->lights.variable[0], 1.0f);
  p.set_variable(robot->sounds.variable[0], -1.0f);
  robot->read_program_outputs();
  EXPECT_FLOAT_EQ(robot->inputs.value[0], 3.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[1], 0.0f);
  EXPECT_NEAR(dJointGetHingeParam(joint(1), dParamVel), 0.0, 1e-6);
  EXPECT_FLOAT_EQ(robot->lights.value[0], 1.0f);
  EXPECT_FLOAT_EQ(robot->sounds.value[0], -1.0f);
}

TEST_F(Inputs, NormalisedGetAndSetOverEachRowsRange) {
  // A third input shares "left" with row 0 but has its own range.
  int row = robot->add_input("left", robot->inputs.joint[1], INPUT_SPEED1, 0.0f, 4.0f);
  // The new row needs binding before it shares the variable "left" with row 0.
  robot->bind_variables();
  Program& p = *robot->program;
  struct Case {
    // The result is the distance from the middle of the range divided by half its width: 5 in -10
    // to 10 gives 0.5.
    float value, normalised;
  } const cases[] = {{-10, -1}, {0, 0}, {10, 1}, {5, 0.5f}};
  for (const Case& c : cases) {
    p.set_variable(robot->inputs.variable[0], c.value);
    EXPECT_FLOAT_EQ(robot->get_input_normalised(0), c.normalised) << c.value;
  }
  // One call moves each row bound to the same variable, mapping the number onto that row's own
  // range: 1.0 later gives 10 for row 0 and 4 for the added row. The variable itself takes the
  // value of the row named in the call.
  robot->set_input_normalised(0, 0.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[0], 0.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[row], 2.0f);  // the middle of its own range
  EXPECT_FLOAT_EQ(p.get_variable(robot->inputs.variable[0]), 0.0f);
  robot->set_input_normalised(0, 1.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[0], 10.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[row], 4.0f);
  EXPECT_FLOAT_EQ(robot->inputs.value[1], 0.0f);  // "right" is another variable
  // An empty range shows its middle instead of dividing by zero.
  robot->inputs.min[1] = robot->inputs.max[1] = 3.0f;
  EXPECT_FLOAT_EQ(robot->get_input_normalised(1), 0.0f);
}

}  // namespace
