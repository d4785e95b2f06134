// Propeller, rocket and wing forces against values worked out by hand from their formulas, on
// the cart's body in a real physics world; gathering and scattering parts keeps every pose.

#include "robot_world.h"
#include "scene/smoke.h"

#include <cmath>

namespace {

TEST(PropellerThrust, Table) {
  struct Case {
    float radius, axial_speed, spin, thrust;
  } const cases[] = {
      {0.5f, 0.0f, 0.0f, 0.0f},      // standing still
      {0.5f, 0.0f, 40.0f, 20.0f},    // tip speed 20, no inflow
      {0.5f, 20.0f, 40.0f, 0.0f},    // axial speed caught up with the tip
      {0.5f, 5.0f, 10.0f, 2.5f},     // tip 5: the lowest tip speed 10 divides
      {1.0f, -10.0f, 30.0f, 40.0f},  // flow from behind adds thrust
      // Turning the other way: the mirror image, so that a left and a right propeller match.
      {0.5f, 5.0f, -40.0f, -15.0f},
      {0.5f, 20.0f, -40.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin);
    EXPECT_NEAR(propeller_thrust(c.radius, c.axial_speed, c.spin), c.thrust, 1e-4f);
  }
}

TEST(WingForce, TableIncludingStillAirAndStall) {
  // A level wing (span x, up y, forward z) of area 2 flying at 10 with angle of attack alpha.
  struct Case {
    Vector3 velocity;
    Vector3 force;
  } const cases[] = {
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},                    // still air
      {{5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},                    // flow along the span only
      {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -6.0f}},                  // alpha 0: base drag only
      {{0.0f, -1.98669f, 9.80067f}, {0.0f, 117.2983f, 9.3894f}},   // alpha 0.2
      {{0.0f, -4.79426f, 8.77583f}, {0.0f, 189.9616f, 53.0371f}},  // 0.5: partly stalled
      {{0.0f, -8.41471f, 5.40302f}, {0.0f, 135.3907f, 42.7392f}},  // 1.0: fully stalled
      {{0.0f, 2.95520f, 9.55336f}, {0.0f, -168.6623f, 27.9627f}},  // -0.3
      {{3.0f, 0.0f, 10.0f}, {-1.7241f, 0.0f, -5.747f}},            // sideslip drags sideways too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z);
    Vector3 f = wing_force(matrix_identity(), c.velocity, 2.0f);
    EXPECT_NEAR(f.x, c.force.x, 2e-3f);
    EXPECT_NEAR(f.y, c.force.y, 2e-3f);
    EXPECT_NEAR(f.z, c.force.z, 2e-3f);
  }
  Vector3 nan_velocity = {std::nanf(""), 0.0f, 1.0f};
  Vector3 f = wing_force(matrix_identity(), nan_velocity, 2.0f);
  EXPECT_EQ(f.x, 0.0f);
  EXPECT_EQ(f.y, 0.0f);
  EXPECT_EQ(f.z, 0.0f);
}

class RobotForces : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    robot = load_robot("cart");
    ASSERT_NE(robot, nullptr);
    box = robot->components[0]->parts[0];
    body = physics->bodies[0];
    // The cart stands level: the box's axes are the scene's (scaled by the box's size).
    for (int r = 0; r < 3; ++r) {
      Vector3 axis = vec3_normalize(matrix_row(box->world, r));
      for (int c = 0; c < 3; ++c) ASSERT_NEAR((&axis.x)[c], r == c ? 1.0f : 0.0f, 1e-5f);
    }
  }
  // The force and torque added this step, in scene axes.
  Vector3 force() const { return physics_to_scene(dBodyGetForce(body)); }
  Vector3 torque() const { return physics_to_scene(dBodyGetTorque(body)); }
  void set_velocity(Vector3 v, Vector3 w) {
    dReal p[3];
    scene_to_physics(v.x, v.y, v.z, p);
    dBodySetLinearVel(body, p[0], p[1], p[2]);
    scene_to_physics(w.x, w.y, w.z, p);
    dBodySetAngularVel(body, p[0], p[1], p[2]);
  }

  Robot* robot = nullptr;
  SceneObject* box = nullptr;
  dBodyID body = nullptr;
};

TEST_F(RobotForces, PropellersPushAlongTheirAxisAndTwist) {
  struct Case {
    ActuatorKind kind;
    float thrust, torque;
  } const cases[] = {
      {ACTUATOR_PROP, 20.0f, 0.0f},
      {ACTUATOR_PROP_LEFT, 20.0f, -1.0f},
      {ACTUATOR_PROP_RIGHT, -20.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    robot->actuator_count = 0;
    ASSERT_EQ(robot->add_actuator(c.kind, 0, 0, 0.5f, box), 0);
    dBodySetForce(body, 0, 0, 0);
    dBodySetTorque(body, 0, 0, 0);
    set_velocity({0.0f, 0.0f, 0.0f}, {0.0f, 40.0f, 0.0f});
    robot->physics_substep(0.02f);
    EXPECT_NEAR(force().y, c.thrust, 1e-3f);
    EXPECT_NEAR(force().x, 0.0f, 1e-4f);
    EXPECT_NEAR(torque().y, c.torque, 1e-3f);
  }
}

TEST_F(RobotForces, RocketThrustAndTrailFollowItsInput) {
  Smoke* trail = nullptr;
  ASSERT_EQ(create_object(box, &trail), RESULT_OK);
  trail->count = 128;
  trail->interval = 0.2f;
  ASSERT_EQ(robot->add_actuator(ACTUATOR_ROCKET, 0, 0, 0.5f, box), 0);
  struct Case {
    float input, force, start_age;
  } const cases[] = {{10.0f, 5.0f, 0.0f}, {4.0f, 2.0f, 15.36f}, {0.0f, 0.0f, 25.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    dBodySetForce(body, 0, 0, 0);
    robot->inputs.value[0] = c.input;
    robot->apply_actuators(0.02f);
    EXPECT_NEAR(force().y, c.force, 1e-4f);
    EXPECT_NEAR(trail->start_age, c.start_age, 1e-3f);
    // The drift runs along the part's up row as it is, with the box's height in it.
    EXPECT_NEAR(trail->drift.y, -c.force * box->world.m[1][1], 1e-4f);
  }
}

TEST_F(RobotForces, WingForceReachesTheBodyInWorldAxes) {
  ASSERT_EQ(robot->add_wing(0, 2.0f, box), 0);
  set_velocity({0.0f, -1.98669f, 9.80067f}, {0.0f, 0.0f, 0.0f});
  robot->apply_wing_forces(0.02f);
  EXPECT_NEAR(force().x, 0.0f, 1e-3f);
  EXPECT_NEAR(force().y, 117.2983f, 2e-3f);
  EXPECT_NEAR(force().z, 9.3894f, 2e-3f);
  // In still air nothing is added, and nothing turns into NaN.
  dBodySetForce(body, 0, 0, 0);
  set_velocity({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
  robot->apply_wing_forces(0.02f);
  EXPECT_EQ(vec3_length(force()), 0.0f);
}

TEST_F(RobotForces, GatherThenScatterKeepsEveryPose) {
  physics->step(0.02f);  // the cart settles a little, off its loading pose
  const Component& c = *robot->components[0];
  Matrix before[8];
  for (int i = 0; i < c.part_count; ++i) before[i] = c.parts[i]->world;
  robot->gather_parts();
  EXPECT_EQ(c.parts[0]->parent, robot);
  robot->scatter_parts();
  for (int i = 0; i < c.part_count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.parts[i]->parent, objects);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.parts[i]->world.m[r][k], before[i].m[r][k], 1e-4f);
    Matrix pose;
    physics->get_pose(i, pose);
    EXPECT_NEAR(pose.m[3][1], before[i].m[3][1], 1e-4f);
  }
}

TEST_F(RobotForces, GatheringLeavesTheOwnerOfAHeldObjectAlone) {
  Robot* other = load_robot("cart");
  ASSERT_NE(other, nullptr);
  SceneObject* held = other->components[0]->parts[1];
  int row = robot->add_output("grab", OUTPUT_MAGNET, box, 0);
  ASSERT_GE(row, 0);
  robot->outputs.magnet_object[row] = held;
  robot->gather_parts();
  robot->scatter_parts();
  EXPECT_EQ(held->owner, other);
}

}  // namespace
