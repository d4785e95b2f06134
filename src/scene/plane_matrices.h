#pragma once
// Planes as (a, b, c, d) with a·x + b·y + c·z + d = 0, and the matrices that project onto a
// plane (planar shadows) and mirror in it (reflections).

#include "scene/matrix_math.h"

// The plane scaled so that its normal (a, b, c) has unit length; a degenerate plane becomes zero.
Vector4 plane_normalize(const Vector4& plane);
// Flattens geometry onto plane along the light: light.w = 0 is a directional light with (x, y, z)
// pointing toward the light; light.w = 1 a point light at (x, y, z). The projected w keeps the
// sign of plane · light, so a light above the plane gives w > 0.
Matrix matrix_shadow(const Vector4& light, const Vector4& plane);
// Mirrors space in the plane.
Matrix matrix_reflect(const Vector4& plane);
