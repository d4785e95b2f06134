#pragma once
// The geometry a triangle mesh is made from: vertex positions (the first three floats of each
// vertex, vertex_stride bytes apart), 16-bit indices three per face, and the object's scale.

#include <cstdint>

struct TrimeshSource {
  const void* positions = nullptr;
  int vertex_stride = 32;
  int vertex_count = 0;
  const uint16_t* indices = nullptr;
  int face_count = 0;
  float scale[3] = {1.0f, 1.0f, 1.0f};
};
