// Input values reaching their joints: clamped into the row's range, then held as both stops of
// an axis or given as a motor speed with the robot's force limit.

#include "robot/robot.h"

#include "physics/physics_world.h"
#include "program/program.h"
#include "scene/scene_proxie.h"

#include <cmath>

namespace {

float value_in_range(float v, float min, float max) {
  return ((v + 1.0f) * max - (v - 1.0f) * min) / 2.0f;
}

}  // namespace

void Robot::set_input(int row, float v) {
  if (row < 0 || row >= input_count) return;
  if (g_scene_proxie && g_scene_proxie->editor_mode != 0) return;
  // NaN from a program never reaches a motor or a stop.
  if (std::isnan(v)) v = 0.0f;
  // The limits are sorted first, so a range entered backwards works too: with min 45 and max -45,
  // an input of 60 is held to 45.
  float lo = std::fmin(inputs.min[row], inputs.max[row]);
  float hi = std::fmax(inputs.min[row], inputs.max[row]);
  float value = v < lo ? lo : (v > hi ? hi : v);
  // Stored before the joint is looked up, so a row without a usable joint still shows its value.
  inputs.value[row] = value;
  int joint = inputs.joint[row];
  PhysicsWorld* physics = g_physics;
  if (joint < 0 || !physics || joint >= physics->joint_count || !physics->joints[joint]) return;
  switch (inputs.kind[row]) {
    case INPUT_ANGLE1: physics->set_joint_stops(joint, value); break;
    case INPUT_ANGLE2: physics->set_joint_stops2(joint, value); break;
    case INPUT_SPEED1: physics->set_motor(joint, value, force_limit); break;
    case INPUT_SPEED2: physics->set_motor2(joint, value, force_limit); break;
  }
}

// Only inputs go through set_input and its clamping; sounds and lights take the variable as it is.
// Rows bound to no variable keep their last value.
void Robot::read_program_outputs() {
  if (!program) return;
  for (int row = 0; row < input_count; ++row) {
    if (inputs.variable[row] >= 0) set_input(row, program->get_variable(inputs.variable[row]));
  }
  for (int row = 0; row < component_sound_count; ++row) {
    if (sounds.variable[row] >= 0) sounds.value[row] = program->get_variable(sounds.variable[row]);
  }
  for (int row = 0; row < light_count; ++row) {
    if (lights.variable[row] >= 0) lights.value[row] = program->get_variable(lights.variable[row]);
  }
}

void Robot::set_input_normalised(int row, float v) {
  if (!program || row < 0 || row >= input_count) return;
  int variable = inputs.variable[row];
  program->set_variable(variable, value_in_range(v, inputs.min[row], inputs.max[row]));
  if (variable < 0) {
    set_input(row, value_in_range(v, inputs.min[row], inputs.max[row]));
    return;
  }
  // Rows sharing a variable move together, each with v mapped into its own range. At v = 1, rows
  // with maxima 10 and 90 are set to 10 and 90.
  for (int other = 0; other < input_count; ++other) {
    if (inputs.variable[other] == variable)
      set_input(other, value_in_range(v, inputs.min[other], inputs.max[other]));
  }
}
