#pragma once
// The one-sided ray-triangle test of every ray and height query.

#include "scene/vector_math.h"

// True when the line through origin along direction meets the triangle a, b, c from its front,
// the side against which (b − a) × (c − a) points; rays parallel to the plane miss. distance
// receives the negated signed distance along the ray to the triangle's plane: negative for a
// triangle ahead of the origin, positive for one behind it (which is not rejected here). For a
// ray straight down from height 0 it is the height of the surface.
bool intersect_ray_triangle(const Vector3& origin, const Vector3& direction, const Vector3& a,
                            const Vector3& b, const Vector3& c, float& distance);
