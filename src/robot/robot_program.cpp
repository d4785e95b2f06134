// Loading a robot's program from programs\<name> and putting every axis back to 0.

#include "robot/robot.h"

#include "platform/paths.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "scene/scene_proxie.h"

#include <cstdio>
#include <string>

namespace {

// Reads at most kSourceBytes - 1 bytes of programs\<name> into the program; a missing file or a
// name outside the programs folder leaves the source empty.
void read_program_file(Program& program, const char* name) {
  std::string data_name = std::string("programs\\") + name;
  std::filesystem::path path;
  // Checked before any path is built on disk, and a refused name leaves the source as clear() left
  // it.
  if (!name[0] || !is_safe_data_name(name)) {
    app_log("Robot: program name refused: %.100s", name);
    return;
  }
  if (!resolve_data_path(data_name, path)) return;  // logged
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    app_log("Robot: no program %.100s", data_name.c_str());
    return;
  }
  // One byte is held back for the terminating zero written below.
  size_t n = std::fread(program.source, 1, kSourceBytes - 1, file);
  // A full buffer may be an exact fit or a cut file; trying to read one more byte tells them
  // apart.
  bool longer = n == kSourceBytes - 1 && std::fgetc(file) != EOF;
  std::fclose(file);
  if (longer) app_log("Robot: program cut to %d bytes: %.100s", kSourceBytes - 1, name);
  program.source[n] = 0;
  program.read_pos = 0;
}

}  // namespace

// Null counts as an empty name. False means that the name was cut to fit, and the cut name is
// kept.
bool Robot::set_program_name(const char* name) {
  if (!name) name = "";
  // Reloading under its own name: the copy would overlap itself.
  if (name == program_name) return true;
  // snprintf returns the length it wanted, not what it wrote, so a result as large as the array or
  // larger shows the cut.
  int n = std::snprintf(program_name, sizeof program_name, "%s", name);
  return n >= 0 && n < static_cast<int>(sizeof program_name);
}

void Robot::load_program(const char* name) {
  if (!program) return;
  if (!set_program_name(name))
    app_log("Robot: program name cut to %d characters: %.60s", kRobotFileNameChars - 1,
            name ? name : "");
  program->clear();
  // Reads the stored name, so the file opened always matches program_name, even when that was cut.
  if (program->source) read_program_file(*program, program_name);
  start_loaded_program();
}

// program_name is left alone, so it need not name the text now loaded.
void Robot::load_program_text(const char* text, int length) {
  if (!program) return;
  program->clear();
  program->set_source(text, length);
  start_loaded_program();
}

// Both loaders end here, once the source is in place, since compile() works from it. The change
// flags are raised for whoever shows the listing and values, and the program is left stopped.
void Robot::start_loaded_program() {
  bind_variables();
  program->compile();
  program->reset();
  listing_changed = axes_changed = values_changed = 1;
  running = 0;
}

// Each row is cleared together with its variable; otherwise the next read_program_outputs would
// bring the old value back.
void Robot::reset_axes() {
  if (!program) return;
  for (int row = 0; row < output_count; ++row) {
    // Also lets go of anything the magnet holds, which clearing the value alone would not do.
    magnet_release(row);
    outputs.value[row] = 0.0f;
    program->set_variable(outputs.variable[row], 0.0f);
  }
  for (int row = 0; row < input_count; ++row) {
    // Zero is still clamped: an axis with a range of 10 to 20 goes to 10.
    set_input(row, 0.0f);
    program->set_variable(inputs.variable[row], 0.0f);
  }
  for (int row = 0; row < component_sound_count && row < kRobotRows; ++row) {
    sounds.value[row] = 0.0f;
    program->set_variable(sounds.variable[row], 0.0f);
  }
  for (int row = 0; row < light_count; ++row) {
    lights.value[row] = 0.0f;
    program->set_variable(lights.variable[row], 0.0f);
  }
  stop_sounds();
  // Forgets the target and its burn time and removes the spark if it is still in the scene.
  reset_laser();
  values_changed = 1;
  if (g_scene_proxie) g_scene_proxie->set_status("Axes Reset");
}
