// Bounds, radii and the point, object, ray, height, rectangle and frustum queries.

#include "scene/frustum.h"
#include "scene/ray_triangle.h"
#include "scene/scene_object.h"
#include "scene/view_matrices.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Queries = SceneFixture;

void expect_vec(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// The distance is compared only for cases with hit set; a miss must leave the caller's value
// alone.
struct TriangleCase {
  const char* what;
  Vector3 origin;
  Vector3 direction;
  Vector3 a, b, c;
  bool hit;
  float distance;
};

// The distance runs along the ray with its sign turned round: negative in front of the origin,
// positive behind it. The slanted ray falls 0.8 per unit from y = 4, so it lands after 5 units at
// z = −2.75 + 3 = 0.25 and gives −5, not the height of 4. For a downward probe from y = 0 this
// sign makes the distance equal the surface's height.
TEST(RayTriangle, OneSidedWithTheSignedDistance) {
  // (0,0,0), (0,0,1), (1,0,0): the normal (b − a) × (c − a) points up.
  const Vector3 a = {0, 0, 0}, b = {0, 0, 1}, c = {1, 0, 0};
  const TriangleCase cases[] = {
      {"from above, against the normal", {0.25f, 5, 0.25f}, {0, -1, 0}, a, b, c, true, -5},
      {"swapped winding is not hit", {0.25f, 5, 0.25f}, {0, -1, 0}, a, c, b, false, 0},
      {"along the normal is not hit", {0.25f, -5, 0.25f}, {0, 1, 0}, a, b, c, false, 0},
      {"starting past it: hit behind the origin", {0.25f, -2, 0.25f}, {0, -1, 0}, a, b, c, true, 2},
      {"height probe above y = 0",
       {0.25f, 0, 0.25f},
       {0, -1, 0},
       {0, 3, 0},
       {0, 3, 1},
       {1, 3, 0},
       true,
       3},
      {"height probe below y = 0",
       {0.25f, 0, 0.25f},
       {0, -1, 0},
       {0, -1, 0},
       {0, -1, 1},
       {1, -1, 0},
       true,
       -1},
      {"parallel to the plane", {-1, 0, 0.25f}, {1, 0, 0}, a, b, c, false, 0},
      {"outside the far edge", {0.75f, 5, 0.75f}, {0, -1, 0}, a, b, c, false, 0},
      {"outside beside a corner", {-0.1f, 5, 0.5f}, {0, -1, 0}, a, b, c, false, 0},
      {"on a corner", {0, 5, 0}, {0, -1, 0}, a, b, c, true, -5},
      {"slanted ray", {0.25f, 4, -2.75f}, {0, -0.8f, 0.6f}, a, b, c, true, -5},
  };
  for (const TriangleCase& t : cases) {
    // 123 is a marker that none of the cases expects, so a write on a miss shows up.
    float distance = 123;
    EXPECT_EQ(intersect_ray_triangle(t.origin, t.direction, t.a, t.b, t.c, distance), t.hit)
        << t.what;
    if (t.hit) EXPECT_NEAR(distance, t.distance, 1e-5f) << t.what;
    else EXPECT_EQ(distance, 123) << t.what << ": distance written on a miss";
  }
}

TEST_F(Queries, CombinedBoxSeedsFromTheOwnBoxAndTreatsZeroCornersAsUnset) {
  SceneObject parent;
  parent.own_min = {0, 0, 0};  // exactly zero: the first child's corner replaces it
  parent.own_max = {1, 1, 1};
  SceneObject child;
  child.own_min = {-1, -1, -1};
  child.own_max = {1, 1, 1};
  // The child's box of −1 to 1 lands at 4 to 6 in the parent. The minimum becomes 4 although the
  // parent's own corner at 0 is lower, because a zero corner counts as unset.
  child.set_position(5, 5, 5);
  parent.add_child(&child);
  parent.compute_bounds();
  expect_vec(parent.bounds_min, {4, 4, 4});
  expect_vec(parent.bounds_max, {6, 6, 6});

  // Scaled by the diagonal of local; a child out of the bounds does not count.
  parent.scale_by(2, 1, 1);
  SceneObject skipped;
  skipped.own_max = {100, 100, 100};
  skipped.in_bounds = false;
  parent.add_child(&skipped);
  // A corner other than zero takes part again: −1 doubled on x gives −2. The child's 4 to 6
  // becomes 8 to 12 on x, and the skipped child's 100 would show at once in the maximum.
  parent.own_min = {-1, -1, -1};
  parent.compute_bounds();
  expect_vec(parent.bounds_min, {-2, -1, -1});
  expect_vec(parent.bounds_max, {12, 6, 6});

  // Without in_bounds the own box is left out: the box starts at zero.
  parent.in_bounds = false;
  parent.compute_bounds();
  expect_vec(parent.bounds_min, {8, 4, 4});
  expect_vec(parent.bounds_max, {12, 6, 6});

  // A disabled object returns before writing, so the 7s put in by hand survive.
  parent.enabled = false;
  parent.bounds_min = {7, 7, 7};
  parent.compute_bounds();
  expect_vec(parent.bounds_min, {7, 7, 7});
  // The children are locals, so they are detached while all the objects still exist.
  parent.remove_child(&child);
  parent.remove_child(&skipped);
}

TEST_F(Queries, RadiusOfAScaledObjectWithAChild) {
  SceneObject parent;
  parent.own_radius = 1;
  SceneObject child;
  child.own_radius = 0.5f;
  child.set_position(1, 1, 0);
  parent.add_child(&child);
  parent.scale_by(2, 1, 1);
  // The child's centre (1, 1, 0) is stretched to (2, 1, 0), √5 away, and its radius of 0.5 is
  // added to give about 2.74. That beats the parent's own 1 × 2 = 2. No compute_radius call is
  // needed after scale_by.
  EXPECT_NEAR(parent.radius, std::sqrt(5.0f) + 0.5f, 1e-5f);
  EXPECT_NEAR(child.radius, 0.5f, 1e-6f);
  // Writing own_radius directly does not refresh the combined radius, hence the explicit call. Now
  // 3 × 2 = 6 exceeds the child's reach of about 2.74.
  parent.own_radius = 3;
  parent.compute_radius();
  EXPECT_NEAR(parent.radius, 6.0f, 1e-5f);
  parent.remove_child(&child);
}

struct PointCase {
  const char* what;
  Vector3 point;
  bool hit;
};

// The node only gates the query, and its leaf gives the answer. The gate is a cube, not a sphere:
// the corner case is 2.5 off on each axis, about 4.33 from the centre, and still passes.
TEST_F(Queries, PointTestsUseAStrictMargin) {
  // Centre (10, 0, 0), radius 1, margin 2: the cube reaches 3 either way, exclusive.
  SceneObject node;
  node.set_position(10, 0, 0);
  node.radius = 1;
  AnsweringLeaf leaf;
  node.add_child(&leaf);
  const PointCase cases[] = {
      {"centre", {10, 0, 0}, true},
      {"just inside on x", {12.999f, 0, 0}, true},
      {"exactly the margin on x", {13, 0, 0}, false},
      {"exactly the margin on -x", {7, 0, 0}, false},
      {"exactly the margin on y", {10, 3, 0}, false},
      {"exactly the margin on z", {10, 0, -3}, false},
      {"a corner inside", {12.5f, 2.5f, 2.5f}, true},
  };
  for (const PointCase& c : cases) {
    SceneObject* result = nullptr;
    EXPECT_EQ(node.hit_point(c.point.x, c.point.y, c.point.z, result), c.hit) << c.what;
    EXPECT_EQ(result, c.hit ? &leaf : nullptr) << c.what;
    // Cleared before each query so that a leaf left by the previous one cannot pass for an answer.
    result = nullptr;
    EXPECT_EQ(node.test_point(c.point.x, c.point.y, c.point.z, result), c.hit) << c.what;
    SceneObject other;
    other.set_position(c.point.x, c.point.y, c.point.z);
    result = nullptr;
    EXPECT_EQ(node.hit_object(&other, result), c.hit) << c.what << " (object)";
  }
  // The margin is shared through the hub. The reach is now 1 + 0.5 = 1.5, so 11.5 lies exactly on
  // the excluded edge and 11.4 is inside.
  proxie->pick_margin = 0.5f;
  SceneObject* result = nullptr;
  EXPECT_FALSE(node.hit_point(11.5f, 0, 0, result));
  EXPECT_TRUE(node.hit_point(11.4f, 0, 0, result));
  node.pickable = false;
  EXPECT_FALSE(node.hit_point(10, 0, 0, result));
  node.pickable = true;
  node.enabled = false;
  EXPECT_FALSE(node.hit_point(10, 0, 0, result));
  node.remove_child(&leaf);
}

TEST_F(Queries, APlainNodeWithoutChildrenAnswersNothing) {
  SceneObject node;
  // The radius is huge so that the bounds cannot be what rejects these queries; the node has no
  // child to pass them to.
  node.radius = 1000;
  SceneObject* result = nullptr;
  float distance = 0;
  EXPECT_FALSE(node.hit_point(0, 0, 0, result));
  SceneObject other;
  EXPECT_FALSE(node.hit_object(&other, result));
  // ray_pick takes the direction first and the origin second, the reverse of
  // intersect_ray_triangle.
  EXPECT_FALSE(node.ray_pick({0, 0, 1}, {0, 0, -5}, result, distance));
  float height = -100;
  node.probe_height(0, 0, height, result);
  EXPECT_EQ(height, -100);
  EXPECT_EQ(result, nullptr);
}

// A group behind the origin must still pass the ray on, since the bounding test measures only how
// far the line passes from the centre. The first ray goes through the centre and reaches the
// child; the second passes 1.5 away from a radius of 1, so the count stays at 1.
TEST_F(Queries, RayBoundingTestIsAgainstTheWholeLine) {
  SceneObject group;
  group.set_position(0, 0, -10);  // behind the ray's origin
  group.radius = 1;
  CountingObject child;
  group.add_child(&child);
  SceneObject* result = nullptr;
  float distance = 0;
  group.ray_pick({0, 0, 1}, {0, 0, 0}, result, distance);
  EXPECT_EQ(child.ray_queries, 1);
  group.ray_pick({0, 0, 1}, {0, 1.5f, 0}, result, distance);  // the line passes 1.5 away
  EXPECT_EQ(child.ray_queries, 1);
  group.remove_child(&child);
}

// The floor-facing triangle a ray along +z meets: normal (b − a) × (c − a) along -z.
TriangleObject* wall_at(SceneObject& parent, float z) {
  auto* wall = new TriangleObject({-1, -1, 0}, {0, 1, 0}, {1, -1, 0});
  // The tests here never delete the wall themselves; the flag hands it to the tree.
  wall->owned = true;
  parent.add_child(wall);
  wall->set_position(0, 0, z);
  return wall;
}

// pick_distance is both the limit and the best hit so far. With the far wall first it shrinks from
// 1000 to 5 and then to 3; with the near wall first it drops to 3 at once and the wall at 5 no
// longer qualifies.
TEST_F(Queries, TheNearestHitWinsWhateverTheVisitingOrder) {
  for (bool near_first : {true, false}) {
    SceneObject root;
    root.radius = 100;
    SceneObject group;  // a group in between must pass the query on
    group.radius = 100;
    root.add_child(&group);
    TriangleObject* near_wall = nullptr;
    TriangleObject* far_wall = nullptr;
    if (near_first) {
      near_wall = wall_at(group, 3);
      far_wall = wall_at(group, 5);
    } else {
      far_wall = wall_at(group, 5);
      near_wall = wall_at(group, 3);
    }
    SceneObject* result = nullptr;
    float distance = 0;
    // The limit lives on the hub and is narrowed by each accepted hit, so it has to be set again
    // before every new pick.
    proxie->pick_distance = 1000;
    root.ray_pick({0, 0, 1}, {0, 0, 0}, result, distance);
    EXPECT_EQ(result, near_wall) << (near_first ? "near first" : "far first");
    EXPECT_NEAR(proxie->pick_distance, 3.0f, 1e-5f);

    // Beyond the accepted range: nothing.
    result = nullptr;
    proxie->pick_distance = 2.5f;
    root.ray_pick({0, 0, 1}, {0, 0, 0}, result, distance);
    EXPECT_EQ(result, nullptr);
    (void)far_wall;
    // The group is a local, so it is taken out of the root before it releases its walls.
    root.remove_child(&group);
    group.release();
  }
}

TEST_F(Queries, ARayStartingPastATriangleOrMeetingItsBackMisses) {
  SceneObject root;
  root.radius = 100;
  wall_at(root, 3);
  SceneObject* result = nullptr;
  float distance = 0;
  proxie->pick_distance = 1000;
  // The triangle test alone would report a hit here, with the distance +1 for a wall one unit
  // behind the origin. The pick has to turn down such positive distances.
  root.ray_pick({0, 0, 1}, {0, 0, 4}, result, distance);  // the wall is behind the origin
  EXPECT_EQ(result, nullptr);
  root.ray_pick({0, 0, -1}, {0, 0, 10}, result, distance);  // from the back
  EXPECT_EQ(result, nullptr);
  // A rejected hit must not narrow the limit, or later candidates would be lost.
  EXPECT_EQ(proxie->pick_distance, 1000);
  root.release();
}

TEST_F(Queries, HeightProbeKeepsTheHighestUpwardSurface) {
  for (bool high_first : {true, false}) {
    SceneObject root;
    root.radius = 50;
    auto floor_at = [&](float h) {
      // With this corner order (b − a) × (c − a) points along +y, so a downward probe meets the
      // front of the triangle.
      auto* t = new TriangleObject({-5, 0, -5}, {0, 0, 5}, {5, 0, -5});
      t->owned = true;
      root.add_child(t);
      t->set_position(0, h, 0);
      return t;
    };
    TriangleObject* high = nullptr;
    TriangleObject* low = nullptr;
    if (high_first) {
      high = floor_at(3);
      low = floor_at(-1);
    } else {
      low = floor_at(-1);
      high = floor_at(3);
    }
    // The height is read as well as written: a surface counts only if it lies above the value
    // passed in. Starting far below lets −1 be accepted and then replaced by 3, in either order.
    float height = -1e6f;
    SceneObject* result = nullptr;
    root.probe_height(0.5f, 0.5f, height, result);
    EXPECT_NEAR(height, 3.0f, 1e-5f);
    EXPECT_EQ(result, high);
    (void)low;

    // Outside the square of the radius nothing is probed.
    height = -1e6f;
    result = nullptr;
    root.probe_height(60, 0, height, result);
    EXPECT_EQ(result, nullptr);
    root.release();
  }
}

// The callback receives only the leaf, so the visited list has to be global, and each use must
// clear it first.
std::vector<SceneObject*> g_visited;
void record_leaf(SceneObject* leaf) { g_visited.push_back(leaf); }

// Only nodes without children are reported, in child order, so root and group are absent. The
// hidden leaf is itself enabled and pickable, but its disabled parent stops the walk before
// reaching it.
TEST_F(Queries, RectangleSelectionVisitsOnlyEnabledPickableLeaves) {
  SceneObject root, group, leaf1, leaf2, hidden_group, hidden_leaf, locked;
  root.add_child(&group);
  group.add_child(&leaf1);
  group.add_child(&leaf2);
  root.add_child(&hidden_group);
  hidden_group.add_child(&hidden_leaf);
  hidden_group.enabled = false;
  root.add_child(&locked);
  locked.pickable = false;
  g_visited.clear();
  root.select_in_rectangle(record_leaf);
  EXPECT_EQ(g_visited, (std::vector<SceneObject*>{&leaf1, &leaf2}));
  root.release();
  group.release();
  hidden_group.release();
}

TEST_F(Queries, FrustumTest) {
  Matrix view = matrix_identity();  // camera at the origin looking along +z
  // A right angle of view at aspect 1 puts the side planes at |x| = z and |y| = z, which keeps the
  // numbers below easy to follow.
  Matrix projection = matrix_perspective_fov_lh(3.14159265f / 2, 1.0f, 0.25f, 1000.0f);
  proxie->camera_view = &view;
  proxie->camera_projection = &projection;

  SceneObject close;
  close.set_position(0, 0, 0.005f);
  close.radius = 1;
  EXPECT_TRUE(close.is_visible());  // the camera is inside the sphere
  close.radius = 0.001f;
  EXPECT_FALSE(close.is_visible());  // centre too close in front

  SceneObject side;
  side.set_position(10, 0, 5);
  side.radius = 1;
  EXPECT_FALSE(side.is_visible());  // 9 beyond the side plane at 5
  side.radius = 6;
  EXPECT_TRUE(side.is_visible());  // reaches in
  // The radius is taken off along the axis: 10 − 6 = 4 is within 5, while 10 − 4 = 6 is not. The
  // slanted plane is only about 3.5 away at right angles, so a true sphere test would also accept
  // radius 4.
  side.set_position(0, -10, 5);
  EXPECT_TRUE(side.is_visible());
  side.radius = 4;
  EXPECT_FALSE(side.is_visible());

  SceneObject behind;
  behind.set_position(0, 0, -20);
  behind.radius = 1;
  EXPECT_FALSE(behind.is_visible());
  // With culling off, is_in_view accepts the same object that is_visible has just refused.
  app->culling_off = 1;
  behind.camera_distance = 20;
  EXPECT_TRUE(is_in_view(behind));

  // The hub holds plain pointers to the two local matrices, so they are pointed back at its own
  // identity before the locals go away.
  proxie->camera_view = &proxie->identity;
  proxie->camera_projection = &proxie->identity;
}

TEST_F(Queries, WorldToLocalAndRelativeVelocity) {
  SceneObject listener, source;
  listener.set_position(1, 2, 3);
  listener.set_axis_scale(2, 2, 2);
  source.set_position(5, 2, 3);
  Vector3 out;
  listener.world_to_local(source, out);
  expect_vec(out, {2, 0, 0});  // in the listener's frame, scale included
  // The inverse is cached and world_to_local refreshes it. The rotation below must mark it stale
  // again, or the next call would still return (2, 0, 0).
  EXPECT_FALSE(listener.inverse_stale);
  listener.rotate_ypr(3.14159265f / 2, 0, 0);  // its x axis now points along world -z
  listener.world_to_local(source, out);
  expect_vec(out, {0, 0, 2});

  proxie->step_dt = 0.5f;
  // The displacements are per step: (−1 − 1) / 0.5 = −4 along world z. That is 4 along the
  // listener's turned x axis, and its scale of 2 halves it to 2.
  source.displacement = {0, 0, -1};
  listener.displacement = {0, 0, 1};
  listener.relative_velocity(source, out);
  expect_vec(out, {2, 0, 0});  // -4 along world z, a quarter in doubled axes, along its x
  // A zero step gives zero velocity instead of a division by zero.
  proxie->step_dt = 0;
  listener.relative_velocity(source, out);
  expect_vec(out, {0, 0, 0});
}

}  // namespace
