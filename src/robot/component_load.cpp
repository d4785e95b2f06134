// Component::load: components\<name>.cfg into a component and its robot's tables. Every
// physics object and joint is recorded by the index its creation returned (kNoIndex for none); a
// bad line is logged and skipped, and what the file does hold is still loaded.

#include "robot/component.h"

#include "physics/physics_world.h"
#include "platform/platform_log.h"
#include "platform/text_file_lines.h"
#include "render/d3d_app.h"
#include "robot/component_file.h"
#include "robot/robot.h"
#include "scene/anim.h"
#include "scene/hier.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Floor for [density] and [mass] values: a zero or negative setting becomes 0.001 before the
// physics world gets it.
constexpr float kLeastMass = 0.001f;

// One file being read: where log lines say they come from.
struct Reading {
  // Borrowed, not copied; the component's name must outlive the Reading.
  const char* component;
  int line;
};

void log_line(const Reading& at, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log_line(const Reading& at, const char* format, ...) {
  char prefix[64];
  // The fixed text takes 18 characters and the name at most 40, which leaves 5 of the 63 usable
  // ones for the line number.
  std::snprintf(prefix, sizeof prefix, "Component %.40s line %d: ", at.component, at.line);
  va_list args;
  va_start(args, format);
  platform_log_v(prefix, format, args);
  va_end(args);
}

// Tells empty lines, which are passed over silently, from lines with text but no key, which are
// logged.
bool is_blank(const char* line) {
  for (const char* p = line; *p; ++p) {
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  }
  return true;
}

// The PhysicsWorld object can exist without a world inside it. Code that makes or queries bodies
// and joints goes through this test; the mass settings need only g_physics.
PhysicsWorld* live_physics() { return g_physics && g_physics->world ? g_physics : nullptr; }

// "parts\<model>.x"; false when the model name is too long for a model path.
bool model_path(const char* model, char (&path)[kModelPathChars]) {
  // snprintf returns the length it wanted, so a cut path is detected here. "parts\" and ".x" take
  // 8 characters and the terminator one, leaving kModelPathChars - 9 for the model.
  int n = std::snprintf(path, sizeof path, "parts\\%s.x", model);
  return n > 0 && n < static_cast<int>(sizeof path);
}

// A physics object for a part, made with the origin offset at zero: the robot pushes the real
// poses when it is placed.
int add_part_object(SceneObject* part) {
  PhysicsWorld* physics = live_physics();
  if (!physics) return kNoIndex;
  float* offset = g_scene_proxie ? g_scene_proxie->origin_offset : nullptr;
  float kept[3] = {};
  if (offset) {
    // origin_offset is shared by the scene, so it is saved, zeroed for the add_object call only,
    // and put back before returning.
    std::copy(offset, offset + 3, kept);
    std::fill(offset, offset + 3, 0.0f);
  }
  int index = physics->add_object(part);
  if (offset) std::copy(kept, kept + 3, offset);
  return index;
}

SceneObject* objects_group() { return g_scene_proxie ? g_scene_proxie->objects : nullptr; }

void place(SceneObject& object, const ComponentLine& l, const float at[3]) {
  // The file gives pitch, yaw, roll but the call takes yaw, pitch, roll: angles 10 20 30 are
  // passed as 20, 10, 30.
  object.set_rotation_ypr(l.angles[1], l.angles[0], l.angles[2]);
  object.scale_by(l.scale[0], l.scale[1], l.scale[2]);
  object.set_position(at[0], at[1], at[2]);
}

// Loads a model into a new mesh below parent; null (nothing left behind) when it fails.
Mesh* load_model_mesh(SceneObject* parent, const char* model, const Reading& at) {
  char path[kModelPathChars];
  if (!model[0]) {
    log_line(at, "no model named, line skipped");
    return nullptr;
  }
  if (!model_path(model, path)) {
    log_line(at, "model name too long, line skipped: %.60s", model);
    return nullptr;
  }
  Mesh* mesh = nullptr;
  if (create_mesh(parent, &mesh) != RESULT_OK || !mesh) return nullptr;
  if (!mesh->load_file(path)) {
    log_line(at, "model %s not loaded, line skipped", path);
    // The mesh was already created below parent, so it has to be destroyed here or a failed line
    // would leave an empty mesh in the scene.
    destroy_object(mesh);
    return nullptr;
  }
  return mesh;
}

}  // namespace

void Component::load(Robot* owner_robot, const char* component_name, float dx, float dy, float dz) {
  assembly[0] = '\0';
  origin[0] = origin[1] = origin[2] = 0.0f;
  if (!component_name) component_name = "";
  copy_row_name(name, component_name);
  offset[0] = dx;
  offset[1] = dy;
  offset[2] = dz;
  robot = owner_robot;
  if (!robot) return;
  // Taken after offset is set, because this component may itself be the first. In that case the
  // relative offset is zero and positions from the file are used unchanged.
  const Component* first = robot->components[0] ? robot->components[0] : this;
  const float o0[3] = {first->offset[0], first->offset[1], first->offset[2]};

  char file[kRobotFileNameChars + 20];
  // The path uses the full argument rather than name, which is a fixed-size row; log lines use
  // name.
  int n = std::snprintf(file, sizeof file, "components\\%s.cfg", component_name);
  TextFileLines lines;
  if (n <= 0 || n >= static_cast<int>(sizeof file) || !lines.open(file)) {
    app_log("Component %.60s: cannot open %.80s", component_name, file);
    return;
  }

  Reading at{name, 0};
  char line[kComponentLineChars];
  bool overlong = false;
  while (lines.next(line, sizeof line, overlong)) {
    at.line = lines.line_number();
    // Tested before the length check, so an "@" in the kept part of an overlong line still ends
    // the data.
    if (std::strchr(line, '@')) break;
    if (overlong) {
      log_line(at, "longer than %d characters, skipped", kComponentLineChars - 1);
      continue;
    }
    // A "//" anywhere drops the whole line: "[mass] 2 // heavy" sets no mass.
    if (std::strstr(line, "//")) continue;
    lower_case(line);
    ComponentLine l;
    if (!parse_component_line(line, l)) {
      if (!is_blank(line)) log_line(at, "no known key, skipped");
      continue;
    }
    if (l.bad_field)
      log_line(at, "field %d unreadable, it and the rest keep their defaults", l.bad_field);
    // Lines take effect at once and in file order. Joints and outputs can therefore name only
    // parts from lines above them, and inputs only joints from lines above them.
    load_line(l, o0, at.line);
  }
}

void Component::load_line(const ComponentLine& l, const float o0[3], int line_number) {
  Reading at{name, line_number};
  // Parts and lights placed relative to component 0; body parts and joints in the robot frame.
  const float from_first[3] = {offset[0] - o0[0] + l.position[0], offset[1] - o0[1] + l.position[1],
                               offset[2] - o0[2] + l.position[2]};
  // With component 0 at x = 1, this component at x = 3 and a line giving x = 2, from_first is 3 -
  // 1 + 2 = 4 while in_robot is 3 + 2 = 5.
  const float in_robot[3] = {offset[0] + l.position[0], offset[1] + l.position[1],
                             offset[2] + l.position[2]};
  switch (l.key) {
    case KEY_ANIM_RATE: robot->anim_rate = l.value; break;
    case KEY_DENSITY:
    case KEY_MASS:
      if (g_physics) {
        // This setting belongs to the shared physics world, so it holds for the parts made after
        // this line, in later components too, until another such line changes it.
        g_physics->mass_is_total = l.key == KEY_MASS ? 1 : 0;
        g_physics->mass_parameter = std::max(l.value, kLeastMass);
      }
      break;
    case KEY_PART:
    case KEY_DUMMY:
      // The order of these tests matters: a word with both "anim" and "assembly" is an animated
      // model, and "anim" is honoured for [part] and [dummy] alike.
      if (std::strstr(l.word, "anim")) {
        load_animated_part(l, from_first, at.line);
      } else if (l.key == KEY_PART && std::strstr(l.word, "assembly")) {
        load_assembly(l, in_robot, at.line);
      } else if (l.key == KEY_PART) {
        load_body_part(l, in_robot, at.line);
      } else {
        // A dummy hangs below the robot and gets no part row, so it does not use up a part number.
        Mesh* mesh = load_model_mesh(robot, l.word, at);
        if (!mesh) break;
        mesh->owner = robot;
        place(*mesh, l, from_first);
        mesh->set_material_kind(l.word);
      }
      break;
    case KEY_JOINT: load_joint(l, in_robot, at.line); break;
    case KEY_INPUT: load_input(l, at.line); break;
    case KEY_OUTPUT:
      if (!l.word[0]) break;
      // Part numbers count from 0 in the order the rows were added; with 3 parts, 0 to 2 are
      // accepted.
      if (l.number1 < 0 || l.number1 >= part_count) {
        log_line(at, "output %.40s names part %d, the component has %d, skipped", l.word, l.number1,
                 part_count);
        break;
      }
      robot->add_output(l.word, output_kind_of(l.type), parts[l.number1], part_body[l.number1]);
      break;
    case KEY_SOUND:
      if (!l.word[0]) break;
      if (robot->sound_count >= kRobotRows) {
        log_line(at, "sound table full, %.40s skipped", l.word);
        break;
      }
      // The current count is the new row, so the first sound goes to row 0.
      robot->load_sound(robot->sound_count, l.value, l.word);
      ++robot->sound_count;
      break;
    case KEY_LIGHT:
      if (!l.word[0]) break;
      robot->add_light(l.word, from_first, l.value, light_color_of(l.type));
      break;
    case KEY_NONE: break;
  }
}

void Component::load_joint(const ComponentLine& l, const float in_robot[3], int line_number) {
  Reading at{name, line_number};
  int p1 = l.number1, p2 = l.number2;
  // Both numbers index part_body below, so they are checked before anything else is done.
  if (p1 < 0 || p1 >= part_count || p2 < 0 || p2 >= part_count) {
    log_line(at, "joint names part %d or %d, the component has %d, skipped", p1, p2, part_count);
    return;
  }
  if (joint_count >= kComponentRows) {
    log_line(at, "more than %d joints, skipped", kComponentRows);
    return;
  }
  PhysicsWorld* physics = live_physics();
  int index = kNoIndex;
  int b1 = part_body[p1], b2 = part_body[p2];
  // A part joined to itself would attach one body twice.
  if (physics && b1 >= 0 && b2 >= 0 && b1 != b2)
    index = physics->create_joint(b1, b2, in_robot[0], in_robot[1], in_robot[2], l.word, l.type);
  if (index < 0) log_line(at, "joint %s between parts %d and %d not made", l.word, p1, p2);
  std::snprintf(joint_axis[joint_count], sizeof joint_axis[joint_count], "%.15s", l.type);
  // A joint that was not made still takes a row, holding a negative index. Without it the joints
  // after it would move up one number and [input] lines would drive the wrong ones.
  joint_index[joint_count++] = index;
}

void Component::load_input(const ComponentLine& l, int line_number) {
  Reading at{name, line_number};
  if (!l.word[0]) return;
  if (l.number1 < 0 || l.number1 >= joint_count) {
    log_line(at, "input %.40s names joint %d, the component has %d, skipped", l.word, l.number1,
             joint_count);
    return;
  }
  PhysicsWorld* physics = live_physics();
  // May be negative for a joint that was not made. The input row is still added, but its bodies
  // are not looked up.
  int joint = joint_index[l.number1];
  int row = robot->add_input(l.word, joint, input_kind_of(l.type), l.min, l.max);
  if (row >= 0 && joint >= 0 && physics)
    physics->get_joint_bodies(joint, robot->inputs.body1[row], robot->inputs.body2[row]);
}

void Component::load_body_part(const ComponentLine& l, const float at_position[3],
                               int line_number) {
  Reading at{name, line_number};
  // Checked before the mesh is created, so a full table leaves nothing to undo.
  if (part_count >= kComponentRows) {
    log_line(at, "more than %d parts, %.60s skipped", kComponentRows, l.word);
    return;
  }
  Mesh* mesh = load_model_mesh(objects_group(), l.word, at);
  if (!mesh) return;
  mesh->owner = robot;
  place(*mesh, l, at_position);
  mesh->set_material_kind(l.word);
  // Comes after place and set_material_kind, so the mesh handed to the physics world already has
  // its pose, scale and material kind.
  int body = add_part_object(mesh);
  add_part_row(mesh, body);
  // The wing's area is taken from its z and x scales: scales 2, 1, 3 give 3 * 2 = 6. The y scale
  // plays no part.
  if (std::strstr(l.word, "wing")) robot->add_wing(body, l.scale[2] * l.scale[0], mesh);
}

void Component::load_animated_part(const ComponentLine& l, const float at_position[3],
                                   int line_number) {
  Reading at{name, line_number};
  char path[kModelPathChars];
  if (!model_path(l.word, path)) {
    log_line(at, "model name too long, line skipped: %.60s", l.word);
    return;
  }
  Anim* part = nullptr;
  if (create_anim(robot, &part) != RESULT_OK || !part) return;
  part->owner = robot;
  Result loaded = part->load(path);
  if (loaded != RESULT_OK) {
    log_line(at, "animated model %s not loaded, line skipped", path);
    destroy_object(part);
    return;
  }
  place(*part, l, at_position);
  // In the component editor the part only shows; it gets no input to play it.
  bool editing = g_scene_proxie && g_scene_proxie->editor_mode != 0;
  // input_count is the row the add_input call below is meant to fill, so the actuator must be
  // added first and no other input may come between the two calls.
  robot->add_actuator(ACTUATOR_ANIM, kNoIndex, editing ? kNoIndex : robot->input_count, 1.0f, part);
  if (editing) return;
  const char* underscore = std::strchr(l.word, '_');
  char input_name[kRowNameChars + 12];
  // The name is what follows the first underscore plus the input number: "anim_wave" with 3 inputs
  // present becomes "wave3". The number keeps two copies of one model apart, and the cut at 39
  // characters leaves room for it.
  std::snprintf(input_name, sizeof input_name, "%.39s%d", underscore ? underscore + 1 : l.word,
                robot->input_count);
  robot->add_input(input_name, kNoIndex, INPUT_SPEED1, -50.0f, 50.0f);
}

void Component::load_assembly(const ComponentLine& l, const float at_position[3], int line_number) {
  Reading at{name, line_number};
  char path[kModelPathChars];
  if (!model_path(l.word, path)) {
    log_line(at, "model name too long, line skipped: %.60s", l.word);
    return;
  }
  // Stored before the model is loaded, so the name is kept even when loading fails.
  std::snprintf(assembly, sizeof assembly, "%s", l.word);
  Hier* tree = nullptr;
  // The tree is only a temporary holder: its meshes become parts and are moved out, then the tree
  // is destroyed.
  if (create_hier(nullptr, &tree) != RESULT_OK || !tree) return;
  if (tree->load_file(path)) {
    place(*tree, l, at_position);
    // Rows from here on are the ones this tree adds; parts from earlier lines must not be moved or
    // marked.
    int first = part_count;
    // Parts are collected first and moved in the loop below, because the walk runs over the child
    // lists that moving would change.
    add_hierarchy_parts(tree);
    SceneObject* objects = objects_group();
    for (int i = first; i < part_count; ++i) {
      SceneObject* part = parts[i];
      // Inside the tree a part's pose depends on its parent frames. Its world matrix is saved
      // before the move and becomes the local one after it, so the part stays in place without
      // those frames.
      Matrix kept = part->world;
      if (objects) objects->add_child(part);
      else part->detach_from_parent();
      part->owner = robot;
      part->local = kept;
      part->update_world_matrix();
      part_in_assembly[i] = 1;
    }
  } else {
    log_line(at, "assembly %s not loaded", path);
  }
  // Must follow the loop above, since the parts have to be out of the tree before it goes. It also
  // runs when loading failed.
  destroy_hier(&tree);
  // The origin is that of row 0, which is an earlier part if one came before the assembly line.
  // With no parts it stays at the zero set by load.
  if (part_count > 0) {
    Vector3 p = parts[0]->local_position();
    origin[0] = p.x;
    origin[1] = p.y;
    origin[2] = p.z;
  }
}

void Component::add_hierarchy_parts(SceneObject* node) {
  if (!node) return;
  // Plain frames and meshes without data take no row, but their children are still visited below.
  if (node->type_code == OBJ_MESH && static_cast<Mesh*>(node)->mesh_data) {
    if (part_count >= kComponentRows) {
      app_log("Component %.40s: more than %d parts, the rest of the assembly skipped", name,
              kComponentRows);
      return;
    }
    static_cast<Mesh*>(node)->set_material_kind(node->name);
    // The node gets its row before its children do: mesh A with child B, followed by sibling C,
    // gives rows A, B, C. Files rely on this order when they name parts by number.
    add_part_row(node, add_part_object(node));
  }
  for (int i = 0; i < node->child_count; ++i) add_hierarchy_parts(node->children[i]);
}

SceneObject* Component::add_model(const char* model, bool as_part) {
  Reading at{name, 0};
  if (as_part && part_count >= kComponentRows) {
    log_line(at, "more than %d parts, %.60s not added", kComponentRows, model);
    return nullptr;
  }
  if (!robot) return nullptr;
  Mesh* mesh = load_model_mesh(as_part ? objects_group() : robot, model, at);
  if (!mesh) return nullptr;
  mesh->owner = robot;
  mesh->set_material_kind(model);
  // Only a part enters the tables and is deleted by release_parts; a dummy is just a child of the
  // robot.
  if (as_part) add_part_row(mesh, add_part_object(mesh));
  return mesh;
}

// Does not check for space: callers must make sure part_count is below kComponentRows.
void Component::add_part_row(SceneObject* part, int body) {
  parts[part_count] = part;
  part_body[part_count] = body;
  // Read straight after the body was made, with no mass line in between, so the row holds the
  // setting that body got. Without a physics object the row records density 1.
  part_mass_is_total[part_count] = g_physics ? g_physics->mass_is_total : 0;
  part_mass_parameter[part_count] = g_physics ? g_physics->mass_parameter : 1.0f;
  // Parts start as ordinary ones; load_assembly sets the mark after moving them.
  part_in_assembly[part_count] = 0;
  ++part_count;
}
