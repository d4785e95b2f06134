// Lasers: while its variable is not 0 a laser output casts a ray along its part's forward axis,
// sets its beam length, keeps a spark where the beam ends and damages what it hits. A robot
// explodes when its damage passes 3; any other object after 3 s under the same beam.

#include "robot/robot.h"

#include "program/program.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "scene/smoke.h"

#include <algorithm>

namespace {

constexpr float kRobotDamageLimit = 3.0f;
constexpr float kRobotDamageCap = 5.0f;
constexpr int kObjectBurnMs = 3000;
constexpr float kSparkSize = 0.25f;
constexpr float kExplosionSize = 10.0f;

// Whether child is still a child of group; the newest children are at the end.
bool is_child_of(const SceneObject* group, const SceneObject* child) {
  if (!group || !child) return false;
  for (int i = group->child_count - 1; i >= 0; --i)
    if (group->children[i] == child) return true;
  return false;
}

}  // namespace

void Robot::update_laser(int row) {
  if (row < 0 || row >= output_count || !program) return;
  float value = program->get_variable(outputs.variable[row]);
  outputs.value[row] = value;
  // The laser sound plays while the laser is on.
  int laser_sound = component_sound_count + 1;
  if (laser_sound < kRobotRows) sounds.value[laser_sound] = value;
  SceneObject* part = outputs.part[row];
  if (value == 0.0f || !part || !g_scene_proxie || !g_scene_proxie->objects) return;
  SceneProxie& shared = *g_scene_proxie;

  Vector3 origin, direction;
  SceneObject* hit = ray_from_part(*part, origin, direction);
  outputs.laser_distance[row] = shared.pick_distance;
  if (!hit) return;

  bool new_spark = true;
  if (hit != laser_target) {
    laser_target = hit;
    laser_start_time = shared.now_ms;
  } else {
    new_spark = !is_child_of(shared.objects, laser_spark);
  }
  Vector3 spark = origin + direction * outputs.laser_distance[row];
  if (new_spark) {
    laser_spark = shared.spawn_smoke(spark.x, spark.y, spark.z, shared.objects, kSparkSize);
    laser_spark_position[0] = spark.x;
    laser_spark_position[1] = spark.y;
    laser_spark_position[2] = spark.z;
  } else {
    laser_spark->set_position(spark.x, spark.y, spark.z);
  }

  SceneObject* owner_object = hit->owner;
  if (owner_object && owner_object->type_code == OBJ_ROBOT) {
    Robot* target = static_cast<Robot*>(owner_object);
    target->damage = std::min(target->damage + 2.0f * shared.frame_dt, kRobotDamageCap);
    if (target->damage > kRobotDamageLimit) explode(hit);
  } else if (shared.now_ms - laser_start_time > kObjectBurnMs) {
    explode(hit);
  }
}

void Robot::reset_laser() {
  laser_target = nullptr;
  laser_start_time = 0;
  if (g_scene_proxie && is_child_of(g_scene_proxie->objects, laser_spark))
    destroy_object(laser_spark);
  laser_spark = nullptr;
}

void Robot::explode(SceneObject* hit) {
  if (!hit || !g_scene_proxie) return;
  SceneProxie& shared = *g_scene_proxie;
  Vector3 p = hit->world_position();
  shared.spawn_explosion(p.x, p.y, p.z, shared.objects, kExplosionSize, kExplosionSize);
  // The shot sound plays once.
  int shot_sound = component_sound_count + 2;
  if (shot_sound < kRobotRows) sounds.value[shot_sound] = -1.0f;
  shared.announce_explosion(hit);
}
