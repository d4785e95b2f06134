#pragma once
// The world positions, radii and reaches of a node's children, one array per value, in the order
// of the children. A ray query makes its pre-tests on four children at a time from here instead
// of reading every child, and visits only the children that may hold a nearer hit. SceneObject
// keeps each entry equal to its child's own values, bit for bit, by storing it whenever one of
// them is written.

#include "scene/matrix_math.h"
#include "scene/vector_math.h"

class ChildSpheres {
 public:
  static constexpr int kLanes = 4;

  ChildSpheres() = default;
  ~ChildSpheres();
  ChildSpheres(const ChildSpheres&) = delete;
  ChildSpheres& operator=(const ChildSpheres&) = delete;

  // Room for capacity children (a multiple of kLanes), keeping the first count entries; false,
  // with nothing changed, when out of memory.
  bool reserve(int capacity, int count);
  // reach: how far from its position a leaf's geometry can be hit (hit_reach times the
  // stretch of its world matrix), or kUnknownReach for a node or a kind that does not say.
  static constexpr float kUnknownReach = -__builtin_inff();
  void store(int i, const Matrix& world, float radius, float reach) {
    float* x = entry(i, 0);
    x[0] = world.m[3][0];
    x[kLanes] = world.m[3][1];
    x[2 * kLanes] = world.m[3][2];
    x[3 * kLanes] = radius;
    x[4 * kLanes] = reach;
  }
  void copy(int from, int to);
  // Whether entry i holds exactly these values.
  bool holds(int i, const Matrix& world, float radius, float reach) const;
  // A child that may hold a nearer hit, and a distance along the ray that no hit in it comes
  // nearer than (−infinity when not known).
  struct Candidate {
    float near;
    int index;
  };
  // The pre-tests of a ray query (unit direction) for children 0 to count − 1 (count at most
  // the capacity), decided as the scalar tests decide them: the line against the bounding
  // sphere (line_misses_sphere), then for a leaf of known reach the sphere of its reach against
  // the ray from 0 to nearest (ray_sphere_may_hold_nearer_hit, whose ray_sphere_nearest_hit
  // gives near). Writes the children that pass to out, in order, and returns how many; out has
  // room for count.
  int may_hold_nearer_hits(int count, const Vector3& origin, const Vector3& direction,
                           float nearest, Candidate* out) const;

 private:
  // Blocks of kLanes children, each x[4], y[4], z[4], radius[4], reach[4], so storing one
  // child's entry touches at most two lines and a scan reads the lines in order.
  static constexpr int kValues = 5;
  static constexpr int kBlockFloats = kValues * kLanes;
  float* data_ = nullptr;
  int capacity_ = 0;
  float* entry(int i, int array) const {
    return data_ + i / kLanes * kBlockFloats + array * kLanes + i % kLanes;
  }
};
