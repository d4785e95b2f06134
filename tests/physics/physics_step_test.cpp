// Stepping: sub-steps, the guard, impact sounds, contact partners and what does not collide.

#include "physics_fixture.h"

#include <cmath>
#include <vector>

namespace {

// Runs the world through step and checks how a frame time is divided, when the speed guard stops
// the bodies, which impacts sound, who counts as a contact partner and whether owners follow their
// bodies. The hooks are plain functions, so they record into these two vectors, which SetUp
// empties before each test. Bodies are placed in scene coordinates, but velocities are set
// straight in ODE, where z is up. Some tests switch gravity off, so that only contacts and the
// given speeds move the bodies.
std::vector<float> g_sub_steps;
// One entry for each sound, in order, so the size also shows whether an impact sounded more than
// once.
std::vector<int> g_sounds;

void record_sub_step(float h) { g_sub_steps.push_back(h); }
void record_sound(int sound) { g_sounds.push_back(sound); }

class PhysicsStepTest : public PhysicsTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the hooks below are stored in the world it provides.
    PhysicsTest::SetUp();
    g_sub_steps.clear();
    g_sounds.clear();
    physics->sub_step_hook = record_sub_step;
    physics->impact_sound_hook = record_sound;
  }
  void no_gravity() const { dWorldSetGravity(physics->world, 0, 0, 0); }
};

TEST_F(PhysicsStepTest, SubSteps) {
  struct Case {
    float dt, time_step;
    int count;
    float h;
  };
  // The count is dt / time_step rounded up, and the sub-steps keep their full length: 0.05 / 0.02
  // = 2.5 gives three of 0.02, not a short last one. A frame shorter than time_step runs once with
  // its own length. Whole multiples such as 0.06 must not gain a sub-step through float rounding.
  const Case cases[] = {
      {0.05f, 0.02f, 3, 0.02f}, {0.01f, 0.02f, 1, 0.01f}, {0.02f, 0.02f, 1, 0.02f},
      {0.04f, 0.02f, 2, 0.02f}, {0.06f, 0.02f, 3, 0.02f}, {0.1f, 0.03f, 4, 0.03f},
  };
  physics->add_box(1, 1, 1, 1, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    g_sub_steps.clear();
    physics->time_step = c.time_step;
    physics->step(c.dt);
    ASSERT_EQ(static_cast<int>(g_sub_steps.size()), c.count);
    for (float h : g_sub_steps) EXPECT_FLOAT_EQ(h, c.h);
  }
  g_sub_steps.clear();
  // Zero, negative and NaN frame times run no sub-step at all.
  physics->step(0.0f);
  physics->step(-1.0f);
  physics->step(NAN);
  EXPECT_TRUE(g_sub_steps.empty());
}

TEST_F(PhysicsStepTest, GuardTripsOnRotation) {
  no_gravity();
  int slow = physics->add_sphere(0.5f, 1, nullptr);
  int spinning = physics->add_sphere(0.5f, 1, nullptr);
  place(slow, -5, 10, 0);
  place(spinning, 5, 10, 0);
  dBodySetLinearVel(physics->bodies[slow], 1, 2, 3);
  dBodySetAngularVel(physics->bodies[spinning], 0, 0, 250);
  physics->step(0.05f);  // three sub-steps asked for
  // The guard trips after the first sub-step and the other two are given up.
  EXPECT_EQ(g_sub_steps.size(), 1u);
  EXPECT_STREQ(proxie->log_lines[0], "\x15Rotation Exceeded = 250.0");
  // Both bodies must stand still, the slow one too, although it stayed within the limits.
  for (int i = 0; i < physics->object_count; ++i) {
    const dReal* v = dBodyGetLinearVel(physics->bodies[i]);
    const dReal* w = dBodyGetAngularVel(physics->bodies[i]);
    EXPECT_EQ(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0) << i;
    EXPECT_EQ(w[0] * w[0] + w[1] * w[1] + w[2] * w[2], 0) << i;
  }
  // Tripping also shortens the step by 0.001, from 0.02 to 0.019.
  EXPECT_NEAR(physics->time_step, 0.019f, 1e-6f);
}

TEST_F(PhysicsStepTest, GuardTripsOnSpeedAndNeverGoesBelowTheShortestStep) {
  no_gravity();
  int fast = physics->add_box(1, 1, 1, 1, nullptr);
  place(fast, 0, 100, 0);
  // Less 0.001 this would be 0.0045, so the floor of 0.005 applies.
  physics->time_step = 0.0055f;
  dBodySetLinearVel(physics->bodies[fast], 300, 0, 0);
  physics->step(0.02f);
  EXPECT_STREQ(proxie->log_lines[0], "\x15Speed Exceeded = 300.0");
  EXPECT_FLOAT_EQ(physics->time_step, 0.005f);
  // Speeds at the limit do not trip it.
  dBodySetLinearVel(physics->bodies[fast], 0, 0, 199);
  EXPECT_FALSE(physics->check_limits());
}

TEST_F(PhysicsStepTest, GuardTrippingOnAnEarlierBodyStillPullsTheLaterPoses) {
  no_gravity();
  SceneObject fast_part, later_part;
  fast_part.type_code = OBJ_NODE;
  later_part.type_code = OBJ_NODE;
  // Added first, so it has the lower index and the guard meets it before the other body.
  int fast = physics->add_sphere(0.5f, 1, &fast_part);
  int later = physics->add_sphere(0.5f, 1, &later_part);
  place(fast, -5, 10, 0);
  place(later, 5, 10, 0);
  dBodySetLinearVel(physics->bodies[fast], 300, 0, 0);
  physics->step(0.02f);
  EXPECT_STREQ(proxie->log_lines[0], "\x15Speed Exceeded = 300.0");
  // The fast body has moved, so its owner is compared with where the body is now; the still one
  // must be where it was placed.
  EXPECT_NEAR(fast_part.local.m[3][0], scene_position(fast).x, 1e-5f);
  EXPECT_NEAR(later_part.local.m[3][0], 5.0f, 1e-5f);
  EXPECT_NEAR(later_part.world.m[3][1], 10.0f, 1e-5f);
}

TEST_F(PhysicsStepTest, StopAllBodiesWaitsForEditMode) {
  int b = physics->add_box(1, 1, 1, 1, nullptr);
  dBodySetLinearVel(physics->bodies[b], 1, 0, 0);
  // While editor_mode is 256 the call changes nothing; the same call stops the body once the mode
  // is 0.
  proxie->editor_mode = 256;
  physics->stop_all_bodies();
  EXPECT_EQ(dBodyGetLinearVel(physics->bodies[b])[0], 1);
  proxie->editor_mode = 0;
  physics->stop_all_bodies();
  EXPECT_EQ(dBodyGetLinearVel(physics->bodies[b])[0], 0);
}

TEST_F(PhysicsStepTest, RestingBodyIsQuietAndADroppedOneBumps) {
  int resting = physics->add_box(1, 1, 1, 1, nullptr);
  place(resting, 0, 0.5f, 0);
  for (int k = 0; k < 20; ++k) physics->step(0.02f);
  EXPECT_NEAR(scene_position(resting).y, 0.5f, 0.02f);  // it did touch the ground
  EXPECT_TRUE(g_sounds.empty());

  int dropped = physics->add_sphere(0.5f, 1, nullptr);
  // The radius is 0.5, so at 0.499 the sphere already cuts into the ground by 0.001 and touches it
  // in the very first sub-step.
  place(dropped, 5, 0.499f, 0);
  dBodySetLinearVel(physics->bodies[dropped], 0, 0, -3);  // physics z is the scene's y
  physics->step(0.02f);
  // Exactly one sound: the box resting nearby is in contact as well but adds none. A speed of 3
  // gives sound 5, and 8 below gives sound 6.
  ASSERT_EQ(g_sounds.size(), 1u);
  EXPECT_EQ(g_sounds[0], 5);

  g_sounds.clear();
  place(dropped, 5, 0.499f, 0);
  dBodySetLinearVel(physics->bodies[dropped], 0, 0, -8);
  physics->step(0.02f);
  ASSERT_EQ(g_sounds.size(), 1u);
  EXPECT_EQ(g_sounds[0], 6);
}

TEST_F(PhysicsStepTest, ContactPartnersAreObjectsOfAnotherOwner) {
  no_gravity();
  SceneObject robot;
  SceneObject part1, part2, loose;
  part1.owner = &robot;
  part2.owner = &robot;
  int p1 = physics->add_box(1, 1, 1, 1, &part1);
  int p2 = physics->add_box(1, 1, 1, 1, &part2);
  int box = physics->add_box(1, 1, 1, 1, &loose);
  // Boxes of side 1 placed 0.8 apart overlap by 0.2. p1 in the middle touches both neighbours,
  // while p2 and the loose box are 1.6 apart and do not meet.
  place(p1, 0, 10, 0);
  place(p2, 0.8f, 10, 0);
  place(box, -0.8f, 10, 0);
  physics->step(0.02f);
  // Partners are stored as index + 1, because 0 means no partner and index 0 is a valid object.
  EXPECT_EQ(physics->contact_partners[p1], box + 1);
  EXPECT_EQ(physics->contact_partners[box], p1 + 1);
  EXPECT_EQ(physics->contact_partners[p2], 0);
  // The two parts did touch: the contact pushed them apart.
  EXPECT_GT(scene_position(p2).x - scene_position(p1).x, 0.8f);

  // The partners last until the next step begins.
  place(box, -20, 10, 0);
  physics->step(0.02f);
  EXPECT_EQ(physics->contact_partners[p1], 0);
  EXPECT_EQ(physics->contact_partners[box], 0);
}

TEST_F(PhysicsStepTest, LooseObjectsAndTheGroundAreNeverPartners) {
  SceneObject a, b;
  int i = physics->add_box(1, 1, 1, 1, &a);
  int j = physics->add_box(1, 1, 1, 1, &b);
  int none = physics->add_box(1, 1, 1, 1, nullptr);
  place(i, 0, 0.5f, 0);
  place(j, 0.8f, 0.5f, 0);
  place(none, -0.8f, 0.5f, 0);
  physics->step(0.02f);
  // All three overlap a neighbour and the ground, yet a and b belong to no further owner and the
  // third box has none at all. In the test before, the loose box counted because it met a part of
  // the robot.
  EXPECT_EQ(physics->contact_partners[i], 0);
  EXPECT_EQ(physics->contact_partners[j], 0);
  EXPECT_EQ(physics->contact_partners[none], 0);
}

// A box sent sliding along the ground; where it has come to after a second.
float slide_with_mode(PhysicsWorld& physics, uint32_t mode) {
  // Empties the world first, so that the box of an earlier run is not in the way and both runs
  // start alike.
  physics.clear();
  physics.surface.mode = mode;
  int box = physics.add_box(1, 1, 1, 1, nullptr);
  dBodySetPosition(physics.bodies[box], 0, 0, 0.5);  // physics z is up
  dBodySetLinearVel(physics.bodies[box], 3, 0, 0);
  // 50 steps of 0.02 make the one second.
  for (int k = 0; k < 50; ++k) physics.step(0.02f);
  return static_cast<float>(dBodyGetPosition(physics.bodies[box])[0]);
}

TEST_F(PhysicsStepTest, AskedForFrictionDirectionIsTheOneOdeTakesWithoutIt) {
  float own = slide_with_mode(*physics, kDefaultContactMode);
  EXPECT_GT(own, 0.1f);
  EXPECT_LT(own, 1.5f);  // friction held it: unchecked it would slide 3 m
  float asked = slide_with_mode(*physics, kDefaultContactMode | kContactFDir1);
  // The two runs differ in nothing but the added flag, so they must end within a millimetre of
  // each other.
  EXPECT_NEAR(asked, own, 1e-3f);
}

// Two overlapping boxes in the air: whether they push each other apart.
struct OverlapCase {
  const char* what;
  bool join;
  bool disable_second;
  bool pushed_apart;
};

TEST_F(PhysicsStepTest, WhatDoesNotCollide) {
  no_gravity();
  const OverlapCase cases[] = {
      {"free bodies collide", false, false, true},
      {"joined bodies do not", true, false, false},
      {"a disabled body does not", false, true, false},
  };
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.what);
    int a = physics->add_box(1, 1, 1, 1, nullptr);
    int b = physics->add_box(1, 1, 1, 1, nullptr);
    place(a, 0, 10, 0);
    // Half a box width apart, so the two overlap by 0.5 and would be pushed apart if they
    // collided.
    place(b, 0.5f, 10, 0);
    if (c.join) {
      // The joint sits midway between the centres, so it is satisfied at the start and does not
      // move the boxes itself.
      ASSERT_GE(physics->create_joint(a, b, 0.25f, 10, 0, "ball", ""), 0);
    }
    if (c.disable_second) physics->disable_body(b);
    physics->step(0.02f);
    float gap = scene_position(b).x - scene_position(a).x;
    if (c.pushed_apart) {
      EXPECT_GT(gap, 0.5f + 1e-4f);
    } else {
      // The first box is still enabled here, so an unchanged gap shows that no contact was made
      // for the pair.
      EXPECT_NEAR(gap, 0.5f, 1e-6f);
    }
    physics->clear();
  }
}

TEST_F(PhysicsStepTest, PullsPosesIntoTheOwnersEverySubStep) {
  SceneObject ball;
  ball.type_code = OBJ_NODE;
  int i = physics->add_sphere(0.5f, 1, &ball);
  ball.set_position(0, 10, 0);
  // The owner was moved after its body had been added, so the new position has to be pushed or the
  // fall would start elsewhere.
  physics->push_pose(i);
  // Five sub-steps of 0.02; afterwards the owner must agree with the body as the last one left it.
  physics->step(0.1f);
  EXPECT_LT(ball.local.m[3][1], 10.0f);  // falling
  EXPECT_NEAR(ball.local.m[3][1], scene_position(i).y, 1e-5f);
  // The ball has no parent, so its world matrix must have been refreshed to equal the new local
  // one.
  EXPECT_NEAR(ball.world.m[3][1], ball.local.m[3][1], 1e-6f);
}

}  // namespace
