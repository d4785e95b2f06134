#pragma once
// 4×4 float matrices in the row-vector, left-handed convention: a point p transforms as p × M,
// rows 0, 1, 2 are the x (right), y (up) and z (forward) axes and row 3 the translation;
// A × B applies A first. m[r][c] is the element _(r+1)(c+1).

#include "scene/float_lanes.h"
#include "scene/vector_math.h"

#include <cstring>

struct Matrix {
  float m[4][4] = {};
};

Matrix matrix_identity();
bool matrix_is_identity(const Matrix& a);
// The product is inline: every step multiplies the world matrix of every moving object.
// Row i of the product is a[i][0]·b0 + a[i][1]·b1 + a[i][2]·b2 + a[i][3]·b3 over b's rows, four
// elements at a time, summed in that order: every element rounds as a[i]·column j would.
inline Matrix matrix_multiply(const Matrix& a, const Matrix& b) {
  using float_lanes::Lanes, float_lanes::load;
  const Lanes b0 = load(b.m[0]), b1 = load(b.m[1]), b2 = load(b.m[2]), b3 = load(b.m[3]);
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    const Lanes row = a.m[i][0] * b0 + a.m[i][1] * b1 + a.m[i][2] * b2 + a.m[i][3] * b3;
    std::memcpy(r.m[i], &row, sizeof row);
  }
  return r;
}

inline Matrix operator*(const Matrix& a, const Matrix& b) { return matrix_multiply(a, b); }
Matrix matrix_transpose(const Matrix& a);
float matrix_determinant(const Matrix& a);
// Writes the inverse into out and returns true; returns false and leaves out alone when a is
// singular. determinant, when given, receives a's determinant either way.
bool matrix_inverse(Matrix& out, float* determinant, const Matrix& a);

Matrix matrix_translation(float x, float y, float z);
Matrix matrix_scaling(float x, float y, float z);
// Rotations by angle radians, clockwise when looking along the axis toward the origin
// (the left-handed sense).
Matrix matrix_rotation_x(float angle);
Matrix matrix_rotation_y(float angle);
Matrix matrix_rotation_z(float angle);
// About an arbitrary axis through the origin; the axis need not be of unit length.
Matrix matrix_rotation_axis(const Vector3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y: RotZ(roll) × RotX(pitch) × RotY(yaw).
Matrix matrix_rotation_yaw_pitch_roll(float yaw, float pitch, float roll);

// (x, y, z, 1) × M with the division by the resulting w.
Vector3 vec3_transform_coord(const Vector3& v, const Matrix& a);
// (x, y, z, 0) × M: a direction, by the upper 3×3 block only.
Vector3 vec3_transform_normal(const Vector3& v, const Matrix& a);
// (x, y, z, 1) × M, keeping w.
Vector4 vec3_transform(const Vector3& v, const Matrix& a);
Vector4 vec4_transform(const Vector4& v, const Matrix& a);

// The point functions of the scene queries: (x, y, z, 1) × M without the division by w.
inline float transform_point_x(float x, float y, float z, const Matrix& a) {
  return x * a.m[0][0] + y * a.m[1][0] + z * a.m[2][0] + a.m[3][0];
}
inline float transform_point_y(float x, float y, float z, const Matrix& a) {
  return x * a.m[0][1] + y * a.m[1][1] + z * a.m[2][1] + a.m[3][1];
}
inline float transform_point_z(float x, float y, float z, const Matrix& a) {
  return x * a.m[0][2] + y * a.m[1][2] + z * a.m[2][2] + a.m[3][2];
}
inline void transform_point(Vector3& out, float x, float y, float z, const Matrix& a) {
  out = {transform_point_x(x, y, z, a), transform_point_y(x, y, z, a),
         transform_point_z(x, y, z, a)};
}

inline Vector3 matrix_row(const Matrix& a, int row) {
  return {a.m[row][0], a.m[row][1], a.m[row][2]};
}
inline void matrix_set_row(Matrix& a, int row, const Vector3& v) {
  a.m[row][0] = v.x;
  a.m[row][1] = v.y;
  a.m[row][2] = v.z;
}
inline void matrix_right(Vector3& out, const Matrix& a) { out = matrix_row(a, 0); }
inline void matrix_up(Vector3& out, const Matrix& a) { out = matrix_row(a, 1); }
inline void matrix_position(Vector3& out, const Matrix& a) { out = matrix_row(a, 3); }
