#pragma once
// Unit quaternions (x, y, z, w) for rotations in the same sense as the matrices of
// matrix_math.h: the rotation about a unit axis n by angle a is (n·sin(a/2), cos(a/2)).

#include "scene/matrix_math.h"

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

inline float quaternion_dot(const Quaternion& a, const Quaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quaternion quaternion_conjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
Quaternion quaternion_normalize(const Quaternion& q);
Quaternion quaternion_rotation_axis(const Vector3& axis, float angle);
// The rotation of the upper 3×3 block of a (which must be a pure rotation).
Quaternion quaternion_rotation_matrix(const Matrix& a);
// The rotation matrix of q (no translation).
Matrix matrix_rotation_quaternion(const Quaternion& q);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
Quaternion quaternion_slerp(const Quaternion& a, const Quaternion& b, float t);
