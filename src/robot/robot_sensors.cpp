// What the outputs measure before each program step: heading, velocities, distance along the
// part's forward axis, contacts and damage.

#include "robot/robot.h"

#include "physics/axis_map.h"
#include "physics/physics_world.h"
#include "program/program.h"
#include "robot/component.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>

namespace {

void write_variable(Program* program, int variable, float value) {
  if (program && variable >= 0) program->set_variable(variable, value);
}

void store(float (&out)[3], const Vector3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

// Each row's kind picks its measurement. Damage decays after the loop, so the program sees this
// frame's value before the decay.
void Robot::update_sensors() {
  for (int row = 0; row < output_count; ++row) {
    SceneObject* part = outputs.part[row];
    if (!part) continue;  // only a default output of a robot without parts lacks one
    int variable = outputs.variable[row];
    switch (outputs.kind[row]) {
      case OUTPUT_DIRECTION: {
        Vector3 f = matrix_row(part->world, 2);
        // Row 2 is the forward axis, so the heading is 0 along +z, pi/2 along +x and stays within
        // -pi..pi; a uniform scale does not change it.
        outputs.value[row] = std::atan2(f.x, f.z);
        write_variable(program, variable, outputs.value[row]);
        break;
      }
      case OUTPUT_POSITION: update_velocity_sensor(row); break;
      case OUTPUT_DISTANCE: update_distance_sensor(row); break;
      case OUTPUT_COLLISION:
        // The count covers the whole robot, so collision rows on different parts hold the same
        // number.
        outputs.value[row] = static_cast<float>(count_contacts());
        write_variable(program, variable, outputs.value[row]);
        break;
      case OUTPUT_MAGNET: write_variable(program, variable, outputs.value[row]); break;
      case OUTPUT_LASER: update_laser(row); break;
      case OUTPUT_DAMAGE:
        outputs.value[row] = damage;
        write_variable(program, variable, damage);
        break;
    }
  }
  float dt = g_scene_proxie ? g_scene_proxie->frame_dt : 0.0f;
  // Damage falls by one per unit of frame_dt and stops at zero: 0.50 with a dt of 0.02 becomes
  // 0.48.
  damage = std::max(0.0f, damage - dt);
}

// Leaves the row's value and program variable alone: the vectors stored here are read through
// get_property, as arm.vx or arm.rvz. Without a body the earlier vectors stay.
void Robot::update_velocity_sensor(int row) {
  SceneObject* part = outputs.part[row];
  dBodyID body = body_of(outputs.body[row]);
  if (!part || !body) return;
  Vector3 v = physics_to_scene(dBodyGetLinearVel(body));
  Vector3 w = physics_to_scene(dBodyGetAngularVel(body));
  store(outputs.world_velocity[row], v);
  store(outputs.world_spin[row], w);
  // Normalised rows drop the part's scale, so each dot product is a speed along one part axis:
  // with z turned to world x, a velocity of (3, 0, 0) gives local z = 3.
  Vector3 x = vec3_normalize(matrix_row(part->world, 0));
  Vector3 y = vec3_normalize(matrix_row(part->world, 1));
  Vector3 z = vec3_normalize(matrix_row(part->world, 2));
  store(outputs.local_velocity[row], {vec3_dot(x, v), vec3_dot(y, v), vec3_dot(z, v)});
  store(outputs.local_spin[row], {vec3_dot(x, w), vec3_dot(y, w), vec3_dot(z, w)});
}

void Robot::update_distance_sensor(int row) {
  SceneObject* part = outputs.part[row];
  if (!part || !g_scene_proxie) return;
  Vector3 origin, direction;
  ray_from_part(*part, origin, direction);
  outputs.value[row] = g_scene_proxie->pick_distance;
  write_variable(program, outputs.variable[row], outputs.value[row]);
}

// g_scene_proxie must exist here; update_distance_sensor checks it before calling.
SceneObject* Robot::ray_from_part(SceneObject& part, Vector3& origin, Vector3& direction) {
  SceneProxie& shared = *g_scene_proxie;
  origin = part.world_position();
  direction = vec3_normalize(matrix_row(part.world, 2));
  // Reset first, so a scene without objects reads as no hit instead of repeating another ray's
  // distance.
  shared.pick_distance = kNoHitDistance;
  if (!shared.objects) return nullptr;
  SceneObject* hit = nullptr;
  float distance = 0.0f;
  // The ray starts at the part's own position, so the robot's parts are taken out of picking or it
  // could hit itself. A return between the two calls would leave them unpickable.
  set_parts_pickable(false);
  shared.objects->ray_pick(direction, origin, hit, distance);
  set_parts_pickable(true);
  return hit;
}

void Robot::set_parts_pickable(bool flag) {
  for (int c = 0; c < component_count; ++c) {
    Component* component = components[c];
    if (!component) continue;
    for (int i = 0; i < component->part_count; ++i) {
      if (component->parts[i]) component->parts[i]->pickable = flag;
    }
  }
}

// The robot's own physics objects are its parts' bodies: only those are looked at, each once.
// Few of them touch anything, so the bodies counted so far are looked through instead of a
// mark for every physics object being cleared first.
int Robot::count_contacts() const {
  const PhysicsWorld* physics = g_physics;
  if (!physics) return 0;
  int counted[kPhysicsObjects];
  int count = 0;
  for (int c = 0; c < component_count; ++c) {
    const Component* component = components[c];
    if (!component) continue;
    for (int i = 0; i < component->part_count; ++i) {
      int body = component->part_body[i];
      if (body < 0 || body >= physics->object_count || !physics->contact_partners[body]) continue;
      const SceneObject* owner_object = physics->owners[body];
      if (!owner_object || owner_object->owner != this) continue;
      // Parts may share a body: with bodies 4, 4 and 7 touching, the second 4 is found and the
      // count is 2.
      if (std::find(counted, counted + count, body) != counted + count) continue;
      counted[count++] = body;
    }
  }
  return count;
}
