#include "scene/child_spheres.h"

#include "scene/float_lanes.h"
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

using namespace float_lanes;

// The ray, spread over the lanes once for a whole scan.
struct LaneRay {
  Lanes ox, oy, oz, dx, dy, dz, origin_size, nearest;
};

LaneRay spread(const Vector3& origin, const Vector3& direction, float nearest) {
  const float origin_size =
      std::max({std::fabs(origin.x), std::fabs(origin.y), std::fabs(origin.z)});
  return {filled(origin.x),    filled(origin.y),    filled(origin.z),    filled(direction.x),
          filled(direction.y), filled(direction.z), filled(origin_size), filled(nearest)};
}

// The rest of the pre-tests for the lanes on of the block of children first to first + 3 (of
// count), whose centres lie at v from the origin with the cross products' squared lengths
// cross_sq.
inline int take_block(const LaneRay& ray, const float* block, int first, int count, unsigned on,
                      Lanes vx, Lanes vy, Lanes vz, Lanes cross_sq, ChildSpheres::Candidate* out) {
  if (first + kLanes > count) on &= (1u << (count - first)) - 1u;
  const Lanes cx = load(block + kX * kLanes), cy = load(block + kY * kLanes),
              cz = load(block + kZ * kLanes);
  const Lanes radius = load(block + kRadius * kLanes), reach = load(block + kReach * kLanes);
  on &= ~bits_of(square_root(cross_sq) > radius);
  // ray_sphere_may_hold_nearer_hit with the reach, widened for rounding.
  const LaneMask known = reach != ChildSpheres::kUnknownReach;
  const Lanes centre_size = largest_of(absolute(cx), absolute(cy), absolute(cz));
  const Lanes size = (centre_size < ray.origin_size ? ray.origin_size : centre_size) + reach;
  const Lanes r = reach + kRayRelativeMargin * size + kRayAbsoluteMargin;
  const Lanes along = vx * ray.dx + vy * ray.dy + vz * ray.dz;
  const LaneMask inside = ~(cross_sq > r * r) & (along + r > 0.0f) & (along - r < ray.nearest);
  on &= bits_of(~known | inside);
  const Lanes bound = along - r;
  const Lanes near = (known & (bound == bound)) ? bound : Lanes{} - __builtin_inff();
  int found = 0;
  for (; on; on &= on - 1) {
    const int k = __builtin_ctz(on);
    out[found++] = {near[k], first + k};
  }
  return found;
}

}  // namespace

// Each expression repeats its scalar counterpart's operations in the same order (centre −
// origin, the cross product with the direction, the squared length, the widened radius), lane
// by lane, so each lane rounds exactly as the scalar test does.
int ChildSpheres::may_hold_nearer_hits(int count, const Vector3& origin, const Vector3& direction,
                                       float nearest, Candidate* out) const {
  const LaneRay ray = spread(origin, direction, nearest);
  int found = 0;
  const float* block = data_;
  for (int first = 0; first < count; first += kLanes, block += kBlockFloats) {
    const Lanes vx = load(block + kX * kLanes) - ray.ox, vy = load(block + kY * kLanes) - ray.oy,
                vz = load(block + kZ * kLanes) - ray.oz;
    const Lanes kx = vy * ray.dz - vz * ray.dy;
    const Lanes ky = vz * ray.dx - vx * ray.dz;
    const Lanes kz = vx * ray.dy - vy * ray.dx;
    const Lanes cross_sq = kx * kx + ky * ky + kz * kz;
    // line_misses_sphere: the squares first, the root only near the edge.
    const Lanes radius = load(block + kRadius * kLanes);
    const unsigned on =
        bits_of(cross_sq > radius * radius * kLineSquaresFactor + kLineSquaresFloor) ^ 0xfu;
    if (on) found += take_block(ray, block, first, count, on, vx, vy, vz, cross_sq, out + found);
  }
  return found;
}
