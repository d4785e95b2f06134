// Changing a built robot: moving a component keeps it at its new place against the fixed joint,
// disabling the bodies switches the robot off, and rockets get their smoke trails.

#include "robot_world.h"
#include "scene/smoke.h"

#include <cmath>

namespace {

using RobotComponents = RobotWorld;

// Exercises changes to a robot that is already built: moving a component, switching the bodies
// off, and the smoke trails added to rockets on loading. This helper gives the distance between
// the first parts of components 0 and 1, so the robot must have at least two components. The move
// test lets the physics settle, moves one component, settles again and compares this distance,
// which shows whether the joint between the two accepted the new place.
float gap(const Robot& robot) {
  return vec3_length(robot.components[1]->parts[0]->world_position() -
                     robot.components[0]->parts[0]->world_position());
}

// Fifty steps of 0.02 make one simulated second, time enough for a joint with a wrong rest
// position to pull the parts visibly away.
void settle(PhysicsWorld& physics, Robot& robot) {
  for (int i = 0; i < 50; ++i) {
    physics.step(0.02f);
    robot.update();
  }
}

// The carts start 3 apart along z. Moving row 1 by 1 gives 4, moving row 0 by 1 brings it closer
// and gives 2, and moving row 1 by -0.5 gives 2.5.
TEST_F(RobotComponents, MovedComponentStaysWhereItWasPut) {
  struct Case {
    int row;
    float dz, gap;
  } const cases[] = {{1, 1.0f, 4.0f}, {0, 1.0f, 2.0f}, {1, -0.5f, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Robot* robot = load_robot("two_carts.cfg");
    ASSERT_NE(robot, nullptr);
    ASSERT_EQ(robot->component_count, 2);
    settle(*physics, *robot);
    ASSERT_NEAR(gap(*robot), 3.0f, 0.05f);
    // Measured on the second part, while gap uses the first, so a move that shifted only the first
    // part would fail.
    Vector3 before = robot->components[c.row]->parts[1]->world_position();
    robot->move_component(c.row, 0.0f, 0.0f, c.dz);
    // The move is added to the stored offset: row 1 goes from 3 to 4 or 2.5, row 0 from 0 to 1.
    EXPECT_FLOAT_EQ(robot->components[c.row]->offset[2], (c.row == 1 ? 3.0f : 0.0f) + c.dz);
    Vector3 after = robot->components[c.row]->parts[1]->world_position();
    EXPECT_NEAR(vec3_length(after - before), std::fabs(c.dz), 1e-3f);
    // The joint holds the new distance instead of pulling the component back.
    settle(*physics, *robot);
    EXPECT_NEAR(gap(*robot), c.gap, 0.05f);
    objects->release();
    physics->clear();
    ASSERT_TRUE(create_group_object(&root, &objects, "objects"));
    // The proxie holds its own pointer to the group, which must follow the new one before the next
    // robot is loaded.
    proxie->objects = objects;
  }
}

// The cart has one component, so row 1 is the first past the end. The distance is compared exactly
// because even a tiny move would be wrong.
TEST_F(RobotComponents, MovingARowThatDoesNotExistDoesNothing) {
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  Vector3 before = robot->components[0]->parts[0]->world_position();
  robot->move_component(1, 0.0f, 0.0f, 1.0f);
  robot->move_component(-1, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(vec3_length(robot->components[0]->parts[0]->world_position() - before), 0.0f);
}

TEST_F(RobotComponents, DisabledBodiesSwitchTheRobotOff) {
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  robot->disable_bodies();
  EXPECT_FALSE(robot->enabled);
  const Component& c = *robot->components[0];
  for (int i = 0; i < c.part_count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(c.parts[i]->enabled);
    // Both sides must be off: the scene part above and its ODE body here.
    EXPECT_FALSE(dBodyIsEnabled(physics->bodies[c.part_body[i]]));
  }
  robot->running = 1;
  robot->update();
  EXPECT_TRUE(robot->running);  // not updated at all
}

// Parts count from 0, so the rocket after three boxes is part 3. The joints "3 0" and "0 3" name
// it first or second, and this order alone decides whether the trail starts at age 0 or 10.
TEST_F(RobotComponents, RocketsGetATrailThatNeverDiesOut) {
  struct Case {
    const char* joint;
    float start_age;
  } const cases[] = {{"[joint] slider 0 -1 0 3 0 y\n", 0.0f},
                     {"[joint] slider 0 -1 0 0 3 y\n", 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start_age);
    data.write("components/lifter.cfg",
               std::string("[part] box\n[part] box 3 0 0\n[part] box 6 0 0\n"
                           "[part] rocket 0 -1 0\n") +
                   c.joint + "[input] thrust 0 speed1 0 100\n");
    Robot* robot = load_robot("lifter");
    ASSERT_NE(robot, nullptr);
    ASSERT_EQ(robot->actuator_count, 1);
    SceneObject* rocket = robot->actuators.part[0];
    ASSERT_GT(rocket->child_count, 0);
    ASSERT_EQ(rocket->children[0]->type_code, OBJ_SMOKE);
    // The cast is valid only because the type code was asserted just before.
    Smoke* trail = static_cast<Smoke*>(rocket->children[0]);
    EXPECT_EQ(trail->count, 128);
    EXPECT_EQ(trail->alpha, 255);
    // With no fading, the alpha of 255 lasts.
    EXPECT_EQ(trail->fade_rate, 0.0f);
    EXPECT_FALSE(trail->pickable);
    // Half the rocket's own radius (its combined bounds now hold the trail too).
    float h = rocket->own_radius * 0.5f;
    EXPECT_FLOAT_EQ(trail->size, h);
    // The trail's centre lies its own size below the rocket's lowest point. With an own radius of
    // 1 and a lowest point at -0.5, h is 0.5 and the centre is at -1.
    EXPECT_NEAR(trail->local_position().y, rocket->own_min.y - h, 1e-5f);
    EXPECT_FLOAT_EQ(robot->actuators.scale[0], rocket->own_radius);
    EXPECT_EQ(trail->start_age, c.start_age);
    EXPECT_EQ(proxie->current_object, trail);
  }
}

}  // namespace
