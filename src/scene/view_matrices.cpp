/*
 * Builds left-handed view and projection matrices for row vectors, so the translation sits in row
 * 3 and a point multiplies from the left.
 */
#include "scene/view_matrices.h"

#include <cmath>

Matrix matrix_look_at_lh(const Vector3& eye, const Vector3& at, const Vector3& up) {
  // The eye and the target must differ, and up must not run along the view direction, or there is
  // no length to normalise.
  Vector3 z = vec3_normalize(at - eye);
  Vector3 x = vec3_normalize(vec3_cross(up, z));
  Vector3 y = vec3_cross(z, x);
  // The inverse of the camera's world matrix: its axes become the columns.
  Matrix r = matrix_identity();
  r.m[0][0] = x.x;
  r.m[0][1] = y.x;
  r.m[0][2] = z.x;
  r.m[1][0] = x.y;
  r.m[1][1] = y.y;
  r.m[1][2] = z.y;
  r.m[2][0] = x.z;
  r.m[2][1] = y.z;
  r.m[2][2] = z.z;
  r.m[3][0] = -vec3_dot(x, eye);
  r.m[3][1] = -vec3_dot(y, eye);
  r.m[3][2] = -vec3_dot(z, eye);
  return r;
}

Matrix matrix_perspective_fov_lh(float fov_y, float aspect, float near_plane, float far_plane) {
  float y_scale = 1.0f / std::tan(fov_y / 2.0f);
  float depth = far_plane / (far_plane - near_plane);
  Matrix r;
  r.m[0][0] = y_scale / aspect;
  r.m[1][1] = y_scale;
  r.m[2][2] = depth;
  // Copies view z into w for the divide. With near 1 and far 101, depth is 1.01: z = 1 gives 0 and
  // z = 101 gives 101 / 101 = 1.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -near_plane * depth;
  return r;
}

Matrix matrix_ortho_lh(float width, float height, float near_plane, float far_plane) {
  Matrix r = matrix_identity();
  r.m[0][0] = 2.0f / width;
  r.m[1][1] = 2.0f / height;
  r.m[2][2] = 1.0f / (far_plane - near_plane);
  r.m[3][2] = near_plane / (near_plane - far_plane);
  return r;
}
