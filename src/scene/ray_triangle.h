#pragma once
// The one-sided ray-triangle test of every ray and height query. Inline: the mesh queries run it
// on every triangle they do not pass over, and a call would store the corners only to load them
// again.

#include "scene/vector_math.h"

// True when the line through origin along direction meets the triangle a, b, c from its front,
// the side against which (b − a) × (c − a) points; rays parallel to the plane miss. distance
// receives the negated signed distance along the ray to the triangle's plane: negative for a
// triangle ahead of the origin, positive for one behind it (which is not rejected here). For a
// ray straight down from height 0 it is the height of the surface.
// The same test on corner a and the edges e1 = b − a and e2 = c − a, made beforehand.
inline bool intersect_ray_triangle_edges(const Vector3& origin, const Vector3& direction,
                                         const Vector3& a, const Vector3& e1, const Vector3& e2,
                                         float& distance) {
  Vector3 p = vec3_cross(direction, e2);
  // det = −direction · (e1 × e2): positive only when the ray runs against the normal.
  float det = vec3_dot(e1, p);
  if (det < 0.00001f) return false;
  Vector3 s = origin - a;
  float u = vec3_dot(s, p);
  if (u < 0.0f || u > det) return false;
  Vector3 q = vec3_cross(s, e1);
  float v = vec3_dot(direction, q);
  if (v < 0.0f || u + v > det) return false;
  Vector3 n = vec3_cross(e1, e2);
  distance = vec3_dot(s, n) / vec3_dot(direction, n);
  return true;
}

inline bool intersect_ray_triangle(const Vector3& origin, const Vector3& direction,
                                   const Vector3& a, const Vector3& b, const Vector3& c,
                                   float& distance) {
  return intersect_ray_triangle_edges(origin, direction, a, b - a, c - a, distance);
}
