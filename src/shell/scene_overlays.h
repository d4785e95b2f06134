#pragma once
// Overlays of the world pass: bounds boxes and joint markers.

#include "scene/matrix_math.h"

#include <cstdint>

// The marker shapes, each centred on (x, y) in the plane of the current world transform.
enum MarkerKind : int {
  MARKER_CROSS = 0,         // three axis lines of half length size
  MARKER_ARROW = 1,         // an arrow of length size along y
  MARKER_CIRCLE = 2,        // a circle of radius size
  MARKER_ARROW_ACROSS = 3,  // an arrow of length size along x
  MARKER_SPOKES = 4,        // eight spokes from radius size to 2 x size
  MARKER_SQUARE = 5,        // a square outline of half side size
};

// The world transform set to world, lighting off, the wire box in colour with its drop line to
// the ground, lighting on again. Scene objects reach it through g_bounds_box_drawer.
void draw_bounds_box(const Matrix& world, const Vector3& box_min, const Vector3& box_max,
                     uint32_t colour);
void draw_marker(float x, float y, float size, MarkerKind kind, uint32_t colour);
// A marker for every joint of the physics world: selected_joint red, the others cyan.
void draw_joints();
// Start-up puts draw_bounds_box into the scene layer's hook; shutdown takes it out.
void install_bounds_box_drawer();
void remove_bounds_box_drawer();
