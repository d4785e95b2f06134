// Changing a built robot's components: moving one (robot editor) and switching every body off
// (when the robot is destroyed).

#include "robot/robot.h"

#include "physics/physics_world.h"
#include "robot/component.h"

namespace {

// Re-fixes a component's fixed joint at the bodies' current relative pose; other joint kinds
// (an unjoined component's row holds 0, which may be any joint) are left alone.
void refix(int joint) {
  PhysicsWorld* physics = g_physics;
  if (!physics || joint < 0 || joint >= physics->joint_count || !physics->joints[joint]) return;
  dJointID j = physics->joints[joint];
  if (dJointGetType(j) == dJointTypeFixed) dJointSetFixed(j);
}

}  // namespace

void Robot::move_component(int row, float dx, float dy, float dz) {
  if (row < 0 || row >= component_count || !components[row]) return;
  Component& component = *components[row];
  component.offset[0] += dx;
  component.offset[1] += dy;
  component.offset[2] += dz;
  const Vector3 d =
      dx * matrix_row(world, 0) + dy * matrix_row(world, 1) + dz * matrix_row(world, 2);
  PhysicsWorld* physics = g_physics;
  for (int i = 0; i < component.part_count; ++i) {
    int body = component.part_body[i];
    if (physics && body >= 0 && body < physics->object_count) {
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
  if (row == 0) {
    for (int c = 1; c < component_count; ++c) refix(component_joint[c]);
  } else {
    refix(component_joint[row]);
  }
}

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
