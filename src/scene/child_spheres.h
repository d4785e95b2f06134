#pragma once
// The world positions and radii of a node's children, one array per coordinate, in the order of
// the children. A ray query tests the line against four children's spheres at a time from here
// instead of reading every child; it visits only the children whose spheres the line may meet.
// SceneObject keeps each entry equal to its child's world position and radius, bit for bit, by
// storing it whenever either of them is written.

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
  int capacity() const { return capacity_; }
  void store(int i, const Matrix& world, float radius) {
    float* x = entry(i, 0);
    x[0] = world.m[3][0];
    x[kLanes] = world.m[3][1];
    x[2 * kLanes] = world.m[3][2];
    x[3 * kLanes] = radius;
  }
  void copy(int from, int to);
  // Whether entry i holds exactly this position and radius.
  bool holds(int i, const Matrix& world, float radius) const;
  // Bit k is set when the line through origin along the unit direction misses the sphere of
  // entry first + k by the bounding test every query starts with (line_misses_sphere), for
  // certain: its squared distance is beyond the widened limit. A clear bit decides nothing.
  // first is a multiple of kLanes below the capacity.
  unsigned lines_surely_miss(int first, const Vector3& origin, const Vector3& direction) const;

 private:
  // Blocks of kLanes children, each x[4], y[4], z[4], radius[4]: one cache line holds a block,
  // so storing one child's entry touches one line and a scan reads the lines in order.
  static constexpr int kBlockFloats = 4 * kLanes;
  float* data_ = nullptr;
  int capacity_ = 0;
  float* entry(int i, int array) const {
    return data_ + i / kLanes * kBlockFloats + array * kLanes + i % kLanes;
  }
};
