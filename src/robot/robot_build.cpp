// Building a robot from a robot file (components with offsets, tied to the first by fixed
// joints) or from a single component: tables, default outputs, effect and engine sounds,
// propeller and rocket actuators, mass and the first placement.

#include "robot/robot.h"

#include "physics/physics_world.h"
#include "platform/text_file_lines.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/component_file.h"
#include "scene/scene_proxie.h"
#include "scene/smoke.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRobotLineChars = 120;  // 119 characters and the terminator
// Used for each row add_sound_row makes, engine sounds included.
constexpr float kEffectSoundRange = 5.0f;

bool has_output(const Robot& robot, const char* row_name) {
  for (int row = 0; row < robot.output_count; ++row) {
    if (std::strcmp(robot.outputs.name[row], row_name) == 0) return true;
  }
  return false;
}

// Null for a negative or outdated index and when there is no physics world, so callers can pass a
// row's body unchecked.
SceneObject* owner_of(int body) {
  PhysicsWorld* physics = g_physics;
  if (!physics || body < 0 || body >= physics->object_count) return nullptr;
  return physics->owners[body];
}

// Matches anywhere in the name and by case: "prop" is found in "propeller_left" but not in "Prop".
// A null part matches nothing.
bool named_with(const SceneObject* part, const char* word) {
  return part && std::strstr(part->name, word);
}

// Removes the scale from the three axis rows and leaves the position row alone; an up axis of (0,
// 2, 0) becomes (0, 1, 0).
Matrix normalised_axes(const Matrix& m) {
  Matrix out = m;
  for (int r = 0; r < 3; ++r) matrix_set_row(out, r, vec3_normalize(matrix_row(m, r)));
  return out;
}

}  // namespace

// The order matters: the old content goes first, the program is made anew, and mass is summed once
// the bodies exist. Binding comes last because it looks up the names of rows that build has added.
void Robot::load(const char* robot_name) {
  release();
  if (!copy_file_name(robot_name))
    app_log("Robot: file name cut to %d characters: %.60s", kRobotFileNameChars - 1, robot_name);
  make_program();
  std::memset(component_joint, 0, sizeof component_joint);
  build();
  compute_mass();
  listing_changed = axes_changed = values_changed = 1;
  running = 0;
  // The build leaves parts in the file's frame. Gathering sets the robot's frame from the first
  // part and makes the parts relative to it; scattering multiplies that frame back in, so it must
  // not run without the gathering.
  gather_parts();
  scatter_parts();
  bind_variables();
}

bool Robot::copy_file_name(const char* text) {
  if (!text) text = "";
  // Reloading from its own name: the copy would overlap itself.
  if (text == file_name) return true;
  int n = std::snprintf(file_name, sizeof file_name, "%s", text);
  // snprintf returns the length the whole name needs: 119 characters fit in the 120 bytes, while
  // 120 are cut and give false.
  return n >= 0 && n < static_cast<int>(sizeof file_name);
}

void Robot::build() {
  // Makes build usable on a robot that already has content, without piling new rows onto the old
  // ones.
  clear_tables();
  if (view) {
    view->set_position(0.0f, 2.0f, -1.0f);
    view->own_min = view->bounds_min = {-0.1f, -0.1f, -0.1f};
    view->own_max = view->bounds_max = {0.1f, 0.1f, 0.1f};
  }
  // Every robot starts at a density of 1, so that its masses never depend on the robot loaded
  // before it.
  if (g_physics) {
    g_physics->mass_is_total = 0;
    g_physics->mass_parameter = 1.0f;
  }
  // The name alone decides: "arm.cfg" is read as a robot file, "arm" is loaded as one component
  // without an offset.
  if (std::strstr(file_name, ".cfg")) read_robot_file();
  else add_component(file_name, 0.0f, 0.0f, 0.0f);

  if (component_count > 0) {
    const Component& first = *components[0];
    SceneObject* part = first.part_count > 0 ? first.parts[0] : nullptr;
    int body = first.part_count > 0 ? first.part_body[0] : kNoIndex;
    // A row the components brought under one of these names is kept, and the default is not added
    // beside it. The defaults report on the first component's first part, or on none if it has no
    // parts.
    if (!has_output(*this, "collision")) add_output("collision", OUTPUT_COLLISION, part, body);
    if (!has_output(*this, "damage")) add_output("damage", OUTPUT_DAMAGE, part, body);
    if (!has_output(*this, "robot")) add_output("robot", OUTPUT_POSITION, part, body);
  }

  // Fixed before the effect rows are added, because bind_variables and set_by_variable stop at
  // this count. With 2 component sounds, rows 2, 3 and 4 are beep, laser and shot, and input i has
  // its engine sound in row 5 + i as long as the table has room.
  component_sound_count = sound_count;
  for (const char* effect : {"beep", "laser", "shot"}) add_sound_row(effect);
  for (int i = 0; i < input_count; ++i) add_engine_sound(i);
  // The components' rows were loaded before the effect rows were known.
  set_sound_volume();
  for (int i = 0; i < input_count; ++i) set_input(i, 0.0f);
}

void Robot::add_sound_row(const char* sound_name) {
  if (sound_count >= kRobotRows) {
    app_log("Robot: sound table full, %s skipped", sound_name);
    return;
  }
  // The result is not used: a sound that fails to load still takes its row, so the rows after it
  // keep their expected places.
  load_sound(sound_count, kEffectSoundRange, sound_name);
  ++sound_count;
}

// Looks at the two bodies the input's joint connects. A propeller is preferred to a rocket, and
// the first body to the second. Every branch adds one sound row, which keeps the engine sounds in
// input order.
void Robot::add_engine_sound(int input) {
  SceneObject* p1 = owner_of(inputs.body1[input]);
  SceneObject* p2 = owner_of(inputs.body2[input]);
  if (named_with(p1, "prop") || named_with(p2, "prop")) {
    bool first = named_with(p1, "prop");
    SceneObject* p = first ? p1 : p2;
    ActuatorKind kind = ACTUATOR_PROP;
    if (named_with(p, "left")) kind = ACTUATOR_PROP_LEFT;
    // Tested after "left", so a name containing both words counts as right.
    if (named_with(p, "right")) kind = ACTUATOR_PROP_RIGHT;
    add_actuator(kind, first ? inputs.body1[input] : inputs.body2[input], input, p->radius, p);
    add_sound_row("prop");
  } else if (named_with(p1, "rocket") || named_with(p2, "rocket")) {
    bool first = named_with(p1, "rocket");
    SceneObject* p = first ? p1 : p2;
    // The radius serves as the force factor: an input of 20 on a rocket of radius 0.5 pushes with
    // 10.
    add_actuator(ACTUATOR_ROCKET, first ? inputs.body1[input] : inputs.body2[input], input,
                 p->radius, p);
    add_rocket_trail(*p, !first);
    add_sound_row("rocket");
  } else {
    add_sound_row(input_kind_word(inputs.kind[input]));
  }
}

void Robot::add_rocket_trail(SceneObject& rocket, bool aged) {
  if (!g_scene_proxie) return;
  // The trail hangs below the part and moves with it; it never dies out.
  float h = rocket.radius * 0.5f;
  // The trail starts half a radius below the part's lowest point: with radius 2 and a bottom at
  // -1.5 it sits at -2.5.
  Smoke* trail = g_scene_proxie->spawn_smoke(0.0f, rocket.bounds_min.y - h, 0.0f, &rocket, h);
  if (!trail) return;
  // apply_actuators works with this count when it sets the starting age: half throttle gives 0.5 *
  // 128 = 64 intervals, full throttle 0.
  trail->count = 128;
  trail->alpha = 255;
  trail->fade_rate = 0.0f;
  if (aged) trail->start_age = 10.0f;
}

void Robot::read_robot_file() {
  char path[kRobotFileNameChars + 16];
  int n = std::snprintf(path, sizeof path, "robots\\%s", file_name);
  TextFileLines lines;
  if (n <= 0 || n >= static_cast<int>(sizeof path) || !lines.open(path)) {
    app_log("Robot: cannot open %.120s", path);
    return;
  }
  char line[kRobotLineChars];
  bool overlong = false;
  while (lines.next(line, sizeof line, overlong)) {
    // What follows the "@" line is free text, so even a "[comp]" line there is not read as a
    // component.
    if (std::strchr(line, '@')) break;
    if (overlong) {
      app_log("Robot %.60s line %d: too long, skipped", file_name, lines.line_number());
      continue;
    }
    if (!line[0] || std::strstr(line, "//") || !std::strstr(line, "[comp]")) continue;
    char key[kRobotLineChars] = {}, component[kRobotLineChars] = {};
    float d[3] = {};
    int read = std::sscanf(line, "%119s %119s %f %f %f", key, component, &d[0], &d[1], &d[2]);
    if (read < 2) continue;
    // Fewer than 5 fields means that offsets are missing. "[comp] arm 1 2" reads 4 fields, is
    // logged and keeps (1, 2, 0).
    if (read < 5 || !file_numbers_in_range(d, 3)) {
      app_log("Robot %.60s line %d: offset incomplete or out of range, those numbers are 0",
              file_name, lines.line_number());
      // Each number is checked by itself, so one bad value becomes 0 and its neighbours stay.
      for (float& v : d) v = file_numbers_in_range(&v, 1) ? v : 0.0f;
    }
    // Tested here as well as in add_component, which would drop the component without a message.
    // Reading continues, so each surplus component is logged.
    if (component_count >= kMaxComponents) {
      app_log("Robot %.60s: more than %d components, %.60s skipped", file_name, kMaxComponents,
              component);
      continue;
    }
    add_component(component, d[0], d[1], d[2]);
  }
}

int Robot::add_component(const char* component_name, float dx, float dy, float dz) {
  if (component_count >= kMaxComponents) return component_count;
  Component* component = new (std::nothrow) Component();
  if (!component) return component_count;
  int row = component_count;
  // The slot is filled before loading, but the count is raised only afterwards; while the
  // component loads, component_count is still its own row number.
  components[row] = component;
  component->load(this, component_name, dx, dy, dz);
  component_count = row + 1;
  const Component& first = *components[0];
  PhysicsWorld* physics = g_physics;
  // Components are tied to the first one and not to each other in a chain. The first has nothing
  // to be tied to, and a component without parts has no body for a joint.
  if (row == 0 || first.part_count == 0 || component->part_count == 0 || !physics)
    return component_count;
  int a = first.part_body[0], b = component->part_body[0];
  // Bodies that are already joined get no second joint on top of the existing one.
  if (a < 0 || b < 0 || physics->are_connected(a, b)) return component_count;
  component_joint[row] = physics->create_joint(a, b, 0.0f, 0.0f, 0.0f, "fixed", "x");
  return component_count;
}

// Sums the bodies of all component parts, skipping indices without a body; without a physics world
// the total is 0. The force limit is the robot's weight but at least 50: a mass of 10 gives 98.1,
// a mass of 2 gives 50.
void Robot::compute_mass() {
  total_mass = 0.0f;
  PhysicsWorld* physics = g_physics;
  for (int c = 0; c < component_count && physics; ++c) {
    const Component& component = *components[c];
    for (int i = 0; i < component.part_count; ++i) {
      int body = component.part_body[i];
      if (body < 0 || body >= physics->object_count || !physics->bodies[body]) continue;
      dMass m;
      dBodyGetMass(physics->bodies[body], &m);
      total_mass += static_cast<float>(m.mass);
    }
  }
  force_limit = std::max(50.0f, 9.81f * total_mass);
}

void Robot::follow_root_body() {
  if (component_count == 0 || !components[0] || components[0]->part_count == 0) return;
  SceneObject* root = components[0]->parts[0];
  // Only turn and position are taken over; a scaled first part would otherwise scale the whole
  // robot.
  local = normalised_axes(root->local);
  update_world_matrix();
}

// Freshly built parts sit in the robot file's frame; the robot's own frame is its first part's
// (follow_root_body). Re-expressing the parts in the first part's frame, its turn and its offset,
// keeps the robot where it stands, however it is turned, rebuild after rebuild.
void Robot::recentre() {
  if (component_count == 0 || !components[0] || components[0]->part_count == 0) return;
  Matrix to_first;
  // Computed once before the loop, since the loop changes the first part's own matrix too. If the
  // matrix has no inverse, the parts stay as they are.
  if (!matrix_inverse(to_first, nullptr, normalised_axes(components[0]->parts[0]->local))) return;
  for (int c = 0; c < component_count; ++c) {
    Component& component = *components[c];
    for (int i = 0; i < component.part_count; ++i) {
      component.parts[i]->local = component.parts[i]->local * to_first;
    }
  }
}

// Does the reverse of scatter_parts. With the first part at x = 3 and another at x = 5, both
// unturned, the robot moves to 3 and the parts get 0 and 2; scattering later gives 3 and 5 again.
void Robot::gather_parts() {
  if (component_count == 0) return;
  follow_root_body();
  Matrix inverse;
  if (!matrix_inverse(inverse, nullptr, world)) inverse = matrix_identity();
  // The inverse belongs to the world matrix follow_root_body has just updated, so it is stored and
  // marked as current.
  inverse_world = inverse;
  inverse_stale = false;
  for (int c = 0; c < component_count; ++c) {
    Component& component = *components[c];
    for (int i = 0; i < component.part_count; ++i) {
      SceneObject* part = component.parts[i];
      part->local = part->local * inverse;
      add_child(part);
    }
  }
  // Bounds and radius are taken after the loop, when all parts are children again.
  compute_bounds();
  compute_radius();
}

void Robot::scatter_parts() {
  SceneObject* objects = g_scene_proxie ? g_scene_proxie->objects : nullptr;
  for (int c = 0; c < component_count; ++c) {
    Component& component = *components[c];
    for (int i = 0; i < component.part_count; ++i) {
      SceneObject* part = component.parts[i];
      if (objects) objects->add_child(part);
      else part->detach_from_parent();
    }
  }
  // Up to here the parts' matrices are still relative to the robot; this call brings them into the
  // scene.
  push_part_poses();
  save_pose();
}

// Expects the parts in the robot's frame and replaces their matrices with scene poses. A second
// call without gather_parts or a rebuild in between would apply the robot's frame twice.
void Robot::push_part_poses() {
  PhysicsWorld* physics = g_physics;
  for (int c = 0; c < component_count; ++c) {
    Component& component = *components[c];
    for (int i = 0; i < component.part_count; ++i) {
      SceneObject* part = component.parts[i];
      part->local = part->local * local;
      part->update_world_matrix();
      int body = component.part_body[i];
      // A part without a valid body still gets its scene pose; only the push into physics is left
      // out.
      if (physics && body >= 0 && body < physics->object_count) physics->push_pose(body);
    }
  }
}
