/*
 * Scales a vector to unit length without dividing by zero.
 */
#include "scene/vector_math.h"

#include <cmath>

Vector3 vec3_normalize(const Vector3& v) {
  float length = vec3_length(v);
  if (length == 0.0f) return {};
  return {v.x / length, v.y / length, v.z / length};
}
