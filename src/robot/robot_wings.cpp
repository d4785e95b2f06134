// Wings: lift and drag from the air flow in the wing's plane of symmetry, with a stall past
// 0.35 rad that blends the lift towards that of a flat plate.

#include "robot/robot.h"

#include "physics/axis_map.h"
#include "physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kAirDensity = 1.2f;
constexpr float kStallAngle = 0.35f;
constexpr float kLiftSlope = 5.0f;
constexpr float kInducedDrag = 0.05f;
constexpr float kBaseDrag = 0.05f;

}  // namespace

Vector3 wing_force(const Matrix& part_world, const Vector3& body_velocity, float area) {
  const Vector3 flow = -body_velocity;
  const float speed = vec3_length(flow);
  // Still air (or a broken velocity): no force, and no zero vector to normalise.
  if (!(speed > 0.0f) || !std::isfinite(speed)) return {0.0f, 0.0f, 0.0f};
  const Vector3 span = vec3_normalize(matrix_row(part_world, 0));
  const Vector3 up = vec3_normalize(matrix_row(part_world, 1));
  const Vector3 forward = vec3_normalize(matrix_row(part_world, 2));
  const float a = vec3_dot(up, flow), b = vec3_dot(forward, flow);
  const float s = std::sqrt(a * a + b * b);
  const float alpha = std::atan2(a, -b);
  const float q = 0.5f * kAirDensity * s * s;
  const float sin_a = std::sin(alpha), sin_2a = std::sin(2.0f * alpha);
  float lift = 0.5f * kLiftSlope * sin_2a;
  const float drag =
      (kInducedDrag * lift * lift + kBaseDrag) * (1.0f - std::fabs(sin_a)) + sin_a * sin_a;
  const float w = std::max(std::sin(kStallAngle), 0.1f);
  if (std::fabs(sin_a) > w) {
    float k = std::clamp((std::fabs(sin_a) - w) / w, 0.0f, 1.0f);
    lift = (1.0f - k) * lift + k * sin_2a;
  }
  const Vector3 unit_flow = flow * (1.0f / speed);
  const Vector3 lift_direction = vec3_cross(span, unit_flow);
  return q * area * (lift * lift_direction + drag * unit_flow);
}

void Robot::apply_wing_forces(float h) {
  (void)h;  // forces act over the whole sub-step
  PhysicsWorld* physics = g_physics;
  if (!physics) return;
  for (int row = 0; row < wing_count; ++row) {
    SceneObject* part = wings.part[row];
    int index = wings.body[row];
    if (!part || index < 0 || index >= physics->object_count || !physics->bodies[index]) continue;
    dBodyID body = physics->bodies[index];
    Vector3 f = wing_force(part->world, physics_to_scene(dBodyGetLinearVel(body)), wings.area[row]);
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) continue;
    dBodyAddForce(body, -f.x, f.z, f.y);
  }
}
