// The hub's services that the robots give: an exploded robot or object loses its bodies.

#include "robot/robot_services.h"

#include "audio/speech.h"
#include "physics/physics_world.h"
#include "robot/robot.h"

#include <cstdio>
#include <cstring>

// The name an explosion is announced by: folders and the last extension cut off.
static void explosion_name(const char* full, char* out, size_t size) {
  const char* base = full;
  for (const char* c = full; *c; ++c)
    if (*c == '\\' || *c == '/') base = c + 1;
  std::snprintf(out, size, "%s", base);
  if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

void RobotServices::announce_explosion(SceneObject* object) {
  if (!object) return;
  SceneObject* top = object;
  for (int depth = 0; top->owner && top->owner != top && depth < 64; ++depth) top = top->owner;
  char name[kStatusChars];
  if (top->type_code == OBJ_ROBOT) {
    Robot* robot = static_cast<Robot*>(top);
    robot->disable_bodies();
    explosion_name(robot->file_name, name, sizeof name);
  } else {
    if (g_physics) g_physics->disable_owner_bodies(top);
    explosion_name(top->name, name, sizeof name);
  }
  // Nothing to edit is left of it.
  g_scene_proxie->editor_forget(top);
  g_scene_proxie->set_status("%s exploded", name);
  if (g_speech) g_speech->say(g_scene_proxie->status_text);
}
