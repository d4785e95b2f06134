#include "scene/plane_matrices.h"

#include <cmath>

Vector4 plane_normalize(const Vector4& p) {
  float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  if (length == 0.0f) return {};
  return {p.x / length, p.y / length, p.z / length, p.w / length};
}

// M = (P·L) I − P ⊗ L: p × M = (P·L) p − (P·p) L, which lies on the plane for every p.
Matrix matrix_shadow(const Vector4& light, const Vector4& plane) {
  Vector4 p = plane_normalize(plane);
  float d = vec4_dot(p, light);
  const float pv[4] = {p.x, p.y, p.z, p.w};
  const float lv[4] = {light.x, light.y, light.z, light.w};
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = (i == j ? d : 0.0f) - pv[i] * lv[j];
  return r;
}

// p × M = p − 2 (P·p) n, n the unit normal: the point moved twice its distance through the plane.
Matrix matrix_reflect(const Vector4& plane) {
  Vector4 p = plane_normalize(plane);
  const float pv[4] = {p.x, p.y, p.z, p.w};
  const float nv[3] = {p.x, p.y, p.z};
  Matrix r = matrix_identity();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] -= 2.0f * pv[i] * nv[j];
  return r;
}
