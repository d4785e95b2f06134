// The physics world's calls back up into the shell: robots act in every sub-step, and impacts
// play the interface's bump and bang sounds.

#include "shell/physics_hooks.h"

#include "physics/physics_world.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

void robots_physics_substep(float h) {
  if (!g_scene) return;
  for (int i = 0; i < g_scene->robot_count && i < kMaxRobots; ++i) {
    if (g_scene->robots[i]) g_scene->robots[i]->physics_substep(h);
  }
}

void play_impact_sound(int sound) {
  if (g_scene_proxie) g_scene_proxie->play_sound(sound, false);
}
