/*
 * Turns a model's name and measured size into a shape kind with its dimensions. choose_shape runs
 * the steps in order: the bare name is cut out of the object's name, the scaled extents are
 * computed, and shape_for_base_name matches the name against fixed words to decide how the extents
 * are read. No state is kept between calls.
 */
#include "physics/shape_rules.h"

#include "scene/scene_object.h"

#include <cstring>

void model_base_name(const char* name, char* out, int out_size) {
  if (out_size <= 0) return;
  // Names from files use backslashes; a name that was already mapped may hold '/'.
  const char* start = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/') start = p + 1;
  // The search begins at start, so a dot in a folder name cuts nothing: "a.b\wheel_1.x" gives
  // "wheel_1".
  const char* dot = std::strrchr(start, '.');
  size_t length = dot ? static_cast<size_t>(dot - start) : std::strlen(start);
  if (length >= static_cast<size_t>(out_size)) length = out_size - 1;
  std::memcpy(out, start, length);
  out[length] = '\0';
}

void object_extents(const SceneObject& object, float out[3]) {
  const float own[3] = {object.own_max.x - object.own_min.x, object.own_max.y - object.own_min.y,
                        object.own_max.z - object.own_min.z};
  for (int r = 0; r < 3; ++r) {
    float e = vec3_length(matrix_row(object.local, r)) * own[r];
    // NaN is the one value that differs from itself, so it becomes kMinExtent too.
    out[r] = e < kMinExtent || !(e == e) ? kMinExtent : e;
  }
}

static bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

static bool is(const char* s, const char* word) { return std::strcmp(s, word) == 0; }

ShapeChoice shape_for_base_name(const char* n, const float e[3]) {
  const float a = e[0], b = e[1], c = e[2];
  ShapeChoice s;
  auto axis = [&](int turn, float radius, float length) {
    s.kind = ShapeKind::axis_cylinder;
    s.turn = turn;
    s.size[0] = radius;
    s.size[1] = length;
  };
  // Matching is case-sensitive, and "box_" needs its underscore: "boxer" falls through to trimesh,
  // while "sensor2" is a box.
  if (is(n, "box") || starts_with(n, "box_") || starts_with(n, "sensor")) {
    s.kind = ShapeKind::box;
    s.size[0] = a, s.size[1] = b, s.size[2] = c;
  } else if (is(n, "sphere") || starts_with(n, "sphere_")) {
    s.kind = ShapeKind::sphere;
    s.size[0] = a / 2;
  } else if (is(n, "cylinder") || starts_with(n, "cylinder_")) {
    s.kind = ShapeKind::cylinder;
    s.size[0] = a / 2, s.size[1] = c;
  } else if (is(n, "capsule") || starts_with(n, "capsule_")) {
    s.kind = ShapeKind::capsule;
    s.size[0] = a / 2, s.size[1] = c;
  } else if (is(n, "wheel") || starts_with(n, "wheel_") || is(n, "axis_x") || is(n, "axis")) {
    // Extents 1, 4, 4 give radius 2 and length 1 along x.
    axis(2, b / 2, a);
  } else if (is(n, "axis_y")) {
    axis(1, a / 2, b);
  } else if (is(n, "axis_z")) {
    axis(3, b / 2, c);
  } else {
    s.kind = ShapeKind::trimesh;
    s.size[0] = a, s.size[1] = b, s.size[2] = c;
  }
  return s;
}

ShapeChoice choose_shape(const SceneObject& object) {
  char base[kObjectNameChars];
  model_base_name(object.name, base, sizeof base);
  float extents[3];
  object_extents(object, extents);
  return shape_for_base_name(base, extents);
}
