// Small services through which programs and robots reach the shell.

#include "shell/scene_proxie.h"

#include "audio/joystick.h"
#include "audio/speech.h"
#include "physics/physics_world.h"
#include "robot/robot.h"
#include "scene/camera.h"
#include "scene/sprinkle.h"
#include "shell/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

float SceneProxie::joystick_axis(int n) const {
  if (!g_joystick || n < 0 || n >= kJoystickAxes || !g_joystick->axis_active[n]) return 0.0f;
  return g_joystick->axis_value[n];
}

float SceneProxie::joystick_button(int n) const {
  if (!g_joystick || n < 0 || n >= 10) return 0.0f;
  return now_ms < g_joystick->action_until[6 + n] ? 1.0f : 0.0f;
}

static float wrap_pi(float a) {
  if (a > kPi) return a - kTwoPi;
  if (a < -kPi) return a + kTwoPi;
  return a;
}

bool SceneProxie::nearest_robot(const Robot* robot, float& distance, float& bearing,
                                float& elevation) const {
  if (!g_scene || !robot) return false;
  const Matrix& w = robot->world;
  Vector3 p{w.m[3][0], w.m[3][1], w.m[3][2]};
  const Robot* nearest = nullptr;
  float best = 1e6f;
  Vector3 to{};
  for (int i = 0; i < g_scene->robot_count; ++i) {
    const Robot* other = g_scene->robots[i];
    if (!other || other == robot || !other->enabled) continue;
    Vector3 d{other->world.m[3][0] - p.x, other->world.m[3][1] - p.y, other->world.m[3][2] - p.z};
    float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (dist < best) {
      best = dist;
      nearest = other;
      to = d;
    }
  }
  if (!nearest || best >= 1024.0f) return false;
  distance = best;
  Vector3 f{w.m[2][0], w.m[2][1], w.m[2][2]};
  bearing = wrap_pi(std::atan2(to.x, to.z) - std::atan2(f.x, f.z));
  // Two robots at one place have no direction between them: level and straight ahead.
  float rise = best > 0.0f ? std::asin(std::clamp(to.y / best, -1.0f, 1.0f)) : 0.0f;
  if (best <= 0.0f) bearing = 0.0f;
  float level = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z));
  elevation = best > 0.0f ? wrap_pi(rise - level) : 0.0f;
  return true;
}

void SceneProxie::camera_look_at(const SceneObject* object) {
  if (!g_scene || !object) return;
  const Matrix& c = g_scene->camera.world;
  const Matrix& o = object->world;
  Vector3 d{o.m[3][0] - c.m[3][0], o.m[3][1] - c.m[3][1], o.m[3][2] - c.m[3][2]};
  g_scene->view_pitch = std::atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x));
  g_scene->view_yaw = -std::atan2(d.x, d.z);
}

void SceneProxie::on_object_removed(const SceneObject* object) {
  if (!g_scene || !object) return;
  const Camera& camera = g_scene->camera;
  if (camera.parent == object || camera.target == object) g_scene->set_camera_mode(1);
}

// The name an explosion is announced by: folders and the last extension cut off.
static void explosion_name(const char* full, char* out, size_t size) {
  const char* base = full;
  for (const char* c = full; *c; ++c)
    if (*c == '\\' || *c == '/') base = c + 1;
  std::snprintf(out, size, "%s", base);
  if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

void SceneProxie::announce_explosion(SceneObject* object) {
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
  set_status("%s exploded", name);
  if (g_speech) g_speech->say(status_text);
}

void SceneProxie::spawn_explosion(float x, float y, float z, SceneObject* parent, float size,
                                  float point_scale) {
  Sprinkle* sparks = nullptr;
  if (!parent) parent = objects;
  if (!parent || create_sprinkle(parent, &sparks) != RESULT_OK || !sparks) return;
  sparks->set_position(x, y, z);
  sparks->count = 255;
  sparks->spread = size;
  sparks->point_scale = point_scale * 0.06f;
  // Without a device the burst still runs its course and removes itself.
  sparks->init("graphics\\smoke.dds");
  sparks->burst();
  current_object = sparks;
}
