// Magnets: an output that grabs the nearest foreign object within reach with a ball joint and
// lets it go again. A row holds a joint while magnet_joint is 0 or more; kNoIndex is none.

#include "robot/robot.h"

#include "physics/physics_world.h"
#include "scene/scene_proxie.h"

#include <algorithm>

namespace {

constexpr int kMagnetSound = 3;  // interface sound slot

void play_magnet_sound() {
  if (g_scene_proxie) g_scene_proxie->play_sound(kMagnetSound, false);
}

}  // namespace

// Only the joint this row made: the physics world may have been cleared and its index reused.
bool Robot::magnet_holds_joint(int row) const {
  const PhysicsWorld* physics = g_physics;
  int joint = outputs.magnet_joint[row];
  if (!physics || joint < 0 || joint >= physics->joint_count || !physics->joints[joint])
    return false;
  int a = kNoIndex, b = kNoIndex;
  physics->get_joint_bodies(joint, a, b);
  return a >= 0 && b >= 0 && physics->owners[a] == outputs.part[row] &&
         physics->owners[b] == outputs.magnet_object[row];
}

void Robot::magnet_release(int row) {
  if (row < 0 || row >= output_count) return;
  if (outputs.magnet_joint[row] >= 0) {
    if (magnet_holds_joint(row)) {
      g_physics->destroy_joint(outputs.magnet_joint[row]);
      play_magnet_sound();
    }
    outputs.magnet_joint[row] = kNoIndex;
    outputs.magnet_object[row] = nullptr;
  }
  outputs.value[row] = 0.0f;
}

void Robot::magnet_attach(int row) {
  if (row < 0 || row >= output_count || outputs.kind[row] != OUTPUT_MAGNET) return;
  magnet_release(row);
  PhysicsWorld* physics = g_physics;
  SceneObject* part = outputs.part[row];
  if (!physics || !part) return;
  Vector3 p = part->world_position();
  float height = p.y + (g_scene_proxie ? g_scene_proxie->origin_offset[1] : 0.0f);
  float reach = 2.0f * std::max(height, 1.0f);

  int magnet = kNoIndex, caught = kNoIndex;
  float best = reach;
  for (int i = 0; i < physics->object_count; ++i) {
    SceneObject* object = physics->owners[i];
    if (!object) continue;
    if (object == part) {
      magnet = i;
      continue;
    }
    // Fixed objects have no body to hold on to.
    if (object->owner == this || !physics->bodies[i]) continue;
    float d = vec3_length(object->world_position() - p) - object->radius;
    if (d < best) {
      best = d;
      caught = i;
    }
  }
  if (magnet < 0 || caught < 0) return;
  int joint = physics->create_joint(magnet, caught, p.x, p.y, p.z, "ball", "x12");
  if (joint < 0) return;  // could not be joined: the magnet stays off
  outputs.magnet_joint[row] = joint;
  outputs.magnet_object[row] = physics->owners[caught];
  play_magnet_sound();
  outputs.value[row] = 1.0f;
}
