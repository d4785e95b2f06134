#include "scene/quaternion_math.h"

#include <cmath>

Quaternion quaternion_normalize(const Quaternion& q) {
  float length = std::sqrt(quaternion_dot(q, q));
  if (length == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion quaternion_rotation_axis(const Vector3& axis, float angle) {
  Vector3 n = vec3_normalize(axis);
  float s = std::sin(angle / 2.0f);
  return {n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f)};
}

Matrix matrix_rotation_quaternion(const Quaternion& q) {
  Matrix r = matrix_identity();
  r.m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  r.m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
  r.m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
  r.m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
  r.m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  r.m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
  r.m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
  r.m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
  r.m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  return r;
}

// Inverts the matrix above. The differences of mirrored elements give 4·w·(x, y, z); the sums
// give products of pairs of x, y, z. Solving through the largest of 4w², 4x², 4y², 4z² keeps
// the division well away from zero.
Quaternion quaternion_rotation_matrix(const Matrix& a) {
  const float(*m)[4] = a.m;
  float trace = m[0][0] + m[1][1] + m[2][2];
  Quaternion q;
  if (trace > 0.0f) {
    float s = 2.0f * std::sqrt(trace + 1.0f);  // 4w
    q.w = 0.25f * s;
    q.x = (m[1][2] - m[2][1]) / s;
    q.y = (m[2][0] - m[0][2]) / s;
    q.z = (m[0][1] - m[1][0]) / s;
  } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
    float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);  // 4x
    q.x = 0.25f * s;
    q.y = (m[0][1] + m[1][0]) / s;
    q.z = (m[0][2] + m[2][0]) / s;
    q.w = (m[1][2] - m[2][1]) / s;
  } else if (m[1][1] >= m[2][2]) {
    float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);  // 4y
    q.y = 0.25f * s;
    q.x = (m[0][1] + m[1][0]) / s;
    q.z = (m[1][2] + m[2][1]) / s;
    q.w = (m[2][0] - m[0][2]) / s;
  } else {
    float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);  // 4z
    q.z = 0.25f * s;
    q.x = (m[0][2] + m[2][0]) / s;
    q.y = (m[1][2] + m[2][1]) / s;
    q.w = (m[0][1] - m[1][0]) / s;
  }
  return q;
}

Quaternion quaternion_slerp(const Quaternion& a, const Quaternion& b, float t) {
  float cosine = quaternion_dot(a, b);
  // q and −q are the same rotation: go the short way round.
  float sign = 1.0f;
  if (cosine < 0.0f) {
    cosine = -cosine;
    sign = -1.0f;
  }
  float wa = 1.0f - t;
  float wb = t;
  // Nearly equal: the arc is straight enough for a linear blend (and sin θ would vanish).
  if (1.0f - cosine > 0.001f) {
    float theta = std::acos(cosine);
    float sine = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sine;
    wb = std::sin(t * theta) / sine;
  }
  wb *= sign;
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}
