// Changing a built robot's components: moving one (robot editor) and switching every body off
// (when the robot is destroyed).

#include "robot/robot.h"

#include "physics/physics_world.h"
#include "robot/component.h"
#include "scene/scene_proxie.h"

#include <algorithm>

namespace {

// Re-fixes a component's fixed joint at the bodies' current relative pose; other joint kinds
// (an unjoined component's row holds 0, which may be any joint) are left alone.
void refix(int joint) {
  // Checked against the live joint table, so a row whose joint index is negative, past the end or
  // an emptied slot changes nothing.
  PhysicsWorld* physics = g_physics;
  if (!physics || joint < 0 || joint >= physics->joint_count || !physics->joints[joint]) return;
  dJointID j = physics->joints[joint];
  // dJointSetFixed stores the bodies' present relative pose as the one to hold. Without it the
  // solver would pull a moved component back to where it was fixed before.
  if (dJointGetType(j) == dJointTypeFixed) dJointSetFixed(j);
}

}  // namespace

// The shift is given along the robot's own axes and goes to three places that must stay in step:
// the stored offset, the physics bodies and the drawn parts.
void Robot::move_component(int row, float dx, float dy, float dz) {
  if (row < 0 || row >= component_count || !components[row]) return;
  Component& component = *components[row];
  component.offset[0] += dx;
  component.offset[1] += dy;
  component.offset[2] += dz;
  // Turns the shift into world axes, as the rows of world are the robot's axes. If row 0 is (0, 0,
  // 1), a dx of 2 gives d = (0, 0, 2).
  const Vector3 d =
      dx * matrix_row(world, 0) + dy * matrix_row(world, 1) + dz * matrix_row(world, 2);
  PhysicsWorld* physics = g_physics;
  for (int i = 0; i < component.part_count; ++i) {
    int body = component.part_body[i];
    if (physics && body >= 0 && body < physics->object_count) {
      // Physics space has x reversed and y and z exchanged, so d = (0, 0, 2) adds 2 to the second
      // physics coordinate. A part without a body may still have a geom, which then has to be
      // moved itself.
      if (dBodyID b = physics->bodies[body]) {
        const dReal* p = dBodyGetPosition(b);
        dBodySetPosition(b, p[0] - d.x, p[1] + d.z, p[2] + d.y);
      } else if (dGeomID g = physics->geoms[body]) {
        const dReal* p = dGeomGetPosition(g);
        dGeomSetPosition(g, p[0] - d.x, p[1] + d.z, p[2] + d.y);
      }
    }
    component.parts[i]->move_by(d.x, d.y, d.z);
  }
  // Runs after every part has moved, since refix stores the pose it finds. Moving row 0 changes
  // the relative pose of all the other rows' joints, moving another row only that of its own.
  if (row == 0) {
    for (int c = 1; c < component_count; ++c) refix(component_joint[c]);
  } else {
    refix(component_joint[row]);
  }
}

// Nothing is destroyed or unlinked here: parts, bodies and table rows stay where they are.
// Clearing enabled also makes render() return at once, so beams, lights and trail vanish with the
// models.
void Robot::disable_bodies() {
  for (int c = 0; c < component_count; ++c) {
    Component& component = *components[c];
    for (int i = 0; i < component.part_count; ++i) {
      component.parts[i]->enabled = false;
      if (g_physics) g_physics->disable_body(component.part_body[i]);
    }
  }
  stop_sounds();
  enabled = false;
}

// The bounds are computed after the transform reset, so that the height does not depend on how the
// robot stood before. The parts are gathered before this and scattered only when the new position
// is set.
void Robot::seat_on_ground() {
  gather_parts();
  reset_transform();
  compute_bounds();
  const float* o = g_scene_proxie ? g_scene_proxie->origin_offset : nullptr;
  float ox = o ? o[0] : 0.0f, oy = o ? o[1] : 0.0f, oz = o ? o[2] : 0.0f;
  // Absolute coordinates are scene coordinates plus the origin offset. With a lowest point of -0.5
  // and oy of 2, y becomes 0.5 - 2 = -1.5, which is 0.5 absolute and puts the lowest point at 0.
  set_position(-ox, -bounds_min.y - oy, -oz);
  scatter_parts();
}

namespace {

// An index into a table that lost row gone: none for that row, one lower above it.
void follow_removed(int32_t& index, int gone) {
  // With gone 4, index 4 becomes none, 6 becomes 5 and 2 stays. kNoIndex is negative, so an empty
  // entry is never lowered.
  if (index == gone) index = kNoIndex;
  else if (index > gone) --index;
}

// Takes the joint list entry at row out of a component, its axis word with it.
void drop_joint_row(Component& c, int row) {
  // Copying forwards is right for this overlap, as the target lies before the source. Dropping row
  // 0 of 7, 3, 9 leaves 3, 9.
  std::copy(c.joint_index + row + 1, c.joint_index + c.joint_count, c.joint_index + row);
  for (int r = row; r + 1 < c.joint_count; ++r)
    std::copy(c.joint_axis[r + 1], c.joint_axis[r + 1] + kAxisWordChars, c.joint_axis[r]);
  --c.joint_count;
  // joint_count is already lowered, so it names the freed last slot, which is emptied to leave no
  // stale copy.
  c.joint_index[c.joint_count] = 0;
  c.joint_axis[c.joint_count][0] = '\0';
}

}  // namespace

// To be called once for each body taken out of the physics table, with the index it had there; a
// second call would shift the higher indices again. Rows are kept and only lose their link.
void Robot::forget_body(int body) {
  for (int c = 0; c < component_count; ++c) {
    Component& component = *components[c];
    for (int i = 0; i < component.part_count; ++i) follow_removed(component.part_body[i], body);
  }
  for (int i = 0; i < input_count; ++i) {
    follow_removed(inputs.body1[i], body);
    follow_removed(inputs.body2[i], body);
  }
  for (int i = 0; i < output_count; ++i) follow_removed(outputs.body[i], body);
  for (int i = 0; i < actuator_count; ++i) follow_removed(actuators.body[i], body);
  for (int i = 0; i < wing_count; ++i) follow_removed(wings.body[i], body);
}

void Robot::forget_joint(int joint) {
  for (int c = 0; c < component_count; ++c) {
    Component& component = *components[c];
    // Goes from the last row down, because a drop moves later rows into place and those are
    // already renumbered. With joint 5 gone, 5, 6, 8 becomes 5, 7; going up would skip the 6 that
    // slides into row 0.
    for (int r = component.joint_count - 1; r >= 0; --r) {
      if (component.joint_index[r] == joint) drop_joint_row(component, r);
      else if (component.joint_index[r] > joint) --component.joint_index[r];
    }
    if (component_joint[c] > joint) --component_joint[c];
  }
  for (int i = 0; i < input_count; ++i) follow_removed(inputs.joint[i], joint);
  for (int i = 0; i < output_count; ++i)
    if (outputs.magnet_joint[i] > joint) --outputs.magnet_joint[i];
}

// Clears the pointers before they can dangle. The rows remain, and users such as update_laser and
// draw_overlays pass over a null part.
void Robot::forget_part(const SceneObject* part) {
  for (int i = 0; i < output_count; ++i)
    if (outputs.part[i] == part) outputs.part[i] = nullptr;
  for (int i = 0; i < actuator_count; ++i)
    if (actuators.part[i] == part) actuators.part[i] = nullptr;
  for (int i = 0; i < wing_count; ++i)
    if (wings.part[i] == part) wings.part[i] = nullptr;
}
