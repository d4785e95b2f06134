// Propellers and rockets push their bodies once per physics sub-step.

#include "robot/robot.h"

#include "physics/axis_map.h"
#include "physics/physics_world.h"
#include "scene/anim.h"
#include "scene/smoke.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLowestTipSpeed = 10.0f;

Vector3 unit_up(const SceneObject& part) { return vec3_normalize(matrix_row(part.world, 1)); }

}  // namespace

// A propeller turning the other way pushes the other way with the same strength: the inflow is
// measured against the tip speed's size, so mirrored propellers stay a matched pair in a climb.
float propeller_thrust(float radius, float axial_speed, float spin) {
  float tip = radius * spin;
  float thrust = tip * (1.0f - axial_speed / std::max(std::fabs(tip), kLowestTipSpeed));
  return std::isfinite(thrust) ? thrust : 0.0f;
}

void Robot::physics_substep(float h) {
  apply_actuators(h);
  apply_wing_forces(h);
}

// An animated part plays at the speed of its input: the input's value times the robot's rate in
// ticks a second, backwards for negative values. The part keeps the time it was posed at, so
// that it goes on from there in the next sub-step.
static void play_animated_part(SceneObject& part, float speed, float h) {
  if (part.type_code != OBJ_ANIM) return;
  Anim& anim = static_cast<Anim&>(part);
  float length = anim.anim_length;
  if (!(length > 0.0f) || !std::isfinite(speed)) return;
  float t = std::fmod(speed * h + anim.anim_time + length, length);
  if (t < 0.0f) t += length;
  anim.anim_time = t;
  anim.set_time(t);
}

void Robot::apply_actuators(float h) {
  for (int row = 0; row < actuator_count; ++row) {
    SceneObject* part = actuators.part[row];
    int input = actuators.input[row];
    float x = input >= 0 && input < input_count ? inputs.value[input] : 0.0f;
    if (part && actuators.kind[row] == ACTUATOR_ANIM) {
      play_animated_part(*part, x * anim_rate, h);
      continue;
    }
    dBodyID body = body_of(actuators.body[row]);
    if (!part || !body) continue;
    float r = actuators.scale[row];
    switch (actuators.kind[row]) {
      case ACTUATOR_PROP:
      case ACTUATOR_PROP_LEFT:
      case ACTUATOR_PROP_RIGHT: {
        Vector3 up = unit_up(*part);
        float u = vec3_dot(physics_to_scene(dBodyGetLinearVel(body)), up);
        float s = vec3_dot(physics_to_scene(dBodyGetAngularVel(body)), up);
        float thrust = propeller_thrust(r, u, s);
        ActuatorKind kind = actuators.kind[row];
        dBodyAddRelForce(body, 0, kind == ACTUATOR_PROP_RIGHT ? -thrust : thrust, 0);
        if (kind != ACTUATOR_PROP) dBodyAddRelTorque(body, 0, -0.1 * thrust * r, 0);
        break;
      }
      case ACTUATOR_ROCKET: {
        if (!std::isfinite(x)) x = 0.0f;
        float force = x * r;
        dBodyAddRelForce(body, 0, force, 0);
        Smoke* trail = part->child_count > 0 && part->children[0]->type_code == OBJ_SMOKE
                           ? static_cast<Smoke*>(part->children[0])
                           : nullptr;
        if (trail) {
          float max = input >= 0 && input < input_count ? inputs.max[input] : 0.0f;
          float share = max != 0.0f ? x / max : 0.0f;
          trail->start_age = (1.0f - share) * trail->count * trail->interval;
          trail->drift = -force * matrix_row(part->world, 1);
        }
        break;
      }
      case ACTUATOR_ANIM: break;  // played above: an animated part has no body
    }
  }
}
