#pragma once
// What every planar shadow shares: the matrix that squashes geometry onto the ground along the
// sun's light, and the device states that mark the shadow's pixels in the stencil buffer only.

#include "platform/render_device.h"
#include "scene/matrix_math.h"

// Onto the ground plane of the shifted world (y = −origin_offset.y), along light_direction.
Matrix ground_shadow_matrix();
// Depth test and colour writes off; every pixel drawn counts up its stencil value.
void begin_stencil_shadow(RenderDevice& device);
// Depth test on, stencil off, all colour channels written again.
void end_stencil_shadow(RenderDevice& device);
