#pragma once
// Pre-tests that let the ray queries skip geometry that cannot hold a nearer hit. Under the
// nearest-hit protocol a hit counts only at 0 < d < pick_distance, so a box or sphere that the
// ray meets only behind its origin, or only beyond the nearest hit found so far, is passed over
// before its triangles are tested. The tests are widened to cover float rounding in the
// triangle test, so skipping never changes what a query finds.

#include "scene/matrix_math.h"
#include "scene/vector_math.h"

// True when the ray origin + d · direction (direction of any length, in the box's own frame)
// can meet the box lo..hi at some d with 0 < d < nearest.
bool ray_box_may_hold_nearer_hit(const Vector3& origin, const Vector3& direction,
                                 const Vector3& lo, const Vector3& hi, float nearest);

// No hit inside the sphere of the given radius around centre lies nearer along the ray (unit
// direction) than this.
float ray_sphere_nearest_hit(const Vector3& origin, const Vector3& direction, const Vector3& centre,
                             float radius);

// The same for a sphere of the given radius around centre, with a unit direction.
bool ray_sphere_may_hold_nearer_hit(const Vector3& origin, const Vector3& direction,
                                    const Vector3& centre, float radius, float nearest);

// The Frobenius norm of m's upper 3 × 3 block: no vector grows by more than this under m.
float largest_stretch(const Matrix& m);

// Whether the ray queries skip nothing by these pre-tests: every triangle that the bounding
// spheres let through is tested. Tests and benchmarks compare the fast queries with it; the
// program never sets it.
bool exhaustive_ray_queries();
void set_exhaustive_ray_queries(bool exhaustive);
