/*
 * Lays a mesh's indexed triangles out for the four-lane ray test and shares the result between
 * callers. A lookup by geometry address returns the tables still held by someone; otherwise one
 * pass over the vertices finds the box and reach, a second over the faces fills the quads, and a
 * third boxes the runs. The cache keeps only weak references, so tables last as long as a caller
 * holds them.
 */
#include "scene/ray_triangles.h"

#include "platform/mesh_builder.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

Vector3 corner(const MeshGeometry& g, size_t k) {
  const float* p = g.vertices[g.indices[k]].position;
  return {p[0], p[1], p[2]};
}

// Takes in every vertex, even one that no index names, so this box can be larger than the runs'
// boxes together. Without vertices, made is left as it was constructed.
void find_box_and_reach(const MeshGeometry& g, RayTriangles& made) {
  if (g.vertices.empty()) return;
  Vector3 lo = {g.vertices[0].position[0], g.vertices[0].position[1], g.vertices[0].position[2]};
  Vector3 hi = lo;
  for (const MeshVertex& v : g.vertices) {
    lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]),
          std::min(lo.z, v.position[2])};
    hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]),
          std::max(hi.z, v.position[2])};
  }
  made.lo = lo;
  made.hi = hi;
  made.reach = 0.0f;
  for (const MeshVertex& v : g.vertices)
    made.reach = std::max(made.reach, vec3_length({v.position[0], v.position[1], v.position[2]}));
}

void put_face(RayTriangles::Quad& q, size_t k, const RayTriangles::Face& face) {
  q.ax[k] = face.a.x;
  q.ay[k] = face.a.y;
  q.az[k] = face.a.z;
  q.abx[k] = face.ab.x;
  q.aby[k] = face.ab.y;
  q.abz[k] = face.ab.z;
  q.acx[k] = face.ac.x;
  q.acy[k] = face.ac.y;
  q.acz[k] = face.ac.z;
}

std::shared_ptr<RayTriangles> make_ray_triangles(
    const std::shared_ptr<const MeshGeometry>& geometry) {
  auto made = std::make_shared<RayTriangles>();
  made->geometry = geometry;
  const MeshGeometry& g = *geometry;
  find_box_and_reach(g, *made);
  const size_t faces = g.face_count();
  made->face_count = faces;
  // Rounds up: 18 faces need (18 + 3) / 4 = 5 quads. The two spare lanes stay zero, and their zero
  // edges give a finite ray det = 0, which the triangle test rejects.
  made->quads.assign((faces + RayTriangles::kLanes - 1) / RayTriangles::kLanes, {});
  for (size_t f = 0; f < faces; ++f) {
    const Vector3 a = corner(g, f * 3), b = corner(g, f * 3 + 1), c = corner(g, f * 3 + 2);
    put_face(made->quads[f / RayTriangles::kLanes], f % RayTriangles::kLanes, {a, b - a, c - a});
  }
  // 18 faces make two runs, faces 0 to 15 and 16 to 17; no faces make none.
  for (size_t first = 0; first < faces; first += RayTriangles::kFacesPerRun) {
    RayTriangles::Run run{
        corner(g, first * 3), {}, first, std::min(RayTriangles::kFacesPerRun, faces - first)};
    run.hi = run.lo;
    for (size_t k = first * 3; k < (first + run.count) * 3; ++k) {
      const Vector3 v = corner(g, k);
      run.lo = {std::min(run.lo.x, v.x), std::min(run.lo.y, v.y), std::min(run.lo.z, v.z)};
      run.hi = {std::max(run.hi.x, v.x), std::max(run.hi.y, v.y), std::max(run.hi.z, v.z)};
    }
    made->runs.push_back(run);
  }
  // Bit for bit, so that the one test decides exactly as the other would.
  made->one_run_of_the_box = made->runs.size() == 1 &&
                             std::memcmp(&made->runs[0].lo, &made->lo, sizeof made->lo) == 0 &&
                             std::memcmp(&made->runs[0].hi, &made->hi, sizeof made->hi) == 0;
  return made;
}

}  // namespace

std::shared_ptr<const RayTriangles> ray_triangles_of(
    const std::shared_ptr<const MeshGeometry>& geometry) {
  // By the geometry's address: an entry lives no longer than its triangles, which hold the
  // geometry, so no other geometry can take the address while the entry can be locked.
  static std::map<const MeshGeometry*, std::weak_ptr<const RayTriangles>> made;
  std::weak_ptr<const RayTriangles>& entry = made[geometry.get()];
  if (auto held = entry.lock()) return held;
  std::erase_if(made, [](const auto& kept) { return kept.second.expired(); });
  std::shared_ptr<const RayTriangles> triangles = make_ray_triangles(geometry);
  // Looked up afresh: the sweep above also erased the empty entry made for this geometry, so the
  // earlier reference no longer refers to anything.
  made[geometry.get()] = triangles;
  return triangles;
}
