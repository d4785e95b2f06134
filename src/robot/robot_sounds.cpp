// The robot's sound buffers: loading a row from sounds\<name>.wav, volumes, stopping.

#include "robot/robot.h"

#include "audio/sound_manager.h"
#include "render/d3d_app.h"

#include <cstdio>

namespace {

bool sound_device_ready() { return g_sound && g_sound->ready; }

}  // namespace

// False means no new buffer was loaded; for a valid row the name and range are kept even so, and
// save_component_file can still write them.
bool Robot::load_sound(int row, float range, const char* sound_name) {
  if (row < 0 || row >= kRobotRows) return false;
  // The name binds the row to its program variable, with or without a sound device.
  if (!copy_row_name(sounds.name[row], sound_name))
    app_log("Robot: sound name cut to %d characters: %.60s", kRowNameChars - 1, sound_name);
  sounds.range[row] = range;
  if (!sound_device_ready()) return false;
  // Gives back the row's earlier buffer before load_wave fills the same slot.
  g_sound->release_buffer(sounds.buffer[row]);
  char path[kRowNameChars + 16];
  std::snprintf(path, sizeof path, "sounds\\%s.wav", sounds.name[row]);
  if (!g_sound->load_wave(path, &sounds.buffer[row])) return false;  // logged by the loader
  sounds.buffer[row]->set_min_distance(range, true);
  set_row_volume(row);
  return true;
}

void Robot::set_row_volume(int row) {
  SoundBuffer* buffer = sounds.buffer[row];
  if (!buffer || !g_sound) return;
  int n = component_sound_count;
  // With four component sounds, beep is row 4, laser 5 and shot 6: laser and shot take the effects
  // volume, the other rows the engine volume.
  bool effect = row == n + 1 || row == n + 2;
  buffer->set_volume(effect ? g_sound->volume_sounds : g_sound->volume_engine);
}

void Robot::release_sounds() {
  // Goes over the full table instead of stopping at sound_count, so a buffer beyond the count is
  // freed too.
  for (int i = 0; i < kRobotRows; ++i) {
    if (!sounds.buffer[i]) continue;
    if (g_sound) g_sound->release_buffer(sounds.buffer[i]);
    else {
      delete sounds.buffer[i];
      // Cleared so that a second call does not delete it again.
      sounds.buffer[i] = nullptr;
    }
  }
}

void Robot::set_sound_volume() {
  SceneObject::set_sound_volume();
  for (int row = 0; row < sound_count && row < kRobotRows; ++row) set_row_volume(row);
}

void Robot::stop_sounds() {
  SceneObject::stop_sounds();
  for (int row = 0; row < sound_count && row < kRobotRows; ++row) {
    if (sounds.buffer[row]) sounds.buffer[row]->stop();
  }
}
