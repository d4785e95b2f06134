// The robots of the world: at most twelve, kept in the order they were added, one of them
// possibly selected. Robots live below "objects"; the list holds references into the tree.

#include "physics/physics_world.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <algorithm>

// A ray that looks up or nearly level is taken as sloping down at least_slope, so what is placed
// lands ahead at a distance governed by the camera's height.
void view_ground_point(const Matrix& camera, float least_slope, float& x, float& z) {
  Vector3 f = matrix_row(camera, 2);
  Vector3 p = matrix_row(camera, 3);
  float t = p.y / std::max(-f.y, least_slope);
  x = p.x + t * f.x;
  z = p.z + t * f.z;
}

bool Scene::add_robot(const char* file_name, bool at_view) {
  if (!objects || robot_count >= kMaxRobots) return false;
  Robot* robot = nullptr;
  if (create_robot(objects, &robot) != RESULT_OK || !robot) return false;
  robots[robot_count++] = robot;
  robot->load(file_name);

  SceneProxie& shared = *g_scene_proxie;
  float x = 0.0f, z = 0.0f;
  if (at_view) view_ground_point(*shared.camera_world, 0.25f, x, z);
  const float* o = shared.origin_offset;
  robot->gather_parts();
  robot->reset_transform();
  robot->set_position(x - o[0], -robot->bounds_min.y - o[1], z - o[2]);
  robot->scatter_parts();
  return true;
}

bool Scene::remove_robot(int index) {
  if (robot_count < 1 || index < 0 || index >= robot_count) return false;
  Robot* robot = robots[index];
  if (robot == selected_robot) {
    set_camera_mode(CAMERA_FREE);
    selected_robot = nullptr;
  }
  destroy_object(robot);  // it leaves the editor's selection as it goes
  for (int i = index; i + 1 < robot_count; ++i) robots[i] = robots[i + 1];
  robots[--robot_count] = nullptr;
  if (g_physics) g_physics->rebuild(false);
  return true;
}

void Scene::select_robot(int index) {
  if (index < 0 || index >= robot_count) return;
  Robot* robot = robots[index];
  if (robot == selected_robot) return;
  set_camera_mode(CAMERA_FREE);
  selected_robot = robot;
  SceneProxie& shared = *g_scene_proxie;
  shared.editor_clear_selection();
  shared.editor_add_to_selection(robot);
  shared.set_status("%s Selected", robot->file_name);
  shared.play_sound(0, false);  // click
}

Robot* Scene::robot_of(const SceneObject* object) const {
  for (int i = 0; i < robot_count; ++i)
    if (robots[i] == object) return robots[i];
  return nullptr;
}
