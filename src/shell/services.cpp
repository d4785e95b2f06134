// The hub's services that need the shell: the robot list, the camera and leaving the
// simulation. The sounds and the listener are in interface_sounds.cpp.

#include "shell/shell_services.h"

#include "gui/gui_manager.h"

#include "audio/joystick.h"
#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "physics/physics_world.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/camera.h"
#include "scene/scene_proxie.h"
#include "shell/program_editor.h"
#include "shell/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Brings an angle back into -pi..pi with at most one turn, which is enough for the difference of
// two atan2 results. For example 3.0 - (-3.0) = 6.0 becomes about -0.28.
static float wrap_pi(float a) {
  if (a > kPi) return a - kTwoPi;
  if (a < -kPi) return a + kTwoPi;
  return a;
}

// Linear search over the robot list. Angles are relative to the robot's own forward axis (row 2 of
// its world matrix), in radians. On false the three outputs are left unwritten.
bool ShellServices::nearest_robot(const Robot* robot, float& distance, float& bearing,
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
    // Strictly less, so of two robots equally far away the one earlier in the list wins.
    if (dist < best) {
      best = dist;
      nearest = other;
      to = d;
    }
  }
  // Range limit: a robot at exactly 1024 units already counts as out of reach.
  if (!nearest || best >= 1024.0f) return false;
  distance = best;
  Vector3 f{w.m[2][0], w.m[2][1], w.m[2][2]};
  // Heading difference in the ground plane, positive toward +x for a robot facing +z: another at
  // offset (1, 0, 1) gives about 0.79.
  bearing = wrap_pi(std::atan2(to.x, to.z) - std::atan2(f.x, f.z));
  // Two robots at one place have no direction between them: level and straight ahead.
  float rise = best > 0.0f ? std::asin(std::clamp(to.y / best, -1.0f, 1.0f)) : 0.0f;
  if (best <= 0.0f) bearing = 0.0f;
  // The robot's own pitch is taken off: nose up 0.2 and the other robot 0.5 above the horizon give
  // an elevation of 0.3.
  float level = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z));
  elevation = best > 0.0f ? wrap_pi(rise - level) : 0.0f;
  return true;
}

void ShellServices::camera_look_at(const SceneObject* object) {
  if (!g_scene || !object) return;
  const Matrix& c = g_scene->camera.world;
  const Matrix& o = object->world;
  Vector3 d{o.m[3][0] - c.m[3][0], o.m[3][1] - c.m[3][1], o.m[3][2] - c.m[3][2]};
  // Only the view angles are set here; the camera's matrix is read, not turned. Yaw has the
  // opposite sign to the bearing above, so an object toward +x gives a negative yaw.
  g_scene->input.view_pitch = std::atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x));
  g_scene->input.view_yaw = -std::atan2(d.x, d.z);
}

void ShellServices::on_object_removed(const SceneObject* object) {
  if (!g_scene || !object) return;
  const Camera& camera = g_scene->camera;
  // The camera must not keep a pointer to an object that is going away, neither as its parent nor
  // as its target.
  if (camera.parent == object || camera.target == object) g_scene->set_camera_mode(CAMERA_FREE);
}

void ShellServices::move_world(float dx, float dy, float dz) {
  if (g_scene) g_scene->shift_origin(dx, dy, dz);
}

void ShellServices::leave_simulation() {
  // The user leaves all the same when the autosave cannot be written, told so on the status line.
  if (g_scene) g_scene->autosave(AutosaveMoment::leaving);
  if (g_sound) {
    g_sound->music().stop();
    g_sound->music().close();
  }
  if (g_speech) g_speech->stop();
  if (g_scene) {
    // This has to follow the autosave and precede the clearing: the save needs the world intact,
    // and stop_sounds reaches the objects' own sounds while they still exist.
    g_scene->stop_sounds();
    g_scene->clear(true);
  }
  if (g_painter) g_painter->pending_command = GUI_CMD_ENTER_START_SCREEN;
  if (g_d3d_app) g_d3d_app->start_screen = 1;
}

void ShellServices::open_program_editor() {
  if (g_program_editor) g_program_editor->open();
}

void ShellServices::set_screen_layout(int n) {
  if (g_gui) g_gui->apply_screen_layout(n);
}

SceneServices& shell_services() {
  static ShellServices services;
  return services;
}
