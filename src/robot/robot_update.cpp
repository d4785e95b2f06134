// The robot's per-step update: it follows its first part, records its path and drives its
// sounds; while its program runs it measures its sensors, runs the program and applies the
// program's variables.

#include "robot/robot.h"

#include "program/program.h"
#include "scene/scene_proxie.h"

void Robot::update() {
  if (!enabled) return;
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
