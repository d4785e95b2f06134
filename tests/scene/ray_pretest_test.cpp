// The ray queries' pre-tests and their nearest-first visit: they skip boxes and spheres that
// cannot hold a nearer hit, and a crowd of meshes answers every ray exactly as the exhaustive
// query does, ties included. The triangles the queries read are made once per geometry.

#include "platform/mesh_builder.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/ray_bounds.h"
#include "scene/ray_triangle.h"
#include "scene/ray_triangles.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct BoxCase {
  const char* what;
  Vector3 origin, direction;
  float nearest;
  bool may_hold;
};

TEST(RayPretest, SkipsBoxesBehindTheOriginBeyondTheNearestHitOrBesideTheRay) {
  const Vector3 lo = {-1, -1, 4}, hi = {1, 1, 6};  // a box from z = 4 to 6
  const BoxCase cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 1}, 100, true},
      {"behind the origin", {0, 0, 10}, {0, 0, 1}, 100, false},
      {"the origin inside", {0, 0, 5}, {0, 0, 1}, 100, true},
      {"beyond the nearest hit", {0, 0, 0}, {0, 0, 1}, 3.5f, false},
      {"the nearest hit inside it", {0, 0, 0}, {0, 0, 1}, 5, true},
      {"beside the ray", {3, 0, 0}, {0, 0, 1}, 100, false},
      {"grazing a face", {1, 0, 0}, {0, 0, 1}, 100, true},
      {"a direction of another length", {0, 0, 0}, {0, 0, 0.25f}, 20, true},
      {"the same, nearest too short", {0, 0, 0}, {0, 0, 0.25f}, 15, false},
      {"slanted through it", {-5, 0, 0}, {0.6f, 0, 0.8f}, 100, true},
      {"slanted past it", {-9, 0, 0}, {0.6f, 0, 0.8f}, 100, false},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(ray_box_may_hold_nearer_hit(c.origin, c.direction, lo, hi, c.nearest), c.may_hold)
        << c.what;
  }
  // A sphere of radius 1 around (0, 0, 5).
  EXPECT_TRUE(ray_sphere_may_hold_nearer_hit({0, 0, 0}, {0, 0, 1}, {0, 0, 5}, 1, 100));
  EXPECT_FALSE(ray_sphere_may_hold_nearer_hit({0, 0, 7}, {0, 0, 1}, {0, 0, 5}, 1, 100));
  EXPECT_FALSE(ray_sphere_may_hold_nearer_hit({0, 0, 0}, {0, 0, 1}, {0, 0, 5}, 1, 3.5f));
  EXPECT_FALSE(ray_sphere_may_hold_nearer_hit({2, 0, 0}, {0, 0, 1}, {0, 0, 5}, 1, 100));
}

struct Answer {
  SceneObject* result;
  uint32_t distance_bits;
  uint32_t normal_bits[3];
  bool operator==(const Answer&) const = default;
};

uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

class RayCrowd : public ModelFixture {
 protected:
  SceneObject root;
  std::vector<Mesh*> meshes;

  Mesh* add_cube(SceneObject& parent, Vector3 at, Vector3 ypr, Vector3 scale) {
    auto* mesh = new Mesh;
    mesh->owned = true;
    EXPECT_TRUE(mesh->load_file("parts\\cube.x"));
    parent.add_child(mesh);
    mesh->set_rotation_ypr(ypr.x, ypr.y, ypr.z);
    mesh->scale_by(scale.x, scale.y, scale.z);
    mesh->set_position(at.x, at.y, at.z);
    meshes.push_back(mesh);
    return mesh;
  }

  // Cubes on a 5 × 5 grid, turned and scaled (one mirrored), two twins on the same spot as two
  // of them so that their hits tie, and one cube carrying a child cube.
  void build() {
    install("cube_face_normals.x", "parts/cube.x");
    for (int i = 0; i < 25; ++i) {
      float x = static_cast<float>(i % 5) * 3 - 6, z = static_cast<float>(i / 5) * 3 - 6;
      Vector3 scale = {1 + 0.1f * static_cast<float>(i % 3), 1, i == 7 ? -1.0f : 1.0f};
      add_cube(root, {x, 0.3f * static_cast<float>(i % 4), z},
               {0.37f * static_cast<float>(i), 0.2f, 0}, scale);
    }
    // The twins carry a child aside, which widens their spheres: the nearest-first visit
    // reaches them before the cubes they share a spot with.
    Mesh* twin = add_cube(root, {0, 0, 0}, {0.37f * 12.0f, 0.2f, 0}, {1, 1, 1});  // cube 12's spot
    add_cube(*twin, {30, 0, 0}, {0, 0, 0}, {1, 1, 1});
    twin = add_cube(root, {-6, 0, -6}, {0, 0.2f, 0}, {1, 1, 1});  // cube 0's spot
    add_cube(*twin, {30, 0, 0}, {0, 0, 0}, {1, 1, 1});
    Mesh* carrier = add_cube(root, {9, 0, 9}, {0, 0, 0}, {1, 1, 1});
    add_cube(*carrier, {0, 3, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    root.radius = 100;
    for (Mesh* m : meshes) m->update_world_matrix();
    root.compute_radius();
    root.radius = 100;
  }

  Answer pick(const Vector3& origin, const Vector3& direction, float limit, bool exhaustive) {
    set_exhaustive_ray_queries(exhaustive);
    proxie->pick_distance = limit;
    proxie->hit_normal[0] = proxie->hit_normal[1] = proxie->hit_normal[2] = 0;
    SceneObject* result = nullptr;
    float distance = 0;
    root.ray_pick(direction, origin, result, distance);
    set_exhaustive_ray_queries(false);
    return {
        result,
        bits(proxie->pick_distance),
        {bits(proxie->hit_normal[0]), bits(proxie->hit_normal[1]), bits(proxie->hit_normal[2])}};
  }

  void TearDown() override { root.release(); }
};

TEST_F(RayCrowd, EveryRayFindsWhatTheExhaustiveQueryFinds) {
  build();
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;  // 0..1
  };
  int hits = 0;
  for (int i = 0; i < 4000; ++i) {
    // From a sphere round the crowd or from inside it, towards a point of the crowd.
    float spread = i % 2 ? 30.0f : 10.0f;
    Vector3 origin = {(next() - 0.5f) * spread, (next() - 0.2f) * 4, (next() - 0.5f) * spread};
    Vector3 target = {(next() - 0.5f) * 16, (next() - 0.5f) * 2, (next() - 0.5f) * 16};
    Vector3 direction = vec3_normalize(target - origin);
    float limit = i % 3 ? 1024.0f : 6.0f;
    Answer fast = pick(origin, direction, limit, false);
    Answer reference = pick(origin, direction, limit, true);
    ASSERT_EQ(fast, reference) << "ray " << i;
    if (fast.result) ++hits;
  }
  EXPECT_GT(hits, 1000);
}

TEST_F(RayCrowd, OfEquallyNearHitsTheFirstInTreeOrderWins) {
  build();
  // Straight down onto cube 12 and the cube on its spot, and onto cube 0 and its twin.
  for (int pair : {12, 0}) {
    Vector3 above = meshes[pair]->world_position() + Vector3{0.1f, 10, 0.1f};
    Answer fast = pick(above, {0, -1, 0}, 1024, false);
    EXPECT_EQ(fast.result, meshes[pair]) << "cube " << pair;
    EXPECT_EQ(fast, pick(above, {0, -1, 0}, 1024, true)) << "cube " << pair;
  }
}

// A group as a robot is one: nothing of its own to hit, a "view" node below it. It counts the
// rays that visit it.
class CountingGroup : public SceneObject {
 public:
  CountingGroup() {
    mark_without_own_ray_hits();
    create_group_object(this, &view, "view");
  }
  bool ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                float& distance) override {
    ++visits;
    return SceneObject::ray_pick(direction, origin, result, distance);
  }
  SceneObject* view = nullptr;
  int visits = 0;
};

// A line of groups along the ray, each passing 0.1 beside it within its radius, and a cube far
// ahead: the groups hold nothing to hit, so no ray visits them, until a cube joins one below
// its view and the query finds it there; when it leaves again, they are passed by again.
TEST_F(RayCrowd, GroupsWithNothingToHitAreVisitedOnlyOnceTheyHoldSomething) {
  install("cube_face_normals.x", "parts/cube.x");
  root.radius = 1000;
  std::vector<CountingGroup*> groups;
  for (int i = 0; i < 12; ++i) {
    auto* group = new CountingGroup;
    group->owned = true;
    root.add_child(group);
    group->set_position(0.1f, 0, 3.0f * static_cast<float>(i + 1));
    group->radius = 1;
    groups.push_back(group);
  }
  Mesh* far_cube = add_cube(root, {0, 0, 100}, {0, 0, 0}, {1, 1, 1});
  ASSERT_TRUE(root.child_spheres_hold_the_children());
  auto visits = [&] {
    int n = 0;
    for (CountingGroup* g : groups) n += g->visits;
    return n;
  };

  EXPECT_EQ(pick({0, 0, 0}, {0, 0, 1}, 1024, false).result, far_cube);
  EXPECT_EQ(visits(), 0);

  Mesh* held = add_cube(*groups[5]->view, {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
  groups[5]->compute_radius();
  ASSERT_TRUE(root.child_spheres_hold_the_children());
  Answer fast = pick({0, 0, 0}, {0, 0, 1}, 1024, false);
  EXPECT_EQ(fast.result, held);
  EXPECT_EQ(fast, pick({0, 0, 0}, {0, 0, 1}, 1024, true));

  for (CountingGroup* g : groups) g->visits = 0;
  groups[5]->view->release();  // the cube goes, the view stays
  ASSERT_TRUE(root.child_spheres_hold_the_children());
  EXPECT_EQ(pick({0, 0, 0}, {0, 0, 1}, 1024, false).result, far_cube);
  EXPECT_EQ(visits(), 0);
}

}  // namespace

namespace {

// Two triangles of a unit square in z = 0 and a third one apart, corners chosen so that every
// edge is exact.
std::shared_ptr<MeshGeometry> square_and_triangle() {
  auto g = std::make_shared<MeshGeometry>();
  const float corners[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-3, 2, 4}};
  for (const auto& p : corners) g->vertices.push_back({{p[0], p[1], p[2]}, {}, {}});
  g->indices = {0, 1, 2, 0, 2, 3, 4, 0, 1};
  return g;
}

TEST(RayTriangles, HoldEveryFaceAsACornerAndTwoEdgesWithTheBoxAndReachOfTheVertices) {
  const std::shared_ptr<const MeshGeometry> g = square_and_triangle();
  const std::shared_ptr<const RayTriangles> t = ray_triangles_of(g);
  ASSERT_EQ(t->face_count, 3u);
  const RayTriangles::Face last = t->face(2);
  EXPECT_TRUE(last.a == (Vector3{-3, 2, 4}));
  EXPECT_TRUE(last.ab == (Vector3{3, -2, -4}));
  EXPECT_TRUE(last.ac == (Vector3{4, -2, -4}));
  EXPECT_TRUE(t->lo == (Vector3{-3, 0, 0}));
  EXPECT_TRUE(t->hi == (Vector3{1, 2, 4}));
  EXPECT_FLOAT_EQ(t->reach, vec3_length({-3, 2, 4}));
  ASSERT_EQ(t->runs.size(), 1u);
  EXPECT_EQ(t->runs[0].count, 3u);
  EXPECT_TRUE(t->runs[0].lo == t->lo);
  EXPECT_TRUE(t->runs[0].hi == t->hi);
  EXPECT_TRUE(t->one_run_of_the_box);
}

TEST(RayTriangles, AreSharedByTheUsersOfOneGeometryAndMadeAfreshForAnother) {
  std::shared_ptr<const MeshGeometry> first = square_and_triangle();
  std::shared_ptr<const RayTriangles> held = ray_triangles_of(first);
  EXPECT_EQ(ray_triangles_of(first), held);
  // Once the triangles and their geometry go, a new geometry (which may take the freed address)
  // gets its own.
  held.reset();
  first.reset();
  auto other = square_and_triangle();
  other->indices = {4, 0, 1};
  const std::shared_ptr<const MeshGeometry> second = other;
  const std::shared_ptr<const RayTriangles> fresh = ray_triangles_of(second);
  EXPECT_EQ(fresh->geometry, second);
  ASSERT_EQ(fresh->face_count, 1u);
  EXPECT_TRUE(fresh->face(0).a == (Vector3{-3, 2, 4}));
}

// Seven faces (so that the second quad has a lane past the end) in every orientation, rays from
// all sides, both ways round: each lane of the four-at-a-time test decides and measures as the
// one-face test does, to the bit.
TEST(RayTriangles, TestFourFacesAtOnceExactlyAsOneAtATime) {
  auto g = std::make_shared<MeshGeometry>();
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f * 4.0f - 2.0f;
  };
  for (int v = 0; v < 21; ++v) g->vertices.push_back({{next(), next(), next()}, {}, {}});
  for (std::uint16_t i = 0; i < 21; ++i) g->indices.push_back(i);
  const std::shared_ptr<const RayTriangles> t = ray_triangles_of(g);
  ASSERT_EQ(t->face_count, 7u);
  ASSERT_EQ(t->quads.size(), 2u);
  int hits = 0;
  for (int ray = 0; ray < 3000; ++ray) {
    const Vector3 origin = {next() * 2, next() * 2, next() * 2};
    const Vector3 direction = {next(), next(), next()};
    const RayLanes lanes = spread_ray(origin, direction);
    for (bool mirrored : {false, true}) {
      for (size_t q = 0; q < t->quads.size(); ++q) {
        float_lanes::Lanes distance{};
        const unsigned bits = mirrored ? intersect_ray_quad<true>(lanes, t->quads[q], distance)
                                       : intersect_ray_quad<false>(lanes, t->quads[q], distance);
        for (size_t k = 0; k < RayTriangles::kLanes && q * 4 + k < t->face_count; ++k) {
          const RayTriangles::Face f = t->face(q * 4 + k);
          float one = 0.0f;
          const bool hit = intersect_ray_triangle_edges(
              origin, direction, f.a, mirrored ? f.ac : f.ab, mirrored ? f.ab : f.ac, one);
          ASSERT_EQ(hit, ((bits >> k) & 1u) != 0) << ray << " " << q * 4 + k;
          if (!hit) continue;
          ++hits;
          const float four = distance[k];
          EXPECT_EQ(std::memcmp(&one, &four, sizeof one), 0) << ray << " " << q * 4 + k;
        }
      }
    }
  }
  EXPECT_GT(hits, 100);
}

}  // namespace
