/*
 * Builds, inverts and applies the 4×4 matrices used by the scene code. The builders start from an
 * identity or an all-zero matrix and fill in the few elements that differ, while the determinant
 * and the inverse share one set of 2×2 minors. Results are assembled in locals and hold no shared
 * state, so an argument may also be the destination.
 */
#include "scene/matrix_math.h"

#include <cmath>
#include <cstring>

Matrix matrix_identity() {
  Matrix r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// The comparison is exact: a product that rounds to 0.9999999 on the diagonal is not an identity,
// and neither is a matrix holding a NaN.
bool matrix_is_identity(const Matrix& a) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

Matrix matrix_transpose(const Matrix& a) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

// The inverse by cofactors: the 2×2 minors of the top two rows (s) and of the bottom two rows (c)
// give every 3×3 cofactor as a sum of three products.
struct Minors {
  float s[6];
  float c[6];
};

// Both arrays run over the column pairs 01, 02, 03, 12, 13, 23, so s[i] and c[5 - i] together
// cover all four columns. The determinant and the inverse rely on this order.
static Minors minors_of(const Matrix& a) {
  const float(*m)[4] = a.m;
  Minors n;
  n.s[0] = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  n.s[1] = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  n.s[2] = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  n.s[3] = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  n.s[4] = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  n.s[5] = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  n.c[5] = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  n.c[4] = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  n.c[3] = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  n.c[2] = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  n.c[1] = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  n.c[0] = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  return n;
}

// Each top minor is multiplied by the bottom minor of the other two columns. For the diagonal 2,
// 3, 4, 5 only s[0] = 6 and c[5] = 20 are non-zero, giving 120.
static float determinant_of(const Minors& n) {
  return n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] +
         n.s[5] * n.c[0];
}

float matrix_determinant(const Matrix& a) { return determinant_of(minors_of(a)); }

bool matrix_inverse(Matrix& out, float* determinant, const Matrix& a) {
  Minors n = minors_of(a);
  float det = determinant_of(n);
  if (determinant) *determinant = det;
  // Only an exact zero or a non-finite determinant is refused. There is no tolerance, so a uniform
  // scale of 0.001, with a determinant near 1e-9, still inverts.
  if (det == 0.0f || !std::isfinite(det)) return false;
  const float(*m)[4] = a.m;
  const float* s = n.s;
  const float* c = n.c;
  float k = 1.0f / det;
  Matrix r;
  // The cofactors are written transposed: columns 0 and 1 of the result use the bottom minors,
  // columns 2 and 3 the top ones. For the diagonal 2, 3, 4, 5 this element is 3 · 20 / 120 = 0.5.
  r.m[0][0] = (m[1][1] * c[5] - m[1][2] * c[4] + m[1][3] * c[3]) * k;
  r.m[0][1] = (-m[0][1] * c[5] + m[0][2] * c[4] - m[0][3] * c[3]) * k;
  r.m[0][2] = (m[3][1] * s[5] - m[3][2] * s[4] + m[3][3] * s[3]) * k;
  r.m[0][3] = (-m[2][1] * s[5] + m[2][2] * s[4] - m[2][3] * s[3]) * k;
  r.m[1][0] = (-m[1][0] * c[5] + m[1][2] * c[2] - m[1][3] * c[1]) * k;
  r.m[1][1] = (m[0][0] * c[5] - m[0][2] * c[2] + m[0][3] * c[1]) * k;
  r.m[1][2] = (-m[3][0] * s[5] + m[3][2] * s[2] - m[3][3] * s[1]) * k;
  r.m[1][3] = (m[2][0] * s[5] - m[2][2] * s[2] + m[2][3] * s[1]) * k;
  r.m[2][0] = (m[1][0] * c[4] - m[1][1] * c[2] + m[1][3] * c[0]) * k;
  r.m[2][1] = (-m[0][0] * c[4] + m[0][1] * c[2] - m[0][3] * c[0]) * k;
  r.m[2][2] = (m[3][0] * s[4] - m[3][1] * s[2] + m[3][3] * s[0]) * k;
  r.m[2][3] = (-m[2][0] * s[4] + m[2][1] * s[2] - m[2][3] * s[0]) * k;
  r.m[3][0] = (-m[1][0] * c[3] + m[1][1] * c[1] - m[1][2] * c[0]) * k;
  r.m[3][1] = (m[0][0] * c[3] - m[0][1] * c[1] + m[0][2] * c[0]) * k;
  r.m[3][2] = (-m[3][0] * s[3] + m[3][1] * s[1] - m[3][2] * s[0]) * k;
  r.m[3][3] = (m[2][0] * s[3] - m[2][1] * s[1] + m[2][2] * s[0]) * k;
  // Copied only now because m still points into a, which may be the same matrix as out.
  out = r;
  return true;
}

Matrix matrix_translation(float x, float y, float z) {
  Matrix r = matrix_identity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Matrix matrix_scaling(float x, float y, float z) {
  Matrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  // The matrix started as all zeros, so without this a transformed point would end with w = 0.
  r.m[3][3] = 1.0f;
  return r;
}

// A quarter turn takes y to z: row 1 becomes (0, 0, 1).
Matrix matrix_rotation_x(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  Matrix r = matrix_identity();
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// The sine signs are swapped compared with the x and z rotations, so that a quarter turn takes z
// to x.
Matrix matrix_rotation_y(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  Matrix r = matrix_identity();
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Matrix matrix_rotation_z(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  Matrix r = matrix_identity();
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

Matrix matrix_rotation_axis(const Vector3& axis, float angle) {
  // The formula below holds for a unit axis only. With the axis (0, 0, 1) it reduces to
  // matrix_rotation_z.
  Vector3 v = vec3_normalize(axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  Matrix r = matrix_identity();
  r.m[0][0] = t * v.x * v.x + c;
  r.m[0][1] = t * v.x * v.y + s * v.z;
  r.m[0][2] = t * v.x * v.z - s * v.y;
  r.m[1][0] = t * v.x * v.y - s * v.z;
  r.m[1][1] = t * v.y * v.y + c;
  r.m[1][2] = t * v.y * v.z + s * v.x;
  r.m[2][0] = t * v.x * v.z + s * v.y;
  r.m[2][1] = t * v.y * v.z - s * v.x;
  r.m[2][2] = t * v.z * v.z + c;
  return r;
}

Matrix matrix_rotation_yaw_pitch_roll(float yaw, float pitch, float roll) {
  // The order matters: with yaw and pitch both a quarter turn, forward (0, 0, 1) is pitched to (0,
  // -1, 0) and yaw leaves it there; yaw first would end at (1, 0, 0).
  return matrix_rotation_z(roll) * matrix_rotation_x(pitch) * matrix_rotation_y(yaw);
}

Vector4 vec4_transform(const Vector4& v, const Matrix& a) {
  Vector4 r;
  r.x = v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0] + v.w * a.m[3][0];
  r.y = v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1] + v.w * a.m[3][1];
  r.z = v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2] + v.w * a.m[3][2];
  r.w = v.x * a.m[0][3] + v.y * a.m[1][3] + v.z * a.m[2][3] + v.w * a.m[3][3];
  return r;
}

Vector4 vec3_transform(const Vector3& v, const Matrix& a) {
  return vec4_transform({v.x, v.y, v.z, 1.0f}, a);
}

// For matrices whose last column is 0, 0, 0, 1 the w is 1 and the division changes nothing. A
// projection can give w = 0, which is not checked for here.
Vector3 vec3_transform_coord(const Vector3& v, const Matrix& a) {
  Vector4 r = vec3_transform(v, a);
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// The result is not normalised, so scale changes its length; Mesh::ray_pick needs that to keep
// distances along the ray equal in model and world space.
Vector3 vec3_transform_normal(const Vector3& v, const Matrix& a) {
  return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0],
          v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1],
          v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2]};
}
