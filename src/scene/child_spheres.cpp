#include "scene/child_spheres.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kX = 0, kY = 1, kZ = 2, kRadius = 3;
constexpr size_t kLine = 64;

}  // namespace

ChildSpheres::~ChildSpheres() { std::free(data_); }

bool ChildSpheres::reserve(int capacity, int count) {
  capacity = (capacity + kLanes - 1) / kLanes * kLanes;
  if (capacity <= capacity_) return true;
  const size_t bytes = static_cast<size_t>(capacity) * 4 * sizeof(float);  // whole lines
  auto* grown = static_cast<float*>(std::aligned_alloc(kLine, bytes));
  if (!grown) return false;
  std::memset(grown, 0, bytes);
  const int blocks = (count + kLanes - 1) / kLanes;
  if (data_) std::memcpy(grown, data_, static_cast<size_t>(blocks) * kBlockFloats * sizeof(float));
  std::free(data_);
  data_ = grown;
  capacity_ = capacity;
  return true;
}

void ChildSpheres::copy(int from, int to) {
  for (int array = 0; array < 4; ++array) *entry(to, array) = *entry(from, array);
}

bool ChildSpheres::holds(int i, const Matrix& world, float radius) const {
  // Bits, not values: a −0 or a NaN must be copied as it is.
  const float expected[4] = {world.m[3][0], world.m[3][1], world.m[3][2], radius};
  const float held[4] = {*entry(i, kX), *entry(i, kY), *entry(i, kZ), *entry(i, kRadius)};
  return std::memcmp(expected, held, sizeof held) == 0;
}

namespace {

typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneMask __attribute__((vector_size(16)));

Lanes load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// The same operations in the same order as line_misses_sphere (centre − origin, the cross
// product with the direction, its squared length against radius² · 1.0001 + 1e−30), lane by
// lane, so each lane rounds as the scalar test does.
unsigned ChildSpheres::lines_surely_miss(int first, const Vector3& origin,
                                         const Vector3& direction) const {
  const float* block = entry(first, kX);
  const Lanes vx = load(block + kX * kLanes) - origin.x;
  const Lanes vy = load(block + kY * kLanes) - origin.y;
  const Lanes vz = load(block + kZ * kLanes) - origin.z;
  const Lanes radius = load(block + kRadius * kLanes);
  const Lanes cx = vy * direction.z - vz * direction.y;
  const Lanes cy = vz * direction.x - vx * direction.z;
  const Lanes cz = vx * direction.y - vy * direction.x;
  const Lanes length_sq = cx * cx + cy * cy + cz * cz;
  const LaneMask beyond = length_sq > radius * radius * 1.0001f + 1e-30f;
  unsigned bits = 0;
  for (int k = 0; k < kLanes; ++k) bits |= beyond[k] ? 1u << k : 0u;
  return bits;
}
