// Joints between two physics objects, made from the type word and axis string of component
// files; stops, motors and anchors. Anchors and axes cross this interface in scene coordinates.

#include "physics/physics_world.h"

#include "physics/axis_map.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Not-a-number from a robot program must not reach a joint.
static dReal finite_or_zero(float v) { return std::isfinite(v) ? v : 0; }

static bool contains(const char* text, const char* part) {
  return std::strstr(text, part) != nullptr;
}

// The joint types by their words, tested in this order: "hinge2" before "hinge".
static int joint_type_of(const char* name) {
  if (contains(name, "hinge2")) return dJointTypeHinge2;
  if (contains(name, "fixed")) return dJointTypeFixed;
  if (contains(name, "ball")) return dJointTypeBall;
  if (contains(name, "univer")) return dJointTypeUniversal;
  if (contains(name, "hinge")) return dJointTypeHinge;
  if (contains(name, "slider")) return dJointTypeSlider;
  return dJointTypeNone;
}

// 'x', 'z' or 'y', searched in that order; 0 for none.
static char axis_letter(const char* axes) {
  // With several letters the first test that succeeds wins: "xy" counts as x and "yz" as z. Digits
  // in the string do not disturb the search.
  if (contains(axes, "x")) return 'x';
  if (contains(axes, "z")) return 'z';
  if (contains(axes, "y")) return 'y';
  return 0;
}

// Directions in physics space, ready for ODE's axis setters. axis2 stays zero for the types that
// have one axis.
struct AxisPair {
  dReal axis1[3];
  dReal axis2[3];
};

// The axes by type and letter, as physics vectors. px is the scene's -x, nz_scene the scene's
// -z and ny_scene the scene's -y.
static AxisPair axes_for(int type, char letter) {
  const dReal px[3] = {1, 0, 0}, nz_scene[3] = {0, -1, 0}, ny_scene[3] = {0, 0, -1};
  auto pair = [](const dReal* a, const dReal* b) {
    AxisPair p = {};
    std::memcpy(p.axis1, a, sizeof p.axis1);
    if (b) std::memcpy(p.axis2, b, sizeof p.axis2);
    return p;
  };
  switch (type) {
    case dJointTypeHinge:
    case dJointTypeSlider:
      if (letter == 'z') return pair(nz_scene, nullptr);
      if (letter == 'y') return pair(ny_scene, nullptr);
      return pair(px, nullptr);
    case dJointTypeHinge2:
      if (letter == 'z') return pair(ny_scene, nz_scene);
      if (letter == 'y') return pair(px, ny_scene);
      return pair(ny_scene, px);
    case dJointTypeUniversal:
      if (letter == 'x') return pair(nz_scene, ny_scene);
      if (letter == 'z') return pair(ny_scene, px);
      // The letter y and no letter at all both end here, whereas the hinge, slider and hinge2
      // cases treat a missing letter as x. The two axes of each pair are perpendicular, as a
      // universal joint requires.
      return pair(px, nz_scene);
    default: return pair(px, nullptr);
  }
}

// ODE has a separate setter for each joint type, so type must be the joint's real one. Ball and
// fixed joints are passed over.
static void set_param(dJointID j, int type, int param, dReal value) {
  switch (type) {
    case dJointTypeHinge: dJointSetHingeParam(j, param, value); break;
    case dJointTypeSlider: dJointSetSliderParam(j, param, value); break;
    case dJointTypeUniversal: dJointSetUniversalParam(j, param, value); break;
    case dJointTypeHinge2: dJointSetHinge2Param(j, param, value); break;
    default: break;
  }
}

static bool has_first_axis_params(int type) {
  return type == dJointTypeHinge || type == dJointTypeSlider || type == dJointTypeUniversal ||
         type == dJointTypeHinge2;
}

// Parameters whose names end in 2 belong to a second axis, so the stop and motor methods for that
// axis ask here first.
static bool has_second_axis_params(int type) {
  return type == dJointTypeUniversal || type == dJointTypeHinge2;
}

// Returns the new joint's index, or kNoIndex when refused. Every refusal comes before an ODE joint
// exists, so a failed call has nothing to undo. The axes string carries a letter for the direction
// and the digits 1 and 2 for axes whose stops start at zero: "hinge" with "z1" makes a hinge about
// the scene's -z with both stops at 0.
int PhysicsWorld::create_joint(int i, int j, float x, float y, float z, const char* type_name,
                               const char* axes) {
  if (!world || i < 0 || j < 0 || i >= object_count || j >= object_count) return kNoIndex;
  dBodyID b1 = bodies[i];
  dBodyID b2 = bodies[j];
  if (!b1 || !b2 || b1 == b2) return kNoIndex;
  if (joint_count >= kPhysicsJoints) {
    platform_log("physics: joint refused, all %d joints are in use", kPhysicsJoints);
    return kNoIndex;
  }
  // Contact joints do not count here, so two touching objects can still be joined. Any other joint
  // between the pair refuses a second one.
  if (dAreConnectedExcluding(b1, b2, dJointTypeContact)) return kNoIndex;
  const int type = joint_type_of(type_name ? type_name : "");
  if (type == dJointTypeNone) return kNoIndex;
  if (!axes) axes = "";

  dJointID joint = nullptr;
  // The null group means that each joint is freed singly with dJointDestroy, not together with a
  // joint group.
  switch (type) {
    case dJointTypeHinge2: joint = dJointCreateHinge2(world, nullptr); break;
    case dJointTypeFixed: joint = dJointCreateFixed(world, nullptr); break;
    case dJointTypeBall: joint = dJointCreateBall(world, nullptr); break;
    case dJointTypeUniversal: joint = dJointCreateUniversal(world, nullptr); break;
    case dJointTypeHinge: joint = dJointCreateHinge(world, nullptr); break;
    case dJointTypeSlider: joint = dJointCreateSlider(world, nullptr); break;
  }
  // Attaching comes before the anchor and axes, because ODE stores those relative to the two
  // bodies at their present poses.
  dJointAttach(joint, b1, b2);
  dReal a[3];
  scene_to_physics(x, y, z, a);
  const AxisPair ax = axes_for(type, axis_letter(axes));
  switch (type) {
    // Takes the bodies' present relative pose as the one to hold, so both objects must be in place
    // before the joint is made.
    case dJointTypeFixed: dJointSetFixed(joint); break;
    case dJointTypeBall: dJointSetBallAnchor(joint, a[0], a[1], a[2]); break;
    case dJointTypeHinge:
      dJointSetHingeAnchor(joint, a[0], a[1], a[2]);
      dJointSetHingeAxis(joint, ax.axis1[0], ax.axis1[1], ax.axis1[2]);
      break;
    // A slider has no anchor in ODE, so x, y and z have no effect on it.
    case dJointTypeSlider: dJointSetSliderAxis(joint, ax.axis1[0], ax.axis1[1], ax.axis1[2]); break;
    case dJointTypeUniversal:
      dJointSetUniversalAnchor(joint, a[0], a[1], a[2]);
      dJointSetUniversalAxis1(joint, ax.axis1[0], ax.axis1[1], ax.axis1[2]);
      dJointSetUniversalAxis2(joint, ax.axis2[0], ax.axis2[1], ax.axis2[2]);
      break;
    case dJointTypeHinge2: {
      dJointSetHinge2Anchor(joint, a[0], a[1], a[2]);
      dJointSetHinge2Axes(joint, ax.axis1, ax.axis2);
      break;
    }
  }
  // Equal stops at 0 hold the first axis where it stood when the joint was made. The digit may
  // stand anywhere in the string, and is ignored for ball and fixed joints.
  if (contains(axes, "1") && has_first_axis_params(type)) {
    set_param(joint, type, dParamLoStop, 0);
    set_param(joint, type, dParamHiStop, 0);
  }
  if (contains(axes, "2") && has_second_axis_params(type)) {
    set_param(joint, type, dParamLoStop2, 0);
    set_param(joint, type, dParamHiStop2, 0);
  }
  // A new joint goes at the end of the table. A hole left by destroy_joint is not filled again and
  // still counts towards kPhysicsJoints.
  const int index = joint_count;
  joints[index] = joint;
  ++joint_count;
  return index;
}

// The joint at index with its type, or null for an index outside the table or a destroyed joint.
static dJointID live_joint(const PhysicsWorld& w, int index, int& type) {
  // type is written only on success. Empty slots below joint_count are normal, since destroy_joint
  // leaves them.
  if (index < 0 || index >= w.joint_count || !w.joints[index]) return nullptr;
  type = dJointGetType(w.joints[index]);
  return w.joints[index];
}

// Equal low and high stops hold the first axis at value, which ODE takes in radians for a turning
// axis and as a distance for a slider. A value that is not finite becomes 0.
void PhysicsWorld::set_joint_stops(int joint, float value) {
  int type = 0;
  dJointID j = live_joint(*this, joint, type);
  if (!j || !has_first_axis_params(type)) return;
  set_param(j, type, dParamLoStop, finite_or_zero(value));
  set_param(j, type, dParamHiStop, finite_or_zero(value));
}

void PhysicsWorld::set_joint_stops2(int joint, float value) {
  int type = 0;
  dJointID j = live_joint(*this, joint, type);
  if (!j || !has_second_axis_params(type)) return;
  set_param(j, type, dParamLoStop2, finite_or_zero(value));
  set_param(j, type, dParamHiStop2, finite_or_zero(value));
}

// ODE drives the first axis towards speed with at most the given force or torque, and a force of 0
// switches the motor off. An infinite force also ends up as 0, because finite_or_zero passes only
// finite numbers.
void PhysicsWorld::set_motor(int joint, float speed, float force) {
  int type = 0;
  dJointID j = live_joint(*this, joint, type);
  if (!j || !has_first_axis_params(type)) return;
  set_param(j, type, dParamVel, finite_or_zero(speed));
  set_param(j, type, dParamFMax, finite_or_zero(force));
}

// The second axis has its own motor, so a universal or hinge2 joint can be driven on both axes at
// once. Other types are left alone.
void PhysicsWorld::set_motor2(int joint, float speed, float force) {
  int type = 0;
  dJointID j = live_joint(*this, joint, type);
  if (!j || !has_second_axis_params(type)) return;
  set_param(j, type, dParamVel2, finite_or_zero(speed));
  set_param(j, type, dParamFMax2, finite_or_zero(force));
}

// Keeps the indices of all other joints valid by leaving an empty slot. With joints 0, 1 and 2,
// destroying 1 leaves joint 2 at its index; destroying 2 afterwards lowers the count to 2, and the
// empty slot 1 stays counted.
void PhysicsWorld::destroy_joint(int joint) {
  if (joint < 0 || joint >= joint_count || !joints[joint]) return;
  dJointDestroy(joints[joint]);
  joints[joint] = nullptr;
  if (joint == joint_count - 1) --joint_count;
}

// Closes the gap instead, so every later joint moves down by one and indices held elsewhere must
// be adjusted: removing 1 of 0, 1 and 2 turns joint 2 into joint 1. It also clears away a slot
// that destroy_joint has emptied.
void PhysicsWorld::remove_joint(int joint) {
  if (joint < 0 || joint >= joint_count) return;
  if (joints[joint]) dJointDestroy(joints[joint]);
  std::copy(joints + joint + 1, joints + joint_count, joints + joint);
  joints[--joint_count] = nullptr;
}

// a and b follow the order in which create_joint attached the bodies. Each keeps the caller's
// value when no object is found for it, so set both before the call.
void PhysicsWorld::get_joint_bodies(int joint, int& a, int& b) const {
  if (joint < 0 || joint >= joint_count || !joints[joint]) return;
  int ia = object_of_body(dJointGetBody(joints[joint], 0));
  int ib = object_of_body(dJointGetBody(joints[joint], 1));
  if (ia >= 0) a = ia;
  if (ib >= 0) b = ib;
}

// Asks ODE, not the joints table, with the same test by which create_joint refuses a second joint.
bool PhysicsWorld::are_connected(int i, int j) const {
  if (i < 0 || j < 0 || i >= object_count || j >= object_count) return false;
  if (!bodies[i] || !bodies[j]) return false;
  return dAreConnectedExcluding(bodies[i], bodies[j], dJointTypeContact) != 0;
}

// x, y and z are written only when the result is true.
bool PhysicsWorld::get_joint_anchor(int joint, float& x, float& y, float& z) const {
  int type = 0;
  dJointID j = live_joint(*this, joint, type);
  if (!j) return false;
  dVector3 p = {0, 0, 0, 0};
  switch (type) {
    case dJointTypeBall: dJointGetBallAnchor(j, p); break;
    case dJointTypeHinge: dJointGetHingeAnchor(j, p); break;
    case dJointTypeUniversal: dJointGetUniversalAnchor(j, p); break;
    case dJointTypeHinge2: dJointGetHinge2Anchor(j, p); break;
    // ODE keeps no anchor for these two types, so the position of the second body stands in for
    // one.
    case dJointTypeSlider:
    case dJointTypeFixed: {
      dBodyID second = dJointGetBody(j, 1);
      if (!second) return false;
      const dReal* q = dBodyGetPosition(second);
      p[0] = q[0], p[1] = q[1], p[2] = q[2];
      break;
    }
    default: return false;
  }
  Vector3 s = physics_to_scene(p);
  x = s.x, y = s.y, z = s.z;
  return true;
}

// A bad index and a destroyed joint both give none; other is left for ODE types that create_joint
// does not make.
JointKind PhysicsWorld::joint_kind(int joint) const {
  int type = 0;
  if (!live_joint(*this, joint, type)) return JointKind::none;
  switch (type) {
    case dJointTypeBall: return JointKind::ball;
    case dJointTypeHinge: return JointKind::hinge;
    case dJointTypeSlider: return JointKind::slider;
    case dJointTypeUniversal: return JointKind::universal;
    case dJointTypeHinge2: return JointKind::hinge2;
    case dJointTypeFixed: return JointKind::fixed;
    default: return JointKind::other;
  }
}

// Returns how many entries of axes were written; the rest keep their old values. The directions
// follow the bodies as they turn. A hinge just made with the letter z gives (0, 0, -1) in the
// scene.
int PhysicsWorld::get_joint_axes(int joint, Vector3 axes[2]) const {
  int type = 0;
  dJointID j = live_joint(*this, joint, type);
  if (!j) return 0;
  dVector3 a1 = {0, 0, 0, 0}, a2 = {0, 0, 0, 0};
  int count = 0;
  switch (type) {
    case dJointTypeHinge:
      dJointGetHingeAxis(j, a1);
      count = 1;
      break;
    case dJointTypeSlider:
      dJointGetSliderAxis(j, a1);
      count = 1;
      break;
    case dJointTypeUniversal:
      dJointGetUniversalAxis1(j, a1);
      dJointGetUniversalAxis2(j, a2);
      count = 2;
      break;
    case dJointTypeHinge2:
      dJointGetHinge2Axis1(j, a1);
      dJointGetHinge2Axis2(j, a2);
      count = 2;
      break;
    default: break;
  }
  if (count > 0) axes[0] = physics_to_scene(a1);
  if (count > 1) axes[1] = physics_to_scene(a2);
  return count;
}

// Moves the pivot to a scene point, which ODE stores relative to both bodies where they are now.
// Slider and fixed joints stay unchanged.
void PhysicsWorld::set_joint_anchor(int joint, float x, float y, float z) {
  int type = 0;
  dJointID j = live_joint(*this, joint, type);
  if (!j) return;
  dReal p[3];
  scene_to_physics(finite_or_zero(x), finite_or_zero(y), finite_or_zero(z), p);
  switch (type) {
    case dJointTypeBall: dJointSetBallAnchor(j, p[0], p[1], p[2]); break;
    case dJointTypeHinge: dJointSetHingeAnchor(j, p[0], p[1], p[2]); break;
    case dJointTypeUniversal: dJointSetUniversalAnchor(j, p[0], p[1], p[2]); break;
    case dJointTypeHinge2: dJointSetHinge2Anchor(j, p[0], p[1], p[2]); break;
    default: break;
  }
}
