// The trail of the robot's path: ten samples a second in absolute coordinates; past 824 points
// the oldest 200 go, so it never holds more than 825.

#include "robot/robot.h"

#include "scene/scene_proxie.h"

#include <cstring>

namespace {

constexpr int kPathKeep = 824;
constexpr int kPathDrop = 200;
constexpr int kPathIntervalMs = 100;

}  // namespace

void Robot::clear_path() {
  path_count = 0;
  path_next_time = 0;
  std::memset(path, 0, sizeof path);
}

void Robot::record_path() {
  if (!g_scene_proxie) return;
  const SceneProxie& shared = *g_scene_proxie;
  if (shared.now_ms <= path_next_time) return;
  if (path_count > kPathKeep) {
    std::memmove(path[0], path[kPathDrop], sizeof path[0] * (path_count - kPathDrop));
    path_count -= kPathDrop;
  }
  Vector3 p = world_position();
  path[path_count][0] = p.x + shared.origin_offset[0];
  path[path_count][1] = p.y + shared.origin_offset[1];
  path[path_count][2] = p.z + shared.origin_offset[2];
  ++path_count;
  path_next_time = shared.now_ms + kPathIntervalMs;
}
