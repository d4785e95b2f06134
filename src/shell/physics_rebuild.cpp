// Rebuilding the whole physics world from the scene: after robots are added or removed, after
// a situation is loaded and on the reset keys. Physics indices are valid only until the world
// is cleared, so every robot is built again.

#include "shell/physics_hooks.h"

#include "physics/physics_world.h"
#include "robot/robot.h"
#include "scene/model_cache.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

void rebuild_physics_world(bool restore) {
  // Robots let go of their models and load them again at once: they are not parsed again.
  ModelCachePin loaded_models;
  SceneProxie& shared = *g_scene_proxie;
  SceneObject* objects = shared.objects;
  if (objects) {
    for (int i = 0; i < objects->child_count; ++i) {
      SceneObject* child = objects->children[i];
      child->enabled = true;
      if (restore) child->restore_pose();
      else child->save_pose();
    }
  }
  // Only the reset paths start the log afresh: after a load or an added robot it holds what they
  // reported (a program's compile errors, say), which the user still has to see.
  if (restore) shared.clear_log();
  g_physics->clear();
  if (g_scene) {
    for (int i = 0; i < g_scene->robot_count; ++i) {
      Robot* robot = g_scene->robots[i];
      if (!robot) continue;
      robot->build();
      robot->recentre();
      robot->push_part_poses();
    }
  }
  if (!objects) return;
  for (int i = 0; i < objects->child_count; ++i) {
    SceneObject* child = objects->children[i];
    if (child->type_code == OBJ_MESH && !child->owner) g_physics->add_object(child);
  }
}
