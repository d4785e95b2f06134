#pragma once
// Scene objects draw their bounds box through the layer that owns the device: it sets the
// device's world transform to world, switches lighting off, draws the wire box from box_min to
// box_max in colour (ARGB) and switches lighting on again. Null until that layer sets it, and
// then nothing is drawn.

#include "scene/matrix_math.h"

#include <cstdint>

using BoundsBoxDrawer = void (*)(const Matrix& world, const Vector3& box_min,
                                 const Vector3& box_max, uint32_t colour);
extern BoundsBoxDrawer g_bounds_box_drawer;

constexpr uint32_t kMovableBoxColour = 0xFFFFFF00u;  // opaque yellow
constexpr uint32_t kFixedBoxColour = 0xFFFF0000u;    // opaque red
