// The robot side of a program's host; every shell service is optional, so a robot without a
// shell (tests, previews) runs its program with a stopped clock and a silent log.

#include "robot/robot_program_host.h"

#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"

namespace {

constexpr int kBeepSound = 3;  // interface sound slot

}  // namespace

uint32_t RobotProgramHost::now_ms() {
  return g_scene_proxie ? static_cast<uint32_t>(g_scene_proxie->now_ms) : 0u;
}

float RobotProgramHost::sim_rate() { return g_scene_proxie ? g_scene_proxie->sim_rate : 1.0f; }

void RobotProgramHost::log_message(const char* text) {
  if (g_scene_proxie) g_scene_proxie->log_message(text);
}

void RobotProgramHost::set_status(const char* text) {
  if (g_scene_proxie) g_scene_proxie->set_status("%s", text);
}

void RobotProgramHost::play_error_beep() {
  if (g_scene_proxie) g_scene_proxie->play_sound(kBeepSound, false);
}

void RobotProgramHost::beep() { robot_->beep(); }

void RobotProgramHost::clear_path_trail() { robot_->clear_path(); }

float RobotProgramHost::get_property(int output_variable, int property_variable) {
  return robot_->get_property(output_variable, property_variable);
}

void RobotProgramHost::load_program(const char* file_name) {
  // The robot loads it at its next update, outside the line that asked for it.
  robot_->reload_program = 1;
  if (!robot_->set_program_name(file_name))
    app_log("Robot: program name cut to %d characters: %.60s", kRobotFileNameChars - 1, file_name);
}

int RobotProgramHost::nearest_robot(float* distance, float* bearing, float* elevation) {
  if (!g_scene_proxie) return 0;
  return g_scene_proxie->nearest_robot(robot_, *distance, *bearing, *elevation) ? 1 : 0;
}

float RobotProgramHost::joystick_axis(int axis) {
  return g_scene_proxie ? g_scene_proxie->joystick_axis(axis) : 0.0f;
}

float RobotProgramHost::joystick_button(int button) {
  return g_scene_proxie ? g_scene_proxie->joystick_button(button) : 0.0f;
}

bool RobotProgramHost::joystick_enabled() { return g_d3d_app && g_d3d_app->use_joystick != 0; }
