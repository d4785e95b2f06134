// Part properties for the program's "." operator (arm.x, arm.attach): positions, velocities,
// matrix elements and angles of an output's part, and the magnet commands.

#include "robot/robot.h"

#include "program/program.h"
#include "scene/scene_proxie.h"

#include <cmath>
#include <cstring>

namespace {

// "x", "y", "z" after a prefix: the axis 0..2, or -1.
int axis_after(const char* name, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return kNoIndex;
  const char* rest = name + n;
  if (rest[0] < 'x' || rest[0] > 'z' || rest[1] != 0) return kNoIndex;
  return rest[0] - 'x';
}

// "m11" .. "m33": the zero-based row and column, false for other names.
bool matrix_element(const char* name, int& r, int& c) {
  if (name[0] != 'm' || name[1] < '1' || name[1] > '3' || name[2] < '1' || name[2] > '3' || name[3])
    return false;
  r = name[1] - '1';
  c = name[2] - '1';
  return true;
}

// The value of a property that only reads; false when name is none of them.
bool read_property(const RobotOutputTable& outputs, int row, const char* name, float& out) {
  const SceneObject* part = outputs.part[row];
  if (!part) return false;
  const Matrix& w = part->world;
  int a = 0, r = 0, c = 0;
  if ((a = axis_after(name, "")) >= 0) {
    float offset = g_scene_proxie ? g_scene_proxie->origin_offset[a] : 0.0f;
    out = w.m[3][a] + offset;
  } else if ((a = axis_after(name, "v")) >= 0) {
    out = outputs.world_velocity[row][a];
  } else if ((a = axis_after(name, "r")) >= 0) {
    out = outputs.world_spin[row][a];
  } else if ((a = axis_after(name, "rv")) >= 0) {
    out = outputs.local_velocity[row][a];
  } else if ((a = axis_after(name, "rr")) >= 0) {
    out = outputs.local_spin[row][a];
  } else if (matrix_element(name, r, c)) {
    out = part->local.m[r][c];
  } else if (std::strcmp(name, "alfa") == 0) {
    out = std::atan2(w.m[2][1], std::sqrt(w.m[2][0] * w.m[2][0] + w.m[2][2] * w.m[2][2]));
  } else if (std::strcmp(name, "beta") == 0) {
    out = std::atan2(w.m[2][0], w.m[2][2]);
  } else if (std::strcmp(name, "gama") == 0) {
    out = std::atan2(w.m[0][1], w.m[1][1]);
  } else {
    return false;
  }
  return true;
}

}  // namespace

float Robot::get_property(int output_variable, int property_variable) {
  if (!program || output_variable < 0 || property_variable < 0 ||
      property_variable >= program->get_variable_count())
    return 0.0f;
  const char* name = program->variable_name(property_variable);
  for (int row = 0; row < output_count; ++row) {
    if (outputs.variable[row] != output_variable) continue;
    // The magnet commands work every output of the variable.
    if (std::strcmp(name, "attach") == 0) {
      magnet_attach(row);
      continue;
    }
    if (std::strcmp(name, "detach") == 0) {
      magnet_release(row);
      continue;
    }
    float value = 0.0f;
    if (read_property(outputs, row, name, value)) return value;
  }
  return 0.0f;
}
