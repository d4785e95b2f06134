#include "scene/child_spheres.h"

#include "scene/ray_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kX = 0, kY = 1, kZ = 2, kRadius = 3, kReach = 4;
constexpr size_t kLine = 64;

}  // namespace

ChildSpheres::~ChildSpheres() { std::free(data_); }

bool ChildSpheres::reserve(int capacity, int count) {
  capacity = (capacity + kLanes - 1) / kLanes * kLanes;
  if (capacity <= capacity_) return true;
  // aligned_alloc takes a whole number of lines.
  const size_t used = static_cast<size_t>(capacity) * kValues * sizeof(float);
  const size_t bytes = (used + kLine - 1) / kLine * kLine;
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
  for (int array = 0; array < kValues; ++array) *entry(to, array) = *entry(from, array);
}

bool ChildSpheres::holds(int i, const Matrix& world, float radius, float reach) const {
  // Bits, not values: a −0 or a NaN must be copied as it is.
  const float expected[kValues] = {world.m[3][0], world.m[3][1], world.m[3][2], radius, reach};
  float held[kValues];
  for (int array = 0; array < kValues; ++array) held[array] = *entry(i, array);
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

Lanes absolute(Lanes v) {
  LaneMask bits;
  std::memcpy(&bits, &v, sizeof v);
  bits &= 0x7fffffff;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// std::max({a, b, c}) lane by lane: the first of the largest, as max_element picks it.
Lanes largest_of(Lanes a, Lanes b, Lanes c) {
  Lanes m = a < b ? b : a;
  return m < c ? c : m;
}

// Both forms round as std::sqrt does: the square root is exact to the last bit in IEEE
// arithmetic, four lanes at a time or one.
Lanes square_root(Lanes v) {
#if defined(__SSE__)
  return __builtin_ia32_sqrtps(v);
#else
  for (int k = 0; k < ChildSpheres::kLanes; ++k) v[k] = std::sqrt(v[k]);
  return v;
#endif
}

unsigned bits_of(LaneMask m) {
#if defined(__SSE__)
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<Lanes>(m)));
#else
  unsigned bits = 0;
  for (int k = 0; k < ChildSpheres::kLanes; ++k) bits |= m[k] ? 1u << k : 0u;
  return bits;
#endif
}

// The ray, spread over the lanes once for a whole scan.
struct LaneRay {
  Lanes ox, oy, oz, dx, dy, dz, origin_size, nearest;
};

LaneRay spread(const Vector3& origin, const Vector3& direction, float nearest) {
  const float origin_size =
      std::max({std::fabs(origin.x), std::fabs(origin.y), std::fabs(origin.z)});
  return {Lanes{} + origin.x,    Lanes{} + origin.y,    Lanes{} + origin.z,
          Lanes{} + direction.x, Lanes{} + direction.y, Lanes{} + direction.z,
          Lanes{} + origin_size, Lanes{} + nearest};
}

}  // namespace

// Each expression repeats its scalar counterpart's operations in the same order (centre −
// origin, the cross product with the direction, the squared length, the widened radius), lane
// by lane, so each lane rounds exactly as the scalar test does.
int ChildSpheres::may_hold_nearer_hits(int count, const Vector3& origin, const Vector3& direction,
                                       float nearest, Candidate* out) const {
  const LaneRay ray = spread(origin, direction, nearest);
  int found = 0;
  for (int first = 0; first < count; first += kLanes) {
    const float* block = entry(first, kX);
    const Lanes cx = load(block + kX * kLanes), cy = load(block + kY * kLanes),
                cz = load(block + kZ * kLanes);
    const Lanes radius = load(block + kRadius * kLanes), reach = load(block + kReach * kLanes);
    const Lanes vx = cx - ray.ox, vy = cy - ray.oy, vz = cz - ray.oz;
    const Lanes kx = vy * ray.dz - vz * ray.dy;
    const Lanes ky = vz * ray.dx - vx * ray.dz;
    const Lanes kz = vx * ray.dy - vy * ray.dx;
    const Lanes cross_sq = kx * kx + ky * ky + kz * kz;
    // line_misses_sphere: the squares first, the root only near the edge.
    const LaneMask surely_off = cross_sq > radius * radius * kLineSquaresFactor + kLineSquaresFloor;
    unsigned on = bits_of(~surely_off);
    if (!on) continue;
    on &= ~bits_of(square_root(cross_sq) > radius);
    // ray_sphere_may_hold_nearer_hit with the reach, widened for rounding.
    const LaneMask known = reach != kUnknownReach;
    const Lanes centre_size = largest_of(absolute(cx), absolute(cy), absolute(cz));
    const Lanes size = (centre_size < ray.origin_size ? ray.origin_size : centre_size) + reach;
    const Lanes r = reach + kRayRelativeMargin * size + kRayAbsoluteMargin;
    const Lanes along = vx * ray.dx + vy * ray.dy + vz * ray.dz;
    const LaneMask inside = ~(cross_sq > r * r) & (along + r > 0.0f) & (along - r < ray.nearest);
    on &= bits_of(~known | inside);
    if (first + kLanes > count) on &= (1u << (count - first)) - 1u;
    const Lanes bound = along - r;
    const Lanes near = (known & (bound == bound)) ? bound : Lanes{} - __builtin_inff();
    for (; on; on &= on - 1) {
      const int k = __builtin_ctz(on);
      out[found++] = {near[k], first + k};
    }
  }
  return found;
}
