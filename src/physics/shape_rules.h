#pragma once
// Which physics shape a model gets: the kind from the base name of its model, the size from its
// own box and scale.

class SceneObject;

enum class ShapeKind { box, sphere, cylinder, capsule, axis_cylinder, trimesh };

struct ShapeChoice {
  ShapeKind kind = ShapeKind::trimesh;
  // box and trimesh: sides a, b, c; sphere: radius; cylinder kinds and capsule: radius, length.
  float size[3] = {};
  int turn = 0;  // axis cylinder: 1 along the object's y axis, 2 along x, 3 along z
};

constexpr float kMinExtent = 0.1f;

// The name after the last backslash, cut at its last dot.
void model_base_name(const char* name, char* out, int out_size);
// Own box times the lengths of local's axes, each at least kMinExtent.
void object_extents(const SceneObject& object, float out[3]);
ShapeChoice shape_for_base_name(const char* base_name, const float extents[3]);
ShapeChoice choose_shape(const SceneObject& object);
