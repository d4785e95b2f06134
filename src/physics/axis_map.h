#pragma once
// Scene space is y up, physics space z up: a scene vector (x, y, z) is the physics vector
// (-x, z, y), and the same map turns it back. A rotation maps column by column: the physics
// rotation's columns are the mapped rows (axes) of the scene matrix, so a shape's own x, y and z
// are the object's own x, y and z. ODE works in double precision; conversion happens here.

#include "scene/matrix_math.h"

#include <ode/ode.h>

inline void scene_to_physics(float x, float y, float z, dReal out[3]) {
  out[0] = -x;
  out[1] = z;
  out[2] = y;
}

inline Vector3 physics_to_scene(const dReal* p) {
  return {static_cast<float>(-p[0]), static_cast<float>(p[2]), static_cast<float>(p[1])};
}

// Rows 0..2 of the scene matrix (its axes) become the columns of R; row 3 becomes position.
inline void scene_pose_to_physics(const Matrix& m, dMatrix3 r, dReal position[3]) {
  for (int c = 0; c < 3; ++c) {
    dReal mapped[3];
    scene_to_physics(m.m[c][0], m.m[c][1], m.m[c][2], mapped);
    for (int i = 0; i < 3; ++i) r[i * 4 + c] = mapped[i];
  }
  r[3] = r[7] = r[11] = 0;
  scene_to_physics(m.m[3][0], m.m[3][1], m.m[3][2], position);
}

// Row i of the scene matrix is the mapped column i of R; the fourth column is (0, 0, 0, 1).
inline Matrix physics_pose_to_scene(const dReal* r, const dReal* position) {
  Matrix m;
  for (int c = 0; c < 3; ++c) {
    const dReal column[3] = {r[0 * 4 + c], r[1 * 4 + c], r[2 * 4 + c]};
    matrix_set_row(m, c, physics_to_scene(column));
    m.m[c][3] = 0.0f;
  }
  matrix_set_row(m, 3, physics_to_scene(position));
  m.m[3][3] = 1.0f;
  return m;
}
