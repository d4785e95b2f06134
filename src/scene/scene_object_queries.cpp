// Bounds, radii and the queries over the world tree. The base versions prune by bounding
// volumes and ask the children; classes with geometry add their own test and report hits.

#include "scene/scene_object.h"

#include "platform/no_index.h"
#include "scene/ray_bounds.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

static Vector3 scaled_by(const Vector3& v, const Vector3& g) {
  return {v.x * g.x, v.y * g.y, v.z * g.z};
}

void SceneObject::compute_bounds() {
  if (!enabled) return;
  // The box lives in the local frame scaled by the diagonal of local; children's rotations
  // are not taken into account.
  Vector3 g = {local.m[0][0], local.m[1][1], local.m[2][2]};
  if (in_bounds) {
    bounds_min = scaled_by(own_min, g);
    bounds_max = scaled_by(own_max, g);
  } else {
    bounds_min = {};
    bounds_max = {};
  }
  for (int i = 0; i < child_count; ++i) {
    SceneObject* child = children[i];
    if (!child->in_bounds) continue;
    child->compute_bounds();
    Vector3 p = child->local_position();
    Vector3 c_min = scaled_by(p + child->bounds_min, g);
    Vector3 c_max = scaled_by(p + child->bounds_max, g);
    // A corner that is exactly zero counts as not yet set.
    if (bounds_min == Vector3{}) {
      bounds_min = c_min;
    } else {
      bounds_min = {std::min(bounds_min.x, c_min.x), std::min(bounds_min.y, c_min.y),
                    std::min(bounds_min.z, c_min.z)};
    }
    if (bounds_max == Vector3{}) {
      bounds_max = c_max;
    } else {
      bounds_max = {std::max(bounds_max.x, c_max.x), std::max(bounds_max.y, c_max.y),
                    std::max(bounds_max.z, c_max.z)};
    }
  }
}

void SceneObject::compute_radius() {
  if (!enabled) return;
  float l0 = vec3_length(matrix_row(local, 0));
  float l1 = vec3_length(matrix_row(local, 1));
  float l2 = vec3_length(matrix_row(local, 2));
  radius = own_radius * std::max({l0, l1, l2});
  for (int i = 0; i < child_count; ++i) {
    SceneObject* child = children[i];
    child->compute_radius();
    Vector3 p = child->local_position();
    float d = vec3_length({p.x * l0, p.y * l1, p.z * l2});
    radius = std::max(radius, d + child->radius);
  }
  publish_sphere();
}

void SceneObject::set_radius(float r) {
  radius = r;
  publish_sphere();
}

void SceneObject::mark_without_own_ray_hits() {
  without_own_ray_hits_ = true;
  publish_spheres_upward();
}

// Each node from this one up decides from its children's kept answers, so that no publish
// walks a subtree.
void SceneObject::publish_spheres_upward() {
  for (SceneObject* node = this; node; node = node->parent) {
    node->nothing_to_hit_ = node->children_and_kind_hold_nothing_to_hit();
    node->publish_sphere();
  }
}

bool SceneObject::children_and_kind_hold_nothing_to_hit() const {
  if (!without_own_ray_hits_) return false;
  for (int i = 0; i < child_count; ++i) {
    const SceneObject* child = children[i];  // release() empties the slots one by one
    if (child && !child->nothing_to_hit_) return false;
  }
  return true;
}

bool SceneObject::child_spheres_hold_the_children() const {
  if (nothing_to_hit_ != children_and_kind_hold_nothing_to_hit()) return false;
  for (int i = 0; i < child_count; ++i) {
    const SceneObject& child = *children[i];
    if (child.index_in_parent != i ||
        !child_spheres.holds(i, child.world, child.radius, child.query_reach()))
      return false;
    if (!child.child_spheres_hold_the_children()) return false;
  }
  return true;
}

// Whether (x, y, z) lies strictly inside the cube of half size pick_margin + radius around the
// world position.
static bool near_point(const SceneObject& object, float x, float y, float z) {
  float r = scene_shared_state().pick_margin + object.radius;
  Vector3 w = object.world_position();
  return std::fabs(x - w.x) < r && std::fabs(z - w.z) < r && std::fabs(y - w.y) < r;
}

bool SceneObject::hit_point(float x, float y, float z, SceneObject*& result) {
  if (!enabled || !pickable || !near_point(*this, x, y, z)) return false;
  for (int i = 0; i < child_count; ++i)
    if (children[i]->hit_point(x, y, z, result)) return true;
  return false;
}

bool SceneObject::test_point(float x, float y, float z, SceneObject*& result) {
  return SceneObject::hit_point(x, y, z, result);
}

bool SceneObject::hit_object(SceneObject* other, SceneObject*& result) {
  if (!other || !enabled || !pickable) return false;
  Vector3 p = other->world_position();
  if (!near_point(*this, p.x, p.y, p.z)) return false;
  for (int i = 0; i < child_count; ++i)
    if (children[i]->hit_object(other, result)) return true;
  return false;
}

// Nearest-hit protocol: the caller sets pick_distance to the greatest distance it accepts and
// result to null, calls ray_pick on a subtree with a unit direction, and reads result and
// pick_distance. Every object that can be hit takes a hit at 0 < d < pick_distance by setting
// pick_distance to d and result to itself, so the nearest hit wins whatever the visiting order;
// of equally near hits the first in tree order wins. The return value and distance are not part
// of the protocol.
bool SceneObject::ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                           float& distance) {
  if (!enabled || !pickable || child_count == 0) return false;
  // Against the whole line through the bounding sphere, behind the origin too.
  if (line_misses_sphere(world_position() - origin, direction, radius)) return false;
  if (child_count >= kNearestFirstChildren && !exhaustive_ray_queries())
    return pick_children_nearest_first(direction, origin, result, distance);
  for (int i = 0; i < child_count; ++i)
    if (children[i]->ray_pick(direction, origin, result, distance)) return true;
  return false;
}

namespace {

using ChildByDistance = ChildSpheres::Candidate;

// One stack of candidates for every node on the way down: each query puts its node's children
// on top and takes them off when done, so the queries allocate nothing once it has grown. Its
// slots are not cleared, since each is written before it is read; a query that holds a place in
// it across a visit holds an index, as the visit may grow it.
struct CandidateStack {
  std::unique_ptr<ChildByDistance[]> slots;
  size_t size = 0, capacity = 0;

  // Room for n more on top, uncleared.
  void grow_by(size_t n) {
    if (size + n > capacity) {
      const size_t grown = std::max(size + n, 2 * capacity);
      std::unique_ptr<ChildByDistance[]> larger(new ChildByDistance[grown]);
      std::copy(slots.get(), slots.get() + size, larger.get());
      slots = std::move(larger);
      capacity = grown;
    }
    size += n;
  }
  ChildByDistance& operator[](size_t k) { return slots[k]; }
};

CandidateStack& candidate_stack() {
  static CandidateStack stack;
  return stack;
}

// The visiting order: the nearest first, and of equally near ones the first in tree order.
bool visited_before(const ChildByDistance& a, const ChildByDistance& b) {
  return a.near < b.near || (a.near == b.near && a.index < b.index);
}

// Puts on the stack the children of node that may hold a nearer hit: first those whose least
// distance is not known, in tree order, then from the returned place on the others.
size_t gather_candidates(const SceneObject& node, const Vector3& direction, const Vector3& origin) {
  CandidateStack& stack = candidate_stack();
  const size_t start = stack.size, count = static_cast<size_t>(node.child_count);
  // Room for the table's answer and, behind it, the children of known distance.
  stack.grow_by(2 * count);
  // The pre-tests every kind starts its own query with, from the table, without reading the
  // children: most lie off the line or behind the origin.
  const int found = node.child_spheres.may_hold_nearer_hits(
      node.child_count, origin, direction, scene_shared_state().pick_distance, &stack[start]);
  size_t unknown_end = start, known_end = start + count;
  for (size_t k = start; k < start + static_cast<size_t>(found); ++k) {
    const ChildByDistance candidate = stack[k];
    const SceneObject* child = node.children[candidate.index];
    // Every kind does nothing while it is disabled or not pickable: no visit.
    if (!child->enabled || !child->pickable) continue;
    stack[candidate.near == -INFINITY ? unknown_end++ : known_end++] = candidate;
  }
  std::copy(&stack[start + count], &stack[start] + (known_end - start), &stack[unknown_end]);
  stack.size = unknown_end + (known_end - (start + count));
  return unknown_end;
}

// Takes the next child to visit off stack[first, end): the one visited first of those that
// may still hold a nearer hit, or none. The others that lie wholly beyond nearest go too: the
// nearest hit only comes nearer, so they would never be visited.
int take_next(CandidateStack& stack, size_t first, size_t& end, float nearest) {
  size_t kept = first, best = end;
  for (size_t k = first; k < end; ++k) {
    if (stack[k].near > nearest) continue;
    stack[kept] = stack[k];
    if (best == end || visited_before(stack[kept], stack[best])) best = kept;
    ++kept;
  }
  end = kept;
  if (best >= kept) return kNoIndex;
  const int index = stack[best].index;
  stack[best] = stack[--end];
  return index;
}

}  // namespace

// The children in the order of their distance along the ray, so that a near hit is found early
// and the children wholly beyond it are not visited at all. The outcome stays that of the tree
// order: a child visited before an earlier sibling that already holds the nearest hit may
// take an equally near hit (it would have come first), and that is the only change to the rule.
bool SceneObject::pick_children_nearest_first(const Vector3& direction, const Vector3& origin,
                                              SceneObject*& result, float& distance) {
  CandidateStack& stack = candidate_stack();
  const size_t start = stack.size;
  const size_t known_first = gather_candidates(*this, direction, origin);
  SceneProxie& shared = scene_shared_state();
  int holder = kNoIndex;  // the child holding the nearest hit; none for one found before this node
  // A visit never leaves pick_distance above what it was before it.
  auto visit = [&](int i) {
    float nearest = shared.pick_distance;
    float limit = holder > i ? std::nextafter(nearest, INFINITY) : nearest;
    shared.pick_distance = limit;
    bool stopped = children[i]->ray_pick(direction, origin, result, distance);
    if (shared.pick_distance < limit) holder = i;
    else shared.pick_distance = nearest;
    return stopped;
  };
  bool stopped = false;
  for (size_t k = start; k < known_first && !stopped; ++k) stopped = visit(stack[k].index);
  // The visits put their own children on top of the stack's size and take them off again.
  size_t end = stack.size;
  while (!stopped) {
    const int next = take_next(stack, known_first, end, shared.pick_distance);
    if (next == kNoIndex) break;
    stopped = visit(next);
  }
  stack.size = start;
  return stopped;
}

void SceneObject::probe_height(float x, float z, float& height, SceneObject*& result) {
  if (!enabled || !pickable || child_count == 0) return;
  Vector3 w = world_position();
  if (!(std::fabs(x - w.x) < radius && std::fabs(z - w.z) < radius)) return;
  for (int i = 0; i < child_count; ++i) children[i]->probe_height(x, z, height, result);
}

void SceneObject::select_in_rectangle(LeafVisitor visit) {
  if (!enabled || !pickable || !visit) return;
  if (child_count == 0) {
    visit(this);
    return;
  }
  for (int i = 0; i < child_count; ++i) children[i]->select_in_rectangle(visit);
}

void SceneObject::world_to_local(const SceneObject& other, Vector3& out) {
  Vector3 p = other.world_position();
  transform_point(out, p.x, p.y, p.z, inverse_world_matrix());
}

void SceneObject::relative_velocity(const SceneObject& other, Vector3& out) {
  float t = scene_shared_state().step_dt;
  // No step time yet: nothing has moved, and dividing by it would give infinities.
  if (!(t > 0.0f)) {
    out = {};
    return;
  }
  const Vector3& a = other.displacement;
  const Vector3& b = displacement;
  Vector3 v = {a.x / t - b.x / t, a.y / t - b.y / t, a.z / t - b.z / t};
  out = vec3_transform_normal(v, inverse_world_matrix());
}
