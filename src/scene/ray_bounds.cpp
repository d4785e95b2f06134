/*
 * Cheap tests that let a ray query skip a box or sphere unable to hold a hit nearer than the one
 * it has. Bounds are first widened by a margin that grows with the coordinates, so rounding does
 * not reject a grazing hit; true therefore means only that a hit is possible. The exhaustive flag
 * is merely stored and reported here, and the tests do not read it.
 */
#include "scene/ray_bounds.h"

#include <algorithm>
#include <cmath>

namespace {

bool g_exhaustive = false;

float largest_magnitude(const Vector3& v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Narrows [near, far] to the distances at which origin + d · direction lies between lo and hi
// on one axis; false when it never does.
bool clip_to_slab(float origin, float direction, float lo, float hi, float& near, float& far) {
  // A ray parallel to the slab would divide by zero; it is inside at every distance or at none, so
  // near and far stay as they are.
  if (direction == 0.0f) return lo <= origin && origin <= hi;
  float t1 = (lo - origin) / direction;
  float t2 = (hi - origin) / direction;
  // A negative direction meets hi first: origin 5, direction −1 and slab 1 to 3 give 4 and 2,
  // swapped to 2 and 4.
  if (t1 > t2) std::swap(t1, t2);
  near = std::max(near, t1);
  far = std::min(far, t2);
  return near <= far;
}

}  // namespace

bool ray_box_may_hold_nearer_hit(const Vector3& origin, const Vector3& direction, const Vector3& lo,
                                 const Vector3& hi, float nearest) {
  float size = std::max({largest_magnitude(lo), largest_magnitude(hi), largest_magnitude(origin)});
  float m = kRayRelativeMargin * size + kRayAbsoluteMargin;
  Vector3 wide_lo = {lo.x - m, lo.y - m, lo.z - m};
  Vector3 wide_hi = {hi.x + m, hi.y + m, hi.z + m};
  float near = -INFINITY, far = INFINITY;
  if (!clip_to_slab(origin.x, direction.x, wide_lo.x, wide_hi.x, near, far)) return false;
  if (!clip_to_slab(origin.y, direction.y, wide_lo.y, wide_hi.y, near, far)) return false;
  if (!clip_to_slab(origin.z, direction.z, wide_lo.z, wide_hi.z, near, far)) return false;
  // far is negative when the box lies wholly behind the origin; near is negative when the origin
  // is inside, which still counts.
  return far > 0.0f && near < nearest;
}

// The radius widened for rounding, as far as the sizes involved call for.
inline float widened(const Vector3& origin, const Vector3& centre, float radius) {
  float size = std::max(largest_magnitude(centre), largest_magnitude(origin)) + radius;
  return radius + kRayRelativeMargin * size + kRayAbsoluteMargin;
}

float ray_sphere_nearest_hit(const Vector3& origin, const Vector3& direction, const Vector3& centre,
                             float radius) {
  // A lower bound for a unit direction: a centre 10 straight ahead with radius 2 gives 8 less the
  // margin.
  return vec3_dot(centre - origin, direction) - widened(origin, centre, radius);
}

bool ray_sphere_may_hold_nearer_hit(const Vector3& origin, const Vector3& direction,
                                    const Vector3& centre, float radius, float nearest) {
  Vector3 v = centre - origin;
  float r = widened(origin, centre, radius);
  // For a unit direction the cross product's length is the line's distance from the centre;
  // comparing squares saves the root.
  if (vec3_length_sq(vec3_cross(v, direction)) > r * r) return false;
  float along = vec3_dot(v, direction);
  return along + r > 0.0f && along - r < nearest;
}

bool exhaustive_ray_queries() { return g_exhaustive; }
void set_exhaustive_ray_queries(bool exhaustive) { g_exhaustive = exhaustive; }
