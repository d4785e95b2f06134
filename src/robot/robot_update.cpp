// The robot's per-step update: it follows its first part, records its path and drives its
// sounds; while its program runs it measures its sensors, runs the program and applies the
// program's variables.

#include "robot/robot.h"

#include "program/program.h"
#include "robot/component.h"
#include "scene/scene_proxie.h"

namespace {

// The first rows of a column; the bundled robots have fewer rows than fill one cache line.
template <class T>
void prefetch_column(const T* column) {
  __builtin_prefetch(column);
}

// Rows whose parts are asked for ahead; the later ones are reached in time.
constexpr int kPrefetchedParts = 8;

}  // namespace

// The step reads a few rows of many columns, each column in its own cache lines, and the parts
// and program they lead to, just after the physics step has pushed them all out of the caches:
// asking for all of them at once lets the misses overlap instead of coming one after another.
void Robot::prefetch_step_rows() const {
  prefetch_column(outputs.kind);
  prefetch_column(outputs.part);
  prefetch_column(outputs.variable);
  prefetch_column(outputs.value);
  prefetch_column(outputs.body);
  prefetch_column(outputs.world_velocity);
  prefetch_column(outputs.world_spin);
  prefetch_column(outputs.local_velocity);
  prefetch_column(outputs.local_spin);
  prefetch_column(inputs.joint);
  prefetch_column(inputs.kind);
  prefetch_column(inputs.min);
  prefetch_column(inputs.max);
  prefetch_column(inputs.value);
  prefetch_column(inputs.smoothed);
  prefetch_column(inputs.variable);
  prefetch_column(sounds.variable);
  prefetch_column(sounds.value);
  prefetch_column(sounds.buffer);
  prefetch_column(lights.variable);
  prefetch_column(lights.value);
  if (component_count > 0 && components[0]) {
    __builtin_prefetch(&components[0]->part_count);
    __builtin_prefetch(&components[0]->parts[0]);
  }
  if (program) program->prefetch_run_state();
  int rows = output_count < kPrefetchedParts ? output_count : kPrefetchedParts;
  for (int row = 0; row < rows; ++row) {
    const SceneObject* part = outputs.part[row];
    if (part) __builtin_prefetch(&part->world.m[2][0]);
  }
}

void Robot::update() {
  if (!enabled) return;
  prefetch_step_rows();
  bool edit_mode = g_scene_proxie && g_scene_proxie->editor_mode != 0;
  if (edit_mode) {
    running = 0;
  } else {
    follow_root_body();
    SceneObject::update();
    record_path();
    update_sounds();
  }
  if (running && program) {
    update_sensors();
    run_program_step();
    read_program_outputs();
    // A "load" statement asked for another program: it runs from the next step on.
    if (reload_program) {
      load_program(program_name);
      reload_program = 0;
      running = 1;
    }
    if (single_step) {
      single_step = 0;
      running = 0;
    }
    values_changed = 1;
  } else if (program) {
    // Outputs, damage decay and lasers keep working while the program is stopped.
    update_sensors();
  }
}

void Robot::run_program_step() {
  bool debug = g_scene_proxie && g_scene_proxie->debug_run;
  if (debug) running = program->step(true);
  else if (single_step) running = program->step(false);
  else running = program->run_update();
}
