#pragma once
// A model's triangles as the ray queries read them, made once for each loaded geometry and
// shared by every mesh that shows it: the faces in index order, each as its first corner and
// its two edges from there, side by side, and runs of them with the box of each run's corners.
// A query reads the few lines of the faces it tests in order instead of gathering their corners
// from the 32-byte vertices through the indices, and the meshes of one model share the lines.

#include "scene/vector_math.h"

#include <cstddef>
#include <memory>
#include <vector>

struct MeshGeometry;

struct RayTriangles {
  // Corner a and the edges b − a and c − a of face (a, b, c), as the triangle test makes them.
  struct Face {
    Vector3 a, ab, ac;
  };
  struct Run {
    Vector3 lo, hi;
    size_t first, count;
  };
  static constexpr size_t kFacesPerRun = 16;
  // The box of every vertex and the farthest vertex from the model's origin: the first line
  // a query reads, with the rest of this header.
  Vector3 lo, hi;
  float reach = 0.0f;
  std::vector<Face> faces;
  std::vector<Run> runs;
  // The geometry they were made from: held, so that its address names them while they live.
  std::shared_ptr<const MeshGeometry> geometry;
};

// The triangles of geometry (not null), made when no mesh holds them yet.
std::shared_ptr<const RayTriangles> ray_triangles_of(
    const std::shared_ptr<const MeshGeometry>& geometry);
