// Magnets: reach by height, never their own robot, one joint at a time, letting go, fixed
// objects, and a joint index that another joint took over.

#include "robot_world.h"

#include <cmath>

namespace {

// Loads the "grabber" robot into a fresh world, finds its "grab" output, and checks what
// magnet_attach and magnet_release do to the physics joints and to the robot's own record of the
// catch. That record is spread over outputs.value, magnet_object and magnet_joint, which have to
// agree: 1 with an object and a joint index while holding, 0 with null and -1 when off. The tests
// place crates at measured distances from the magnet and compare the number of live joints before
// and after.
class Magnet : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    robot = load_robot("grabber");
    ASSERT_NE(robot, nullptr);
    for (int i = 0; i < robot->output_count; ++i)
      if (std::strcmp(robot->outputs.name[i], "grab") == 0) grab = i;
    ASSERT_GE(grab, 0);
    magnet = robot->outputs.part[grab];
  }
  // Slots of destroyed joints can be null, so joint_count alone would count too many.
  int live_joints() const {
    int n = 0;
    for (int j = 0; j < physics->joint_count; ++j) n += physics->joints[j] ? 1 : 0;
    return n;
  }
  // The index found here also selects the object's body in physics->bodies. It is -1 for an object
  // that physics does not know.
  int object_index(const SceneObject* o) const {
    for (int i = 0; i < physics->object_count; ++i)
      if (physics->owners[i] == o) return i;
    return -1;
  }
  // A crate straight ahead of the magnet whose surface lies gap away from it.
  Mesh* crate_at_gap(float gap) {
    // The crate's centre goes gap plus its radius ahead along z, so gap is measured to its
    // bounding sphere. The pose is pushed afterwards because set_position moves only the scene
    // object and the body has to follow.
    Mesh* crate = add_loose_box(0.0f, 0.0f, 0.0f, 0.5f);
    Vector3 p = magnet->world_position();
    crate->set_position(p.x, p.y, p.z + gap + crate->radius);
    physics->push_pose(object_index(crate));
    return crate;
  }

  Robot* robot = nullptr;
  int grab = -1;
  SceneObject* magnet = nullptr;
};

// At height 0.5 twice the height is only 1, so the minimum of 2 applies: a gap of 1.9 is caught
// and 2.1 is not. At height 4 the reach is 8, tried with 7.9 and 8.1.
TEST_F(Magnet, ReachIsTwiceTheHeightButAtLeastTwo) {
  struct Case {
    float height;
    float gap;
    bool caught;
  } const cases[] = {
      {0.5f, 1.9f, true}, {0.5f, 2.1f, false}, {4.0f, 7.9f, true}, {4.0f, 8.1f, false}};
  for (const Case& c : cases) {
    Vector3 p = magnet->world_position();
    magnet->set_position(p.x, c.height, p.z);
    Mesh* crate = crate_at_gap(c.gap);
    robot->magnet_attach(grab);
    EXPECT_FLOAT_EQ(robot->outputs.value[grab], c.caught ? 1.0f : 0.0f) << c.height << " " << c.gap;
    EXPECT_EQ(robot->outputs.magnet_object[grab], c.caught ? crate : nullptr);
    // Let go first, then take the crate out of physics, then destroy it. Otherwise the next case
    // could catch this crate instead of its own, or physics would keep a pointer to a destroyed
    // object.
    robot->magnet_release(grab);
    physics->remove_object(object_index(crate));
    destroy_object(crate);
  }
}

TEST_F(Magnet, OwnPartsAreNeverGrabbed) {
  // The base part sits right next to the magnet; nothing else is there.
  int before = live_joints();
  // The expected result is a magnet that stays off, with no joint added.
  robot->magnet_attach(grab);
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 0.0f);
  EXPECT_EQ(live_joints(), before);
}

// The second attach finds the magnet already holding, so the count rises by one and not by two.
TEST_F(Magnet, AttachTwiceKeepsOneJointAndReleaseFreesTheObject) {
  Mesh* near_crate = crate_at_gap(0.5f);
  int before = live_joints();
  robot->magnet_attach(grab);
  robot->magnet_attach(grab);
  EXPECT_EQ(live_joints(), before + 1);
  EXPECT_EQ(robot->outputs.magnet_object[grab], near_crate);
  int m = robot->outputs.body[grab], c = object_index(near_crate);
  // ODE reports two bodies as connected when a joint links them directly, so this checks that the
  // new joint has the right two ends.
  EXPECT_TRUE(dAreConnected(physics->bodies[m], physics->bodies[c]));

  robot->magnet_release(grab);
  EXPECT_EQ(live_joints(), before);
  EXPECT_FALSE(dAreConnected(physics->bodies[m], physics->bodies[c]));
  EXPECT_EQ(robot->outputs.magnet_object[grab], nullptr);
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 0.0f);
}

TEST_F(Magnet, ResetAxesLetsGo) {
  crate_at_gap(0.5f);
  int before = live_joints();
  robot->magnet_attach(grab);
  ASSERT_EQ(live_joints(), before + 1);
  robot->reset_axes();
  EXPECT_EQ(live_joints(), before);
  EXPECT_EQ(robot->outputs.magnet_object[grab], nullptr);
  // The program variable must drop to 0 along with the joint, or it would still tell the program
  // that the magnet is on.
  EXPECT_FLOAT_EQ(robot->program->get_variable(robot->outputs.variable[grab]), 0.0f);
}

// The wall's surface is 0.3 away and the crate's 1.5, both within the minimum reach of 2. The
// nearer wall must be passed over in the search, not end it.
TEST_F(Magnet, FixedObjectIsNotCaughtButAMovableOneBehindIs) {
  Mesh* wall = nullptr;
  ASSERT_EQ(create_mesh(objects, &wall), RESULT_OK);
  ASSERT_TRUE(wall->load_file("parts\\box.x"));
  wall->scale_by(0.5f, 0.5f, 0.5f);
  Vector3 p = magnet->world_position();
  wall->set_position(p.x, p.y, p.z + 0.3f + wall->radius);
  wall->movable = false;
  ASSERT_GE(physics->add_object(wall), 0);
  robot->magnet_attach(grab);
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 0.0f);
  EXPECT_EQ(robot->outputs.magnet_object[grab], nullptr);
  Mesh* crate = crate_at_gap(1.5f);
  robot->magnet_attach(grab);
  EXPECT_EQ(robot->outputs.magnet_object[grab], crate);
}

// The crate is found within reach, but joining it fails. The magnet must then look as if nothing
// had been caught, with no half-recorded catch left behind.
TEST_F(Magnet, ACatchThatCannotBeJoinedLeavesTheMagnetOff) {
  Mesh* crate = crate_at_gap(0.5f);
  // Already joined to the magnet's body by something else: no second joint between them.
  ASSERT_GE(
      physics->create_joint(robot->outputs.body[grab], object_index(crate), 0, 0, 0, "ball", "x"),
      0);
  int before = live_joints();
  robot->magnet_attach(grab);
  EXPECT_EQ(live_joints(), before);
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 0.0f);
  EXPECT_EQ(robot->outputs.magnet_joint[grab], -1);
  EXPECT_EQ(robot->outputs.magnet_object[grab], nullptr);
}

// An index proves nothing about who owns the joint, since a freed slot is used again. Release must
// leave the newcomer alone and still clear the magnet's own record.
TEST_F(Magnet, ReleaseLeavesAJointThatTookOverItsIndex) {
  Mesh* crate = crate_at_gap(0.5f);
  robot->magnet_attach(grab);
  int held = robot->outputs.magnet_joint[grab];
  ASSERT_GE(held, 0);
  // Someone else's joint now sits at that index.
  physics->destroy_joint(held);
  int other = physics->create_joint(0, object_index(crate), 0, 0, 0, "ball", "x");
  // The test means something only if the new joint really took the freed index.
  ASSERT_EQ(other, held);
  robot->magnet_release(grab);
  EXPECT_NE(physics->joints[other], nullptr);
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 0.0f);
  EXPECT_EQ(robot->outputs.magnet_joint[grab], -1);
}

}  // namespace
