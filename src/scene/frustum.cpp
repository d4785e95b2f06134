/*
 * Rejects an object by its bounding sphere, cheapest tests first, then in camera space against
 * depth and side planes; there is no far limit.
 */
#include "scene/frustum.h"

#include "scene/scene_object.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <cmath>

bool is_in_view(const SceneObject& object) {
  if (scene_culling_off()) return true;
  if (1.5f * object.radius > object.camera_distance) return true;
  const SceneProxie& shared = scene_shared_state();
  Vector3 p;
  Vector3 w = object.world_position();
  transform_point(p, w.x, w.y, w.z, *shared.camera_view);
  if (p.z < 0.01f) return false;
  const Matrix& projection = *shared.camera_projection;
  // Depth over the projection's scale is the view's half-width there: scale 2 at depth 10 gives 5,
  // so radius 1 at x = 5.5 is kept.
  if (std::fabs(p.x) - object.radius > p.z / projection.m[0][0]) return false;
  if (std::fabs(p.y) - object.radius > p.z / projection.m[1][1]) return false;
  return true;
}
