#pragma once
// Left-handed view and projection matrices: the camera looks along +z, depth maps to 0..1.

#include "scene/matrix_math.h"

// The view from eye toward at with up as the rough up direction.
Matrix matrix_look_at_lh(const Vector3& eye, const Vector3& at, const Vector3& up);
// Perspective with the vertical field of view fov_y (radians) and aspect = width / height.
Matrix matrix_perspective_fov_lh(float fov_y, float aspect, float near_plane, float far_plane);
// Orthographic projection of a width × height view volume centred on the view axis.
Matrix matrix_ortho_lh(float width, float height, float near_plane, float far_plane);
