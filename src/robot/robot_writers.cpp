// Writing a robot back: robots\<name>.cfg as a list of components with offsets, or the whole
// robot, its components merged, as one components\<name>.cfg that the component reader builds
// into the same tables. Both go through write_data_file: a failed write keeps the old file, is
// logged and shown on the status line, and returns false.

#include "robot/robot.h"

#include "physics/axis_map.h"
#include "physics/physics_world.h"
#include "platform/atomic_file.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/component_file.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes text under a data name; a failure reaches the log (the writer) and the status line.
bool write_robot_text(const char* data_name, const std::string& text) {
  if (write_data_file(data_name, text)) return true;
  if (g_scene_proxie) g_scene_proxie->set_status("Could not write %.100s", data_name);
  return false;
}

// "components\<name>.cfg" or "robots\<name>.cfg"; false when the name does not fit.
bool data_file_name(const char* folder, const char* name, const char* extension,
                    char (&out)[kRobotFileNameChars + 32]) {
  int n = std::snprintf(out, sizeof out, "%s\\%s%s", folder, name ? name : "", extension);
  return name && name[0] && n > 0 && n < static_cast<int>(sizeof out);
}

constexpr const char* kComponentLegend =
    "\n"
    "///////////////////////////////////////////////////////////////////////////////////\n"
    "//\n// Joint types\n// 1 - ball\n// 2 - hinge\n// 3 - slider\n// 4 - universal\n"
    "// 5 - hinge2\n// 6 - fixed\n//\n// Axes type\n// x, y, z\n"
    "// x1, x2, x12 ( locked on first or second axis )\n//\n// Input type\n"
    "// angle1, angle2, speed1, speed2\n//\n// Output type\n"
    "// position, distance, direction, magnet, laser, damage\n//\n"
    "// --------\t----\t----\t----\t----\t----\t----\t----\t----\t----\t----\n"
    "// [part]\tname\tdx\tdy\tdz\tsx\tsy\tsz\talfa\tbeta\tgama\n"
    "// [dummy]\tname\tdx\tdy\tdz\tsx\tsy\tsz\talfa\tbeta\tgama\n"
    "// [joint]\ttype\tdx\tdy\tdz\tpart1\tpart2\taxis\n"
    "// [input]\tname\tjoint\ttype\tmin\tmax\n"
    "// [output]\tname\tpart\ttype\n"
    "// [light]\tname\tdx\tdy\tdz\tsize\tcolor\n"
    "// [sound]\tname\trange\n"
    "// [density]\tvalue\n"
    "// [mass]\tvalue\n"
    "// [anim_rate]\tvalue\n"
    "// --------\t----\t-----\t-----\t----\t----\t----\t----\t----\t----\t----\n";

const char* const kOutputWords[] = {"direction", "position", "distance", "collision",
                                    "magnet",    "laser",    "damage"};

const char* output_kind_word(OutputKind kind) {
  int k = static_cast<int>(kind);
  return k >= 0 && k < 7 ? kOutputWords[k] : "position";
}

const char* light_color_word(uint32_t color) {
  switch (color) {
    case 0xFF0000FFu: return "blue";
    case 0xFF00FF00u: return "green";
    case 0xFF00FFFFu: return "cyan";
    case 0xFFFF0000u: return "red";
    case 0xFFFF00FFu: return "magenta";
    case 0xFFFFFF00u: return "yellow";
    default: return "white";
  }
}

// The model name of a part: its name after the first backslash, cut at the last dot.
std::string model_word(const char* name) {
  const char* slash = std::strchr(name, '\\');
  std::string word = slash ? slash + 1 : name;
  size_t dot = word.rfind('.');
  if (dot != std::string::npos) word.resize(dot);
  return word;
}

// A number that prints as zero prints as "0.00", never "-0.00", so that a robot written twice
// gives the same text.
float tidy(float v) { return std::fabs(v) < 0.005f ? 0.0f : v; }

float axis_length(const Matrix& m, int row) { return vec3_length(matrix_row(m, row)); }

// The nine numbers of a [part] or [dummy] line: position, the local scales, and pitch, yaw and
// roll of the world axes, taken unscaled so that set_rotation_ypr gives the same turn back.
void append_pose_line(std::string& out, const char* key, const SceneObject& object,
                      const Vector3& position) {
  Vector3 x = vec3_normalize(matrix_row(object.world, 0));
  Vector3 y = vec3_normalize(matrix_row(object.world, 1));
  Vector3 z = vec3_normalize(matrix_row(object.world, 2));
  float alfa = -std::atan2(z.y, std::sqrt(z.x * z.x + z.z * z.z));
  float beta = std::atan2(z.x, z.z);
  float gama = std::atan2(x.y, y.y);
  append_format(out, "[%s]\t%s\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\n",
                key, model_word(object.name).c_str(), tidy(position.x), tidy(position.y),
                tidy(position.z), axis_length(object.local, 0), axis_length(object.local, 1),
                axis_length(object.local, 2), tidy(alfa), tidy(beta), tidy(gama));
}

bool near_one(dReal v) { return std::fabs(std::fabs(v) - 1.0) < 0.01; }

// The axis word of a joint made without one kept (physics axes: y is the scene's z).
const char* derived_axis_word(dJointID joint, int type) {
  dVector3 a = {1, 0, 0, 0}, b = {0, 1, 0, 0};
  switch (type) {
    case dJointTypeHinge:
      dJointGetHingeAxis(joint, a);
      return near_one(a[0]) ? "x" : near_one(a[1]) ? "z" : near_one(a[2]) ? "y" : "x";
    case dJointTypeSlider:
      dJointGetSliderAxis(joint, a);
      return near_one(a[0]) ? "x1" : near_one(a[1]) ? "z1" : near_one(a[2]) ? "y1" : "x1";
    case dJointTypeUniversal:
      dJointGetUniversalAxis1(joint, a);
      dJointGetUniversalAxis2(joint, b);
      if (near_one(a[1]) && near_one(b[2])) return "x12";
      if (near_one(a[2]) && near_one(b[0])) return "z12";
      return "y12";
    case dJointTypeHinge2:
      dJointGetHinge2Axis1(joint, a);
      dJointGetHinge2Axis2(joint, b);
      if (near_one(a[2]) && near_one(b[0])) return "x1";
      if (near_one(a[2]) && near_one(b[1])) return "z1";
      if (near_one(a[0]) && near_one(b[2])) return "y1";
      return "x1";
    default: return "x";
  }
}

const char* joint_type_word(int type) {
  switch (type) {
    case dJointTypeBall: return "ball";
    case dJointTypeHinge: return "hinge";
    case dJointTypeSlider: return "slider";
    case dJointTypeUniversal: return "universal";
    case dJointTypeHinge2: return "hinge2";
    case dJointTypeFixed: return "fixed";
    default: return nullptr;
  }
}

// What the merged file numbers: the enabled parts in component and row order, and the joint
// lines in the order they are written.
struct Numbering {
  int part_of_body[kPhysicsObjects];
  int line_of_joint[kPhysicsJoints];
  int part_total = 0;
  int joint_lines = 0;

  Numbering() {
    for (int& v : part_of_body) v = kNoIndex;
    for (int& v : line_of_joint) v = kNoIndex;
  }
  int part_number(int body) const {
    return body >= 0 && body < kPhysicsObjects ? part_of_body[body] : kNoIndex;
  }
};

bool part_written(const Component& c, int i) { return c.parts[i] && c.parts[i]->enabled; }

// Parts, with a [density] or [mass] line wherever the setting their bodies were made with
// changes (a file starts at density 1), and the animation rate when it is not the default.
void append_part_lines(const Robot& robot, std::string& out, Numbering& numbers) {
  out += "\n// parts\n\n";
  if (robot.anim_rate != 2.0f) append_format(out, "[anim_rate]\t%g\n", robot.anim_rate);
  uint8_t is_total = 0;
  float parameter = 1.0f;
  auto mass_line = [&](const Component& c, int i) {
    if (c.part_mass_is_total[i] == is_total && c.part_mass_parameter[i] == parameter) return;
    is_total = c.part_mass_is_total[i];
    parameter = c.part_mass_parameter[i];
    append_format(out, "[%s]\t%g\n", is_total ? "mass" : "density", parameter);
  };
  for (int k = 0; k < robot.component_count; ++k) {
    const Component& c = *robot.components[k];
    for (int i = 0; i < c.part_count; ++i) {
      if (!part_written(c, i)) continue;
      if (c.part_body[i] >= 0 && c.part_body[i] < kPhysicsObjects)
        numbers.part_of_body[c.part_body[i]] = numbers.part_total;
      ++numbers.part_total;
    }
    for (int i = 0; i < c.part_count; ++i) {
      if (!part_written(c, i)) continue;
      if (c.part_in_assembly[i]) {
        // The assembly line makes all its parts again; its position is where the first of
        // them stands, less where loading put it.
        if (i > 0 && c.part_in_assembly[i - 1]) continue;
        mass_line(c, i);
        Vector3 p = c.parts[i]->local_position();
        append_format(out, "[part]\t%s\t%4.2f\t%4.2f\t%4.2f\n", c.assembly, tidy(p.x - c.origin[0]),
                      tidy(p.y - c.origin[1]), tidy(p.z - c.origin[2]));
        continue;
      }
      mass_line(c, i);
      append_pose_line(out, "part", *c.parts[i], c.parts[i]->world_position());
    }
  }
}

void append_dummy_lines(const Robot& robot, std::string& out) {
  out += "\n// dummy parts\n\n";
  const Vector3 at = robot.world_position();
  for (int i = 0; i < robot.child_count; ++i) {
    const SceneObject* child = robot.children[i];
    if (child->type_code != OBJ_MESH && child->type_code != OBJ_ANIM) continue;
    append_pose_line(out, "dummy", *child, child->world_position() - at);
  }
}

void append_joint_lines(const Robot& robot, std::string& out, Numbering& numbers) {
  out += "\n// joints\n\n";
  PhysicsWorld* physics = g_physics;
  const float* o = g_scene_proxie ? g_scene_proxie->origin_offset : nullptr;
  for (int k = 0; k < robot.component_count && physics; ++k) {
    const Component& c = *robot.components[k];
    for (int r = 0; r < c.joint_count; ++r) {
      int joint = c.joint_index[r];
      if (joint < 0 || joint >= physics->joint_count || !physics->joints[joint]) continue;
      int a = kNoIndex, b = kNoIndex;
      physics->get_joint_bodies(joint, a, b);
      int part1 = numbers.part_number(a), part2 = numbers.part_number(b);
      const int type = dJointGetType(physics->joints[joint]);
      const char* word = joint_type_word(type);
      // A joint on a part that is not written has nothing to join in the file.
      if (!word || part1 < 0 || part2 < 0) continue;
      float x = 0, y = 0, z = 0;
      if (type != dJointTypeFixed && type != dJointTypeSlider) {
        // Anchors are absolute; parts are written in scene coordinates.
        physics->get_joint_anchor(joint, x, y, z);
        if (o) x -= o[0], y -= o[1], z -= o[2];
      }
      const char* axis =
          c.joint_axis[r][0] ? c.joint_axis[r] : derived_axis_word(physics->joints[joint], type);
      append_format(out, "[joint]\t%s\t%4.2f\t%4.2f\t%4.2f\t%d\t%d\t%s\n", word, tidy(x), tidy(y),
                    tidy(z), part1, part2, axis);
      numbers.line_of_joint[joint] = numbers.joint_lines++;
    }
  }
  if (robot.component_count == 0 || robot.components[0]->part_count == 0) return;
  int first = numbers.part_number(robot.components[0]->part_body[0]);
  for (int k = 1; k < robot.component_count; ++k) {
    const Component& c = *robot.components[k];
    int other = c.part_count > 0 ? numbers.part_number(c.part_body[0]) : kNoIndex;
    if (first < 0 || other < 0) continue;
    append_format(out, "[joint]\tfixed\t%4.2f\t%4.2f\t%4.2f\t%d\t%d\t%s\n", 0.0, 0.0, 0.0, first,
                  other, "x1");
    ++numbers.joint_lines;
  }
}

// Inputs with a written joint, outputs on written parts, lights and the components' sounds.
void append_row_lines(const Robot& robot, std::string& out, const Numbering& numbers) {
  out += "\n// inputs\n\n";
  for (int i = 0; i < robot.input_count; ++i) {
    int joint = robot.inputs.joint[i];
    if (joint < 0) continue;  // an animated part's input comes back with the part
    int line = joint < kPhysicsJoints ? numbers.line_of_joint[joint] : kNoIndex;
    if (line < 0) {
      app_log("Robot: input %.40s drives no written joint, not written", robot.inputs.name[i]);
      continue;
    }
    append_format(out, "[input]\t%s\t%d\t%s\t%4.2f\t%4.2f\n", robot.inputs.name[i], line,
                  input_kind_word(robot.inputs.kind[i]), robot.inputs.min[i], robot.inputs.max[i]);
  }
  out += "\n// outputs\n\n";
  for (int i = 0; i < robot.output_count; ++i) {
    int part = kNoIndex;
    for (int k = 0; k < robot.component_count && part < 0; ++k) {
      const Component& c = *robot.components[k];
      for (int r = 0; r < c.part_count; ++r) {
        if (c.parts[r] == robot.outputs.part[i] && part_written(c, r))
          part = numbers.part_number(c.part_body[r]);
      }
    }
    if (part < 0) continue;
    append_format(out, "[output]\t%s\t%d\t%s\n", robot.outputs.name[i], part,
                  output_kind_word(robot.outputs.kind[i]));
  }
  out += "\n// lights\n\n";
  for (int i = 0; i < robot.light_count; ++i) {
    const float* p = robot.lights.position_size[i];
    append_format(out, "[light]\t%s\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%s\n", robot.lights.name[i],
                  tidy(p[0]), tidy(p[1]), tidy(p[2]), p[3],
                  light_color_word(robot.lights.color[i]));
  }
  out += "\n// sounds\n\n";
  for (int i = 0; i < robot.component_sound_count; ++i)
    append_format(out, "[sound]\t%s\t%g\n", robot.sounds.name[i], robot.sounds.range[i]);
}

}  // namespace

bool Robot::save_file(const char* name, int skip_row) {
  char path[kRobotFileNameChars + 32];
  if (!data_file_name("robots", name, ".cfg", path)) {
    app_log("Robot: no usable robot name to save under");
    if (g_scene_proxie) g_scene_proxie->set_status("Could not write the robot: no name");
    return false;
  }
  std::string out = "\n// [comp]\tname\tdx\tdy\tdz\n// ------\t----\t--\t--\t--\n\n";
  for (int row = 0; row < component_count; ++row) {
    if (row == skip_row || !components[row]) continue;
    const Component& c = *components[row];
    append_format(out, "[comp]\t%s\t%4.2f\t%4.2f\t%4.2f\n", c.name, c.offset[0], c.offset[1],
                  c.offset[2]);
  }
  out += "\n@\nThis robot was saved by the program\n";
  if (!write_robot_text(path, out)) return false;
  // Only a name that now names a file becomes the robot's.
  copy_file_name(name);
  return true;
}

bool Robot::save_component_file(const char* name) {
  char path[kRobotFileNameChars + 32];
  if (!data_file_name("components", name, ".cfg", path)) {
    app_log("Robot: no usable component name to save under");
    if (g_scene_proxie) g_scene_proxie->set_status("Could not write the component: no name");
    return false;
  }
  gather_parts();
  reset_transform();
  scatter_parts();

  std::string out = kComponentLegend;
  Numbering numbers;
  append_part_lines(*this, out, numbers);
  append_dummy_lines(*this, out);
  append_joint_lines(*this, out, numbers);
  append_row_lines(*this, out, numbers);
  out += "\n@\nThis component was saved by the program\n";
  bool written = write_robot_text(path, out);
  seat_on_ground();
  return written;
}
