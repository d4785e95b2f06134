/*
 * Creates a robot with its view node and program, empties it for reuse or destruction, and appends
 * rows to its tables. The tables are parallel columns, so one row number addresses the same entry
 * in each column and the count tells how many rows are in use. Adding a row checks for room first,
 * then raises the count and fills the row; a full table changes nothing and yields kNoIndex.
 * Clearing empties the tables and components but keeps the program, while a full release also
 * deletes the program, so a new one must be made before the robot can be bound again.
 */
#include "robot/robot.h"

#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"

#include <cstdio>
#include <cstring>
#include <new>

// Null counts as an empty name. A text of exactly kRowNameChars characters does not fit, because
// the terminator needs the last place; it loses one character and the result is false.
bool copy_row_name(char (&row)[kRowNameChars], const char* text) {
  if (!text) text = "";
  size_t n = strnlen(text, kRowNameChars);
  bool fits = n < static_cast<size_t>(kRowNameChars);
  if (!fits) n = kRowNameChars - 1;
  std::memcpy(row, text, n);
  row[n] = '\0';
  return fits;
}

namespace {

// Logs a name that had to be cut to fit its row.
void copy_row_name_logged(char (&row)[kRowNameChars], const char* text, const char* table) {
  if (!copy_row_name(row, text))
    app_log("Robot: %s name cut to %d characters: %.60s", table, kRowNameChars - 1, text);
}

bool table_has_room(int count, const char* table, const char* name) {
  if (count < kRobotRows) return true;
  app_log("Robot: %s table full (%d rows), %s skipped", table, kRobotRows, name);
  return false;
}

}  // namespace

// Robots made so far in this run.
static uint32_t g_robots_made = 0;

Robot::Robot() : serial(++g_robots_made) {
  type_code = OBJ_ROBOT;
  mark_without_own_ray_hits();  // its parts are the objects group's children
  set_name("Robot");
  make_program();
  // When the group cannot be made, view stays null, so code that uses it has to test it first.
  if (create_group_object(this, &view, "view")) {
    view->in_bounds = false;
    view->owner = this;
    view->set_position(0.0f, 2.0f, -1.0f);
    view->own_min = {-0.1f, -0.1f, -0.1f};
    view->own_max = {0.1f, 0.1f, 0.1f};
  }
}

Robot::~Robot() {
  // A camera riding on the view node stops doing so.
  if (g_scene_proxie && view) g_scene_proxie->on_object_removed(view);
  Robot::release();
}

void Robot::make_program() {
  // On failure program stays null; bind_variables and set_by_variable then return without doing
  // anything.
  program = new (std::nothrow) Program();
  if (!program) {
    app_log("Robot: no memory for a program");
    return;
  }
  program->allocate_buffers();
  program->robot = this;
  program->host = &program_host;
}

void Robot::release() {
  clear_tables();
  delete program;
  program = nullptr;
}

void Robot::clear_tables() {
  for (int i = 0; i < component_count; ++i) {
    // Scattered parts hang below the scene's objects group and not below the robot, so the base
    // release further down would not reach them; each component gives up its own.
    if (components[i]) components[i]->release_parts();
    delete components[i];
    components[i] = nullptr;
  }
  component_count = 0;

  input_count = 0;
  clear_keeping_bindings(inputs);
  output_count = 0;
  clear_keeping_bindings(outputs);
  light_count = 0;
  clear_keeping_bindings(lights);

  release_sounds();
  sound_count = 0;
  component_sound_count = 0;
  clear_keeping_bindings(sounds);

  actuator_count = 0;
  actuators = {};
  wing_count = 0;
  wings = {};
  path_count = 0;
  path_next_time = 0;
  std::memset(path, 0, sizeof path);

  // The base release deletes the owned children (dummies, animated parts); the view stays.
  SceneObject* kept = view;
  // Taken out of the tree first so that the base release does not delete it with the other
  // children, then hung back for the next build.
  if (kept) kept->detach_from_parent();
  SceneObject::release();
  if (kept) add_child(kept);
}

int Robot::add_input(const char* row_name, int joint, InputKind kind, float min, float max) {
  if (!table_has_room(input_count, "input", row_name)) return kNoIndex;
  int row = input_count++;
  copy_row_name_logged(inputs.name[row], row_name, "input");
  inputs.joint[row] = joint;
  // The joint's bodies are not known here. They have to be filled in before add_engine_sound looks
  // at them to find a propeller or rocket.
  inputs.body1[row] = kNoIndex;
  inputs.body2[row] = kNoIndex;
  inputs.kind[row] = kind;
  inputs.min[row] = min;
  inputs.max[row] = max;
  inputs.value[row] = 0.0f;
  inputs.smoothed[row] = 0.0f;
  return row;
}

int Robot::add_output(const char* row_name, OutputKind kind, SceneObject* part, int body) {
  if (!table_has_room(output_count, "output", row_name)) return kNoIndex;
  int row = output_count++;
  copy_row_name_logged(outputs.name[row], row_name, "output");
  outputs.kind[row] = kind;
  outputs.part[row] = part;
  outputs.body[row] = body;
  outputs.magnet_object[row] = nullptr;
  outputs.magnet_joint[row] = kNoIndex;
  outputs.value[row] = 0.0f;
  return row;
}

int Robot::add_light(const char* row_name, const float position[3], float size, uint32_t color) {
  if (!table_has_room(light_count, "light", row_name)) return kNoIndex;
  int row = light_count++;
  copy_row_name_logged(lights.name[row], row_name, "light");
  for (int k = 0; k < 3; ++k) lights.position_size[row][k] = position[k];
  // The fourth column holds the size, so position and size stay together in one row.
  lights.position_size[row][3] = size;
  lights.color[row] = color;
  lights.value[row] = 0.0f;
  return row;
}

int Robot::add_actuator(ActuatorKind kind, int body, int input, float scale, SceneObject* part) {
  if (!table_has_room(actuator_count, "actuator", part ? part->name : "")) return kNoIndex;
  int row = actuator_count++;
  actuators.kind[row] = kind;
  actuators.body[row] = body;
  // An input outside the table is allowed: apply_actuators then drives the row with the value 0.
  actuators.input[row] = input;
  // The meaning depends on the kind: a propeller takes it as its radius, a rocket as force per
  // unit of input.
  actuators.scale[row] = scale;
  actuators.part[row] = part;
  return row;
}

int Robot::add_wing(int body, float area, SceneObject* part) {
  if (!table_has_room(wing_count, "wing", part ? part->name : "")) return kNoIndex;
  int row = wing_count++;
  wings.body[row] = body;
  wings.area[row] = area;
  wings.part[row] = part;
  return row;
}
