// Joints: kinds and axes from words, refusals, stops, motors, anchors and destruction.

#include "physics_fixture.h"

#include <cmath>
#include <functional>

namespace {

// Builds small sets of bodies, joins them through PhysicsWorld and checks the result both with
// ODE's own getters and with the world's. Positions and axes are given in scene space, while ODE
// holds them as (-x, z, y), so a test that reads ODE directly has to convert or expect the swapped
// values. Bodies and joints are known by their index in the world's tables, and create_joint
// answers -1 when it refuses. Gravity is off unless a test turns it on, so bodies stay where they
// are put and only joints, motors and added torques move them.
class PhysicsJointsTest : public PhysicsTest {
 protected:
  // The base SetUp must run first, because it creates the world whose gravity is cleared here.
  void SetUp() override {
    PhysicsTest::SetUp();
    dWorldSetGravity(physics->world, 0, 0, 0);
  }
  // Two unit boxes side by side along the scene's x axis, in the air.
  void pair(int& a, int& b) {
    // Both boxes are made first and then placed. With centres at 0 and 1.5 they leave a gap from
    // 0.5 to 1.0, and its middle, 0.75, is the anchor most tests use.
    a = physics->add_box(1, 1, 1, 1, nullptr);
    b = physics->add_box(1, 1, 1, 1, nullptr);
    place(a, 0, 10, 0);
    place(b, 1.5f, 10, 0);
  }
};

// Serves directions as well as points, since the mapping only swaps and negates components and
// adds no offset.
Vector3 scene_vector(const dVector3 v) { return physics_to_scene(v); }

struct AxisCase {
  const char* type;
  const char* axes;
  int ode_type;
  Vector3 axis1, axis2;  // scene directions; axis2 unused for one-axis joints
  JointKind kind;
  int axis_count;
};

// Expected axes point along the negative scene axes. An empty axis string means x for a hinge but
// y for a universal joint, and "xy" on a hinge counts as x. For hinge2 the word "none" gives the
// same axes as x. The last row shows that the type may be part of a longer name; as "hinge2" also
// contains "hinge", the longer word has to win.
const AxisCase kAxisCases[] = {
    {"hinge", "x", dJointTypeHinge, {-1, 0, 0}, {}, JointKind::hinge, 1},
    {"hinge", "", dJointTypeHinge, {-1, 0, 0}, {}, JointKind::hinge, 1},
    {"hinge", "z", dJointTypeHinge, {0, 0, -1}, {}, JointKind::hinge, 1},
    {"hinge", "y", dJointTypeHinge, {0, -1, 0}, {}, JointKind::hinge, 1},
    {"hinge", "xy", dJointTypeHinge, {-1, 0, 0}, {}, JointKind::hinge, 1},
    {"slider", "x", dJointTypeSlider, {-1, 0, 0}, {}, JointKind::slider, 1},
    {"slider", "z", dJointTypeSlider, {0, 0, -1}, {}, JointKind::slider, 1},
    {"slider", "y", dJointTypeSlider, {0, -1, 0}, {}, JointKind::slider, 1},
    {"hinge2", "x", dJointTypeHinge2, {0, -1, 0}, {-1, 0, 0}, JointKind::hinge2, 2},
    {"hinge2", "none", dJointTypeHinge2, {0, -1, 0}, {-1, 0, 0}, JointKind::hinge2, 2},
    {"hinge2", "z", dJointTypeHinge2, {0, -1, 0}, {0, 0, -1}, JointKind::hinge2, 2},
    {"hinge2", "y", dJointTypeHinge2, {-1, 0, 0}, {0, -1, 0}, JointKind::hinge2, 2},
    {"universal", "x", dJointTypeUniversal, {0, 0, -1}, {0, -1, 0}, JointKind::universal, 2},
    {"universal", "z", dJointTypeUniversal, {0, -1, 0}, {-1, 0, 0}, JointKind::universal, 2},
    {"universal", "y", dJointTypeUniversal, {-1, 0, 0}, {0, 0, -1}, JointKind::universal, 2},
    {"universal", "", dJointTypeUniversal, {-1, 0, 0}, {0, 0, -1}, JointKind::universal, 2},
    {"ball", "", dJointTypeBall, {}, {}, JointKind::ball, 0},
    {"fixed", "x", dJointTypeFixed, {}, {}, JointKind::fixed, 0},
    {"joint_hinge2_front", "x", dJointTypeHinge2, {0, -1, 0}, {-1, 0, 0}, JointKind::hinge2, 2},
};

TEST_F(PhysicsJointsTest, KindsAndAxesInSceneSpace) {
  for (const AxisCase& c : kAxisCases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.axes);
    int a, b;
    pair(a, b);
    // The index is 0 in every round because clear() at the end of the loop empties the tables.
    // Without it the indices would grow with each case.
    int j = physics->create_joint(a, b, 0.75f, 10, 0, c.type, c.axes);
    ASSERT_EQ(j, 0);
    ASSERT_EQ(physics->joint_count, 1);
    dJointID joint = physics->joints[j];
    ASSERT_EQ(dJointGetType(joint), c.ode_type);
    dVector3 v1 = {}, v2 = {};
    switch (c.ode_type) {
      case dJointTypeHinge: dJointGetHingeAxis(joint, v1); break;
      case dJointTypeSlider: dJointGetSliderAxis(joint, v1); break;
      case dJointTypeHinge2:
        dJointGetHinge2Axis1(joint, v1);
        dJointGetHinge2Axis2(joint, v2);
        break;
      case dJointTypeUniversal:
        dJointGetUniversalAxis1(joint, v1);
        dJointGetUniversalAxis2(joint, v2);
        break;
      default: break;
    }
    // Ball and fixed joints have no axes to read, so v1 and v2 are still zero for them.
    if (c.ode_type != dJointTypeBall && c.ode_type != dJointTypeFixed) {
      expect_near3(scene_vector(v1), c.axis1, 1e-6f, "axis 1");
      if (c.ode_type == dJointTypeHinge2 || c.ode_type == dJointTypeUniversal)
        expect_near3(scene_vector(v2), c.axis2, 1e-6f, "axis 2");
    }
    // The getters read the same from the world.
    EXPECT_EQ(physics->joint_kind(j), c.kind);
    Vector3 axes[2] = {};
    ASSERT_EQ(physics->get_joint_axes(j, axes), c.axis_count);
    if (c.axis_count > 0) expect_near3(axes[0], c.axis1, 1e-6f, "axis 1 by getter");
    if (c.axis_count > 1) expect_near3(axes[1], c.axis2, 1e-6f, "axis 2 by getter");
    // A slider reports its second body's position instead of the anchor passed in, so it has a
    // test of its own, and a fixed joint's anchor isn't checked.
    if (c.ode_type != dJointTypeSlider && c.ode_type != dJointTypeFixed) {
      float x = 0, y = 0, z = 0;
      EXPECT_TRUE(physics->get_joint_anchor(j, x, y, z));
      expect_near3({x, y, z}, {0.75f, 10, 0}, 1e-5f, "anchor");
    }
    int ja = -1, jb = -1;
    physics->get_joint_bodies(j, ja, jb);
    EXPECT_EQ(ja, a);
    EXPECT_EQ(jb, b);
    EXPECT_TRUE(physics->are_connected(a, b));
    physics->clear();
  }
}

// The digits after the axis letter lock axes: in "x12" both the first and the second get low and
// high stops of 0, which leaves them no room to turn. A string without digits leaves the hinge
// free, with its low stop at minus infinity.
TEST_F(PhysicsJointsTest, LocksFromTheAxisString) {
  int a, b;
  pair(a, b);
  int j = physics->create_joint(a, b, 0.75f, 10, 0, "hinge2", "x12");
  ASSERT_GE(j, 0);
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[j], dParamLoStop), 0);
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[j], dParamHiStop), 0);
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[j], dParamLoStop2), 0);
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[j], dParamHiStop2), 0);
  physics->clear();
  // clear() removed the bodies too, so the old indices are dead and a new pair is needed.
  pair(a, b);
  j = physics->create_joint(a, b, 0.75f, 10, 0, "hinge", "z");
  EXPECT_EQ(dJointGetHingeParam(physics->joints[j], dParamLoStop), -dInfinity);
}

// Each refusal returns -1 and leaves joint_count alone. Boxes added with a null scene object can
// be joined, while the one whose object isn't movable can't be at either end. Three bodies exist,
// with indices 0 to 2, so 7 is past the table.
TEST_F(PhysicsJointsTest, Refusals) {
  int a, b;
  pair(a, b);
  SceneObject wall;
  wall.movable = false;
  int fixed = physics->add_box(1, 1, 1, 1, &wall);
  struct Case {
    const char* what;
    int i, j;
    const char* type;
  };
  const Case cases[] = {
      {"to a fixed object", a, fixed, "hinge"},   {"from a fixed object", fixed, b, "ball"},
      {"a word naming no type", a, b, "spring"},  {"a null type", a, b, nullptr},
      {"an index past the table", a, 7, "hinge"}, {"a negative index", -1, b, "hinge"},
      {"a body to itself", a, a, "hinge"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(physics->create_joint(c.i, c.j, 0, 0, 0, c.type, "x"), -1) << c.what;
  }
  EXPECT_EQ(physics->joint_count, 0);
  ASSERT_EQ(physics->create_joint(a, b, 0, 10, 0, "hinge", "x"), 0);
  // A pair may hold one joint only, whatever its type and whichever body is named first: b to a is
  // refused because a to b exists.
  EXPECT_EQ(physics->create_joint(b, a, 0, 10, 0, "slider", "x"), -1) << "second joint";
  EXPECT_EQ(physics->joint_count, 1);
  EXPECT_FALSE(physics->are_connected(a, fixed));
}

// ODE treats two bodies that share a contact as connected. The world's own check has to leave
// contacts out, or bodies that merely touch could never be given a hinge.
TEST_F(PhysicsJointsTest, ContactJointsDoNotCountAsJoined) {
  dWorldSetGravity(physics->world, 0, 0, -9.81);
  int a = physics->add_box(1, 1, 1, 1, nullptr);
  int b = physics->add_box(1, 1, 1, 1, nullptr);
  place(a, 0, 0.5f, 0);
  // Unit boxes 0.9 apart overlap by 0.1, as two bodies in contact would.
  place(b, 0.9f, 0.5f, 0);
  dJointID contact_like = nullptr;
  {
    // The contact is made by hand and no step is run, so its values only need to describe a point
    // between the boxes. Position and normal are in ODE's axes, where index 2 is the scene's
    // height.
    dContact c = {};
    c.geom.pos[2] = 0.5;
    c.geom.normal[0] = 1;
    contact_like = dJointCreateContact(physics->world, physics->contact_group, &c);
    dJointAttach(contact_like, physics->bodies[a], physics->bodies[b]);
  }
  EXPECT_FALSE(physics->are_connected(a, b));
  EXPECT_GE(physics->create_joint(a, b, 0.45f, 0.5f, 0, "hinge", "y"), 0);
  // Contacts belong to the group, so emptying it destroys this one.
  dJointGroupEmpty(physics->contact_group);
}

// joint_count is one past the last used entry, not the number of living joints. Destroying 3 of 0
// to 4 leaves a null hole and the count at 5, since 4 still lies behind it. Destroying 4 lowers
// the count to 4, though only three joints remain. The other joints keep their indices, so code
// that walks the table must expect null entries.
TEST_F(PhysicsJointsTest, DestroyingJoints) {
  int bodies[6];
  // Six spheres make a chain of five joints, so no pair is joined twice.
  for (int& k : bodies) k = physics->add_sphere(0.2f, 1, nullptr);
  for (int k = 0; k < 5; ++k)
    ASSERT_EQ(physics->create_joint(bodies[k], bodies[k + 1], 0, 0, 0, "ball", ""), k);
  physics->destroy_joint(3);
  EXPECT_EQ(physics->joints[3], nullptr);
  EXPECT_EQ(physics->joint_count, 5);
  physics->destroy_joint(3);  // already gone
  physics->destroy_joint(-1);
  physics->destroy_joint(99);
  physics->destroy_joint(4);
  EXPECT_EQ(physics->joint_count, 4);
  // Operations on the destroyed entry do nothing.
  physics->set_joint_stops(3, 1.0f);
  physics->set_motor(3, 1.0f, 1.0f);
  // The 7s here and the -5s below are marks: a getter that finds no joint must leave its outputs
  // untouched.
  float x = 7, y = 7, z = 7;
  EXPECT_FALSE(physics->get_joint_anchor(3, x, y, z));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(physics->joint_kind(3), JointKind::none);
  EXPECT_EQ(physics->joint_kind(99), JointKind::none);
  EXPECT_EQ(physics->joint_kind(-1), JointKind::none);
  Vector3 axes[2] = {};
  EXPECT_EQ(physics->get_joint_axes(3, axes), 0);
  int a = -5, b = -5;
  physics->get_joint_bodies(3, a, b);
  EXPECT_EQ(a, -5);
}

// The anchor passed at creation, (0, 0, 0), is ignored. The getter answers with the position of b,
// which pair() put at (1.5, 10, 0).
TEST_F(PhysicsJointsTest, SliderAnchorIsItsSecondBody) {
  int a, b;
  pair(a, b);
  int j = physics->create_joint(a, b, 0, 0, 0, "slider", "x");
  float x = 0, y = 0, z = 0;
  physics->get_joint_anchor(j, x, y, z);
  expect_near3({x, y, z}, {1.5f, 10, 0}, 1e-6f, "second body");
  physics->set_joint_anchor(j, 5, 5, 5);  // sliders have no anchor to set
  physics->get_joint_anchor(j, x, y, z);
  expect_near3({x, y, z}, {1.5f, 10, 0}, 1e-6f, "unchanged");
  // Without a second body there is no point to show.
  dJointAttach(physics->joints[j], physics->bodies[a], nullptr);
  // With a null second body ODE ties the first one to the world, so there is no position to
  // report: the getter returns false and leaves the marks alone.
  x = y = z = 7;
  EXPECT_FALSE(physics->get_joint_anchor(j, x, y, z));
  EXPECT_EQ(x, 7);
}

// Reads the anchor straight from ODE, so the expected values are in its axes: scene (0.75, 10.25,
// 0.5) becomes (-0.75, 0.5, 10.25).
TEST_F(PhysicsJointsTest, SetAnchorInSceneSpace) {
  int a, b;
  pair(a, b);
  int j = physics->create_joint(a, b, 0.75f, 10, 0, "ball", "");
  physics->set_joint_anchor(j, 0.75f, 10.25f, 0.5f);
  dVector3 p;
  dJointGetBallAnchor(physics->joints[j], p);
  EXPECT_NEAR(p[0], -0.75, 1e-6);
  EXPECT_NEAR(p[1], 0.5, 1e-6);
  EXPECT_NEAR(p[2], 10.25, 1e-6);
}

// A light wheel on a hinge to a very heavy base, so the base stays where it is.
struct Wheel {
  // Indices into the world's body and joint tables; joint is -1 if the joint was refused.
  int base, wheel, joint;
};

// The bodies are placed in ODE's axes but the anchor is given in the scene's: (-1.5, 0, 10) is
// scene (1.5, 10, 0). The wheel's centre therefore lies on the hinge's x axis, and the wheel spins
// in place instead of swinging round the anchor.
Wheel make_wheel(PhysicsWorld& w) {
  Wheel r;
  w.mass_parameter = 1.0f;
  r.base = w.add_box(1, 1, 1, 1e6f, nullptr);
  r.wheel = w.add_sphere(0.5f, 1.0f, nullptr);
  dBodySetPosition(w.bodies[r.base], 0, 0, 10);
  dBodySetPosition(w.bodies[r.wheel], -1.5, 0, 10);
  r.joint = w.create_joint(r.base, r.wheel, 1.0f, 10, 0, "hinge", "x");
  return r;
}

TEST_F(PhysicsJointsTest, StopsHoldAnAngle) {
  Wheel w = make_wheel(*physics);
  ASSERT_GE(w.joint, 0);
  // Low and high stops get the same value, so the joint is driven to that angle and held there,
  // not merely limited.
  physics->set_joint_stops(w.joint, 0.3f);
  // ODE clears added torques after a step, so the torque is added again in each of the 200 rounds,
  // 4 seconds in all. The tolerance of 0.03 leaves room for the stop to give a little under that
  // load.
  for (int k = 0; k < 200; ++k) {
    // Something keeps trying to turn the wheel the other way.
    dBodyAddTorque(physics->bodies[w.wheel], 0.02, 0, 0);
    physics->step(0.02f);
  }
  EXPECT_NEAR(dJointGetHingeAngle(physics->joints[w.joint]), 0.3, 0.03);
  EXPECT_EQ(dJointGetHingeParam(physics->joints[w.joint], dParamLoStop),
            dJointGetHingeParam(physics->joints[w.joint], dParamHiStop));
  physics->set_joint_stops(w.joint, NAN);  // a program's bad number becomes 0
  EXPECT_EQ(dJointGetHingeParam(physics->joints[w.joint], dParamLoStop), 0);
}

TEST_F(PhysicsJointsTest, MotorTurnsAtItsSpeedWithinItsForce) {
  Wheel w = make_wheel(*physics);
  physics->set_motor(w.joint, 2.0f, 10.0f);
  // 0.4 seconds is plenty for this force to bring the light wheel to 2 radians per second.
  for (int k = 0; k < 20; ++k) physics->step(0.02f);
  EXPECT_NEAR(dJointGetHingeAngleRate(physics->joints[w.joint]), 2.0, 0.01);

  // A weak motor only gets the wheel going as fast as its force allows.
  Wheel weak = make_wheel(*physics);
  const float force = 0.01f;
  physics->set_motor(weak.joint, 2.0f, force);
  // A single step, so that the rate shows what the force can do in 0.02 seconds. After many steps
  // even a weak motor would come up to its speed.
  physics->step(0.02f);
  dMass m;
  dBodyGetMass(physics->bodies[weak.wheel], &m);
  const double inertia = m.I[0];  // sphere: the same about every axis
  // The largest change of rate is torque times time over inertia. With an inertia of 0.1 it would
  // be 0.01 * 0.02 / 0.1 = 0.002, far below the 2.0 asked for. Only the wheel's inertia counts,
  // because the base is too heavy to turn noticeably.
  const double most = force * 0.02 / inertia;
  double rate = std::fabs(dJointGetHingeAngleRate(physics->joints[weak.joint]));
  // The lower bound catches a motor that does nothing, the upper one a motor that ignores its
  // force limit.
  EXPECT_GT(rate, 0.5 * most);
  EXPECT_LE(rate, most * 1.01);
}

TEST_F(PhysicsJointsTest, SecondAxisStopsAndMotorsOnlyOnTwoAxisJoints) {
  int a, b;
  pair(a, b);
  int hinge = physics->create_joint(a, b, 0.75f, 10, 0, "hinge", "x");
  physics->set_joint_stops2(hinge, 0.5f);  // a hinge has no second axis: nothing happens
  physics->set_motor2(hinge, 1.0f, 1.0f);
  int c = physics->add_box(1, 1, 1, 1, nullptr);
  place(c, 3.0f, 10, 0);
  int hinge2 = physics->create_joint(b, c, 2.25f, 10, 0, "hinge2", "x");
  physics->set_joint_stops2(hinge2, 0.25f);
  physics->set_motor2(hinge2, 3.0f, 4.0f);
  // Exact comparison works because 0.25, 3 and 4 keep their value when a float is widened to
  // double.
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[hinge2], dParamLoStop2), 0.25f);
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[hinge2], dParamHiStop2), 0.25f);
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[hinge2], dParamVel2), 3.0f);
  EXPECT_EQ(dJointGetHinge2Param(physics->joints[hinge2], dParamFMax2), 4.0f);
  int ball = physics->add_box(1, 1, 1, 1, nullptr);
  place(ball, 4.5f, 10, 0);
  int ball_joint = physics->create_joint(c, ball, 3.75f, 10, 0, "ball", "");
  physics->set_joint_stops(ball_joint, 1.0f);  // a ball joint has no stops: nothing happens
  physics->set_motor(ball_joint, 1.0f, 1.0f);
  // The calls that don't fit their joint neither removed nor added one: hinge, hinge2 and ball are
  // all still counted.
  EXPECT_EQ(physics->joint_count, 3);
}

}  // namespace
