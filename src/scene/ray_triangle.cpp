#include "scene/ray_triangle.h"

bool intersect_ray_triangle(const Vector3& origin, const Vector3& direction, const Vector3& a,
                            const Vector3& b, const Vector3& c, float& distance) {
  Vector3 e1 = b - a;
  Vector3 e2 = c - a;
  Vector3 p = vec3_cross(direction, e2);
  // det = −direction · ((b − a) × (c − a)): positive only when the ray runs against the normal.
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
