#pragma once
// Pre-tests that let the ray queries skip geometry that cannot hold a nearer hit. Under the
// nearest-hit protocol a hit counts only at 0 < d < pick_distance, so a box or sphere that the
// ray meets only behind its origin, or only beyond the nearest hit found so far, is passed over
// before its triangles are tested. The tests are widened to cover float rounding in the
// triangle test, so skipping never changes what a query finds.

#include "scene/matrix_math.h"
#include "scene/vector_math.h"

#include <cmath>

// The widening of the sphere and box pre-tests: one part in a thousand of the sizes involved,
// far above the rounding of the triangle test (a few parts in ten million) yet small beside any
// box worth skipping. The table of a node's children (child_spheres) repeats these tests four
// lanes at a time with the same constants.
constexpr float kRayRelativeMargin = 1e-3f;
constexpr float kRayAbsoluteMargin = 1e-5f;
// line_misses_sphere decides by the squares beyond this factor of radius² (plus the least term
// that keeps a zero radius apart), and by the root nearer the edge.
constexpr float kLineSquaresFactor = 1.0001f;
constexpr float kLineSquaresFloor = 1e-30f;

// True when the ray origin + d · direction (direction of any length, in the box's own frame)
// can meet the box lo..hi at some d with 0 < d < nearest.
bool ray_box_may_hold_nearer_hit(const Vector3& origin, const Vector3& direction, const Vector3& lo,
                                 const Vector3& hi, float nearest);

// No hit inside the sphere of the given radius around centre lies nearer along the ray (unit
// direction) than this.
float ray_sphere_nearest_hit(const Vector3& origin, const Vector3& direction, const Vector3& centre,
                             float radius);

// The same for a sphere of the given radius around centre, with a unit direction.
bool ray_sphere_may_hold_nearer_hit(const Vector3& origin, const Vector3& direction,
                                    const Vector3& centre, float radius, float nearest);

// The Frobenius norm of m's upper 3 × 3 block: no vector grows by more than this under m.
inline float largest_stretch(const Matrix& m) {
  float sum = 0.0f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) sum += m.m[r][c] * m.m[r][c];
  return std::sqrt(sum);
}

// |v × direction| > radius, the bounding test every ray query starts with, decided exactly as
// that expression decides it; the square root is taken only near the edge, where the squares
// could round the other way.
inline bool line_misses_sphere(const Vector3& v, const Vector3& direction, float radius) {
  Vector3 c = vec3_cross(v, direction);
  if (vec3_length_sq(c) > radius * radius * kLineSquaresFactor + kLineSquaresFloor) return true;
  return vec3_length(c) > radius;
}

// Whether the ray queries skip nothing by these pre-tests: every triangle that the bounding
// spheres let through is tested. Tests and benchmarks compare the fast queries with it; the
// program never sets it.
bool exhaustive_ray_queries();
void set_exhaustive_ray_queries(bool exhaustive);
