#pragma once
// A model's triangles as the ray queries read them, made once for each loaded geometry and
// shared by every mesh that shows it: the faces in index order, each as its first corner and
// its two edges from there, four faces side by side value by value, and runs of them with the
// box of each run's corners. A query tests four faces at once and reads the few lines of the
// faces it tests in order instead of gathering their corners from the 32-byte vertices through
// the indices, and the meshes of one model share the lines.

#include "scene/float_lanes.h"
#include "scene/vector_math.h"

#include <cstddef>
#include <memory>
#include <vector>

struct MeshGeometry;

struct RayTriangles {
  static constexpr size_t kLanes = 4;
  // Corner a and the edges b − a and c − a of face (a, b, c), as the triangle test makes them.
  struct Face {
    Vector3 a, ab, ac;
  };
  // Faces 4q to 4q + 3: each value of the four in a row. The lanes past the last face are zero.
  struct Quad {
    float ax[kLanes], ay[kLanes], az[kLanes];
    float abx[kLanes], aby[kLanes], abz[kLanes];
    float acx[kLanes], acy[kLanes], acz[kLanes];
  };
  // A run starts at a whole quad.
  struct Run {
    Vector3 lo, hi;
    size_t first, count;
  };
  static constexpr size_t kFacesPerRun = 16;
  static_assert(kFacesPerRun % kLanes == 0);
  // The box of every vertex and the farthest vertex from the model's origin: the first line
  // a query reads, with the rest of this header.
  Vector3 lo, hi;
  float reach = 0.0f;
  // Whether the only run's box is the box of every vertex, so that the test of the one stands
  // for the other's.
  bool one_run_of_the_box = false;
  size_t face_count = 0;
  std::vector<Quad> quads;
  std::vector<Run> runs;
  // The geometry they were made from: held, so that its address names them while they live.
  std::shared_ptr<const MeshGeometry> geometry;

  Face face(size_t f) const {
    const Quad& q = quads[f / kLanes];
    const size_t k = f % kLanes;
    return {{q.ax[k], q.ay[k], q.az[k]},
            {q.abx[k], q.aby[k], q.abz[k]},
            {q.acx[k], q.acy[k], q.acz[k]}};
  }
};

// A ray in a model's space, spread over the lanes once for the faces it is tested against.
struct RayLanes {
  float_lanes::Lanes ox, oy, oz, dx, dy, dz;
};

inline RayLanes spread_ray(const Vector3& origin, const Vector3& direction) {
  using float_lanes::filled;
  return {filled(origin.x),    filled(origin.y),    filled(origin.z),
          filled(direction.x), filled(direction.y), filled(direction.z)};
}

// intersect_ray_triangle_edges on the four faces of q at once, with the edges swapped for a
// mirroring transform: bit k set when face k is hit, its distance in distance[k]. Each lane
// makes the scalar test's operations in the same order, so it rounds and decides as that does;
// the lanes past the last face are not masked here.
template <bool kMirrored>
unsigned intersect_ray_quad(const RayLanes& ray, const RayTriangles::Quad& q,
                            float_lanes::Lanes& distance) {
  using float_lanes::Lanes;
  using float_lanes::load;
  const Lanes ax = load(q.ax), ay = load(q.ay), az = load(q.az);
  const Lanes e1x = load(kMirrored ? q.acx : q.abx), e1y = load(kMirrored ? q.acy : q.aby),
              e1z = load(kMirrored ? q.acz : q.abz);
  const Lanes e2x = load(kMirrored ? q.abx : q.acx), e2y = load(kMirrored ? q.aby : q.acy),
              e2z = load(kMirrored ? q.abz : q.acz);
  // p = direction × e2, det = e1 · p
  const Lanes px = ray.dy * e2z - ray.dz * e2y, py = ray.dz * e2x - ray.dx * e2z,
              pz = ray.dx * e2y - ray.dy * e2x;
  const Lanes det = e1x * px + e1y * py + e1z * pz;
  // s = origin − a, u = s · p
  const Lanes sx = ray.ox - ax, sy = ray.oy - ay, sz = ray.oz - az;
  const Lanes u = sx * px + sy * py + sz * pz;
  // q = s × e1, v = direction · q
  const Lanes qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
  const Lanes v = ray.dx * qx + ray.dy * qy + ray.dz * qz;
  // The scalar test's rejections, negated as written there, so that a NaN passes on as it does.
  const float_lanes::LaneMask hit =
      ~(det < 0.00001f) & ~(u < 0.0f) & ~(u > det) & ~(v < 0.0f) & ~(u + v > det);
  const unsigned bits = float_lanes::bits_of(hit);
  if (!bits) return 0;
  // n = e1 × e2, distance = (s · n) / (direction · n)
  const Lanes nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  distance = (sx * nx + sy * ny + sz * nz) / (ray.dx * nx + ray.dy * ny + ray.dz * nz);
  return bits;
}

// The triangles of geometry (not null), made when no mesh holds them yet.
std::shared_ptr<const RayTriangles> ray_triangles_of(
    const std::shared_ptr<const MeshGeometry>& geometry);
