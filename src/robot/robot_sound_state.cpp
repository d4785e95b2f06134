// Playing the robot's sound rows by their values every update: above 0.01 a row loops at the
// value's pitch, below -0.01 it plays once and its value goes back to 0, in between a looping
// row stops and a row playing once finishes. Engine sounds follow the inputs' motion.

#include "robot/robot.h"

#include "audio/sound_manager.h"
#include "program/program.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSoundThreshold = 0.01f;
constexpr float kBaseFrequency = 22050.0f;
constexpr float kEngineSoundCap = 2.0f;

}  // namespace

int sound_frequency_of(float value) {
  // A huge value from a program would overflow the integer and reach the device unchecked.
  float hz = std::clamp(value * kBaseFrequency, static_cast<float>(SOUND_FREQUENCY_MIN),
                        static_cast<float>(SOUND_FREQUENCY_MAX));
  return static_cast<int>(hz);
}

float Robot::engine_sound_value(int input) const {
  float value = inputs.value[input], smoothed = inputs.smoothed[input];
  bool speed = inputs.kind[input] == INPUT_SPEED1 || inputs.kind[input] == INPUT_SPEED2;
  float heard = speed ? std::fabs(smoothed) * 0.1f : std::fabs(value - smoothed) * 5.0f;
  return std::isfinite(heard) ? std::min(heard, kEngineSoundCap) : 0.0f;
}

void Robot::beep() {
  int row = component_sound_count;
  if (row < sound_count && row < kRobotRows) sounds.value[row] = -1.0f;
}

void Robot::update_sounds() {
  if (!g_sound || !g_sound->sound_on || !program || sound_count == 0) return;
  const int n = component_sound_count;
  for (int i = 0; i < input_count; ++i) {
    int row = n + 3 + i;
    if (row < sound_count && row < kRobotRows) sounds.value[row] = engine_sound_value(i);
    inputs.smoothed[i] += (inputs.value[i] - inputs.smoothed[i]) * 0.1f;
    if (!std::isfinite(inputs.smoothed[i])) inputs.smoothed[i] = 0.0f;
  }
  // Where the listener hears the robot, found at the first row with a buffer: without a sound
  // device no row has one.
  bool placed = false;
  Vector3 position, velocity;
  for (int row = 0; row < sound_count && row < kRobotRows; ++row) {
    SoundBuffer* buffer = sounds.buffer[row];
    if (!buffer) continue;
    if (!placed) {
      position = world_position();
      velocity = {};
      if (g_scene_proxie) g_scene_proxie->listener_space(*this, position, velocity);
      placed = true;
    }
    float value = sounds.value[row];
    if (value > kSoundThreshold) {
      buffer->set_frequency(sound_frequency_of(value));
      buffer->play(true);
    } else if (value < -kSoundThreshold) {
      buffer->stop();
      buffer->set_current_position(0);
      buffer->play(false);
      sounds.value[row] = 0.0f;
      int variable = sounds.variable[row];
      if (row < n && variable >= 0 && variable < kMaxVariables)
        program->set_variable(variable, 0.0f);
    } else if (buffer->playing() && buffer->looping()) {
      buffer->stop();
    }
    buffer->set_position(position.x, position.y, position.z, true);
    buffer->set_velocity(velocity.x, velocity.y, velocity.z, true);
  }
}
