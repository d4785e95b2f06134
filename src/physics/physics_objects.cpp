// Physics objects of scene objects: the shape from the model's base name, poses between the
// scene and the physics world, removal and disabling.

#include "physics/physics_world.h"

#include "physics/axis_map.h"
#include "physics/shape_rules.h"
#include "platform/platform_log.h"
#include "scene/scene_object.h"
#include "scene/scene_proxie.h"

#include <cmath>
#include <cstdint>

static Vector3 origin_offset() {
  if (!g_scene_proxie) return {};
  const float* o = g_scene_proxie->origin_offset;
  return {o[0], o[1], o[2]};
}

static bool is_trimesh(dGeomID g) { return g && dGeomGetClass(g) == dTriMeshClass; }

// The owner's physics object is centred on its combined box, except for a triangle mesh, whose
// vertices are already in the object's own frame.
static bool centred_on_bounds(const SceneObject& owner, dGeomID g) {
  return owner.type_code == OBJ_MESH && !is_trimesh(g);
}

static Vector3 bounds_centre(const SceneObject& o) { return (o.bounds_min + o.bounds_max) * 0.5f; }

int PhysicsWorld::add_object(SceneObject* object) {
  if (!object || object->type_code != OBJ_MESH) return kNoIndex;
  ShapeChoice shape = choose_shape(*object);
  const float mass = mass_parameter;
  int i = kNoIndex;
  switch (shape.kind) {
    case ShapeKind::box:
      i = add_box(shape.size[0], shape.size[1], shape.size[2], mass, object);
      break;
    case ShapeKind::sphere: i = add_sphere(shape.size[0], mass, object); break;
    case ShapeKind::cylinder: i = add_cylinder(shape.size[0], shape.size[1], mass, object); break;
    case ShapeKind::capsule: i = add_capsule(shape.size[0], shape.size[1], mass, object); break;
    case ShapeKind::axis_cylinder:
      i = add_axis_cylinder(shape.size[0], shape.size[1], mass, object, shape.turn);
      break;
    case ShapeKind::trimesh:
      i = add_trimesh(shape.size[0], shape.size[1], shape.size[2], mass, object);
      break;
  }
  if (i >= 0) push_pose(i);
  return i;
}

// Whether ODE can take the rotation: it makes its rows orthogonal and aborts on one of no
// length, which an object scaled to nothing along one axis leaves (its columns may all be
// whole). A rotation that turns a frame has a determinant near 1 or -1.
static bool turns_a_frame(const dMatrix3 r) {
  double det = r[0] * (r[5] * r[10] - r[6] * r[9]) - r[1] * (r[4] * r[10] - r[6] * r[8]) +
               r[2] * (r[4] * r[9] - r[5] * r[8]);
  return std::isfinite(det) && std::fabs(det) > 1e-6;
}

void PhysicsWorld::set_pose(const Matrix& pose, int i) {
  if (i < 0 || i >= object_count) return;
  dBodyID body = bodies[i];
  dGeomID geom = geoms[i];
  if (!body && !geom) return;
  dMatrix3 r;
  dReal p[3];
  scene_pose_to_physics(pose, r, p);
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
    platform_log("physics: object %d: pose without a position ignored", i);
    return;
  }
  bool rotation_usable = turns_a_frame(r);
  if (body) {
    dBodySetPosition(body, p[0], p[1], p[2]);
    if (rotation_usable) dBodySetRotation(body, r);
  } else {
    dGeomSetPosition(geom, p[0], p[1], p[2]);
    if (rotation_usable) dGeomSetRotation(geom, r);
  }
}

namespace {

// Where ODE keeps an object's pose: its body's, or without one its geom's. The pointers stay
// valid as long as the body or geom does.
struct PoseSource {
  const dReal* rotation = nullptr;
  const dReal* position = nullptr;
};

PoseSource pose_source(dBodyID body, dGeomID geom) {
  if (body) return {dBodyGetRotation(body), dBodyGetPosition(body)};
  if (geom) return {dGeomGetRotation(geom), dGeomGetPosition(geom)};
  return {};
}

Matrix pose_in_scene(dBodyID body, dGeomID geom) {
  const PoseSource s = pose_source(body, geom);
  return physics_pose_to_scene(s.rotation, s.position);
}

}  // namespace

void PhysicsWorld::get_pose(int i, Matrix& out) const {
  if (i < 0 || i >= object_count || (!bodies[i] && !geoms[i])) return;
  out = pose_in_scene(bodies[i], geoms[i]);
}

void PhysicsWorld::push_pose(int i) {
  if (i < 0 || i >= object_count) return;
  SceneObject* owner = owners[i];
  if (!owner || !geoms[i]) return;
  const Matrix& w = owner->world;
  Matrix pose = matrix_identity();
  Vector3 axes[3];
  for (int r = 0; r < 3; ++r) {
    axes[r] = vec3_normalize(matrix_row(w, r));
    matrix_set_row(pose, r, axes[r]);
  }
  Vector3 position = matrix_row(w, 3);
  if (centred_on_bounds(*owner, geoms[i])) {
    Vector3 c = bounds_centre(*owner);
    position += c.x * axes[0] + c.y * axes[1] + c.z * axes[2];
  }
  matrix_set_row(pose, 3, position + origin_offset());
  set_pose(pose, i);
}

// The collision library sees a triangle mesh's pose of the previous sub-step: last holds it
// and is refreshed from the geom for the next one.
static void keep_last_transform(dGeomID geom, dReal* last) {
  dGeomTriMeshSetLastTransform(geom, last);
  const dReal* r = dGeomGetRotation(geom);
  const dReal* g = dGeomGetPosition(geom);
  for (int k = 0; k < 12; ++k) last[k] = (k % 4 == 3) ? 0 : r[k];
  last[12] = g[0];
  last[13] = g[1];
  last[14] = g[2];
  last[15] = 1;
}

// The physics pose of object i, read from source, as its owner's local matrix (keeping the
// scale of its axes), then the owner's world matrix. The calls come first, so that no value of
// the pose has to be kept across one.
static void copy_pose(PhysicsWorld& w, int i, const PoseSource& source, const Vector3& offset) {
  SceneObject* owner = w.owners[i];
  dGeomID geom = w.geoms[i];
  if (!owner || !geom) return;
  Matrix& local = owner->local;
  const float scale[3] = {vec3_length(matrix_row(local, 0)), vec3_length(matrix_row(local, 1)),
                          vec3_length(matrix_row(local, 2))};
  // Only a triangle mesh keeps its last transform: knowing that, the geometry's class (a line
  // the world step has left cold) need not be read.
  dReal* last = w.trimesh_last_transforms[i];
  if (last) keep_last_transform(geom, last);
  const Matrix p = physics_pose_to_scene(source.rotation, source.position);
  Vector3 position = matrix_row(p, 3) - offset;
  if (owner->type_code == OBJ_MESH && !last) {
    Vector3 c = bounds_centre(*owner);
    position -= c.x * matrix_row(p, 0) + c.y * matrix_row(p, 1) + c.z * matrix_row(p, 2);
  }
  for (int r = 0; r < 3; ++r) {
    matrix_set_row(local, r, matrix_row(p, r) * scale[r]);
    local.m[r][3] = 0.0f;
  }
  matrix_set_row(local, 3, position);
  local.m[3][3] = 1.0f;
  owner->update_world_matrix();
}

namespace {

// What the pass over every object reads of one in ODE: its pose and, for a body, its velocities.
struct PassSource {
  PoseSource pose;
  const dReal* linear_velocity = nullptr;
  const dReal* angular_velocity = nullptr;
};

inline PassSource pass_source(dBodyID body, dGeomID geom) {
  if (!body) return {pose_source(body, geom)};
  return {pose_source(body, geom), dBodyGetLinearVel(body), dBodyGetAngularVel(body)};
}

// Every line of the owner that copy_pose reads or writes: from its start (the table pointer,
// the flags, the world matrix) to the end of its bounds (local and the bounds beside it).
void prefetch_pose_lines(const SceneObject& owner) {
  constexpr int kLine = 64;
  const char* first = reinterpret_cast<const char*>(&owner);
  const char* last = reinterpret_cast<const char*>(&owner.bounds_max + 1) - 1;
  for (const char* line = first; line < last; line += kLine) __builtin_prefetch(line);
  __builtin_prefetch(last);
}

void prefetch_pass_lines(const PassSource& s, const SceneObject* owner) {
  if (s.pose.rotation) {
    __builtin_prefetch(s.pose.position);
    __builtin_prefetch(s.pose.rotation);
    __builtin_prefetch(s.pose.rotation + 8);
  }
  if (owner) prefetch_pose_lines(*owner);
}

}  // namespace

void PhysicsWorld::pull_pose(int i) {
  if (i < 0 || i >= object_count) return;
  copy_pose(*this, i, pose_source(bodies[i], geoms[i]), origin_offset());
}

int PhysicsWorld::pull_all_poses() {
  const Vector3 offset = origin_offset();
  // After the world step the bodies are cold; asking for the next ones early hides the wait.
  // The places asked for are kept for when their turn comes.
  constexpr int kAhead = 4;
  PassSource ahead[kAhead];
  for (int i = 0; i < kAhead && i < object_count; ++i) ahead[i] = pass_source(bodies[i], geoms[i]);
  int too_fast = kNoIndex;
  for (int i = 0; i < object_count; ++i) {
    PassSource& slot = ahead[i % kAhead];
    const PassSource here = slot;
    if (i + kAhead < object_count) {
      slot = pass_source(bodies[i + kAhead], geoms[i + kAhead]);
      prefetch_pass_lines(slot, owners[i + kAhead]);
    }
    copy_pose(*this, i, here.pose, offset);
    if (too_fast == kNoIndex && here.linear_velocity &&
        beyond_limits(here.linear_velocity, here.angular_velocity))
      too_fast = i;
  }
  return too_fast;
}

dBodyID body_of(int index) {
  PhysicsWorld* physics = g_physics;
  if (!physics || index < 0 || index >= physics->object_count) return nullptr;
  return physics->bodies[index];
}

void PhysicsWorld::rebuild(bool restore) {
  if (rebuild_hook) rebuild_hook(restore);
}

void PhysicsWorld::remove_object(int i) {
  if (i < 0 || i >= object_count) return;
  destroy_object_parts(i);
  for (int k = i; k + 1 < object_count; ++k) {
    bodies[k] = bodies[k + 1];
    geoms[k] = geoms[k + 1];
    owners[k] = owners[k + 1];
    contact_partners[k] = contact_partners[k + 1];
    trimesh_vertices[k] = trimesh_vertices[k + 1];
    trimesh_indices[k] = trimesh_indices[k + 1];
    trimesh_last_transforms[k] = trimesh_last_transforms[k + 1];
    if (geoms[k]) dGeomSetData(geoms[k], reinterpret_cast<void*>(static_cast<intptr_t>(k + 1)));
  }
  empty_row(object_count - 1);
  --object_count;
}

void PhysicsWorld::disable_body(int i) {
  if (i < 0 || i >= object_count || !bodies[i]) return;
  dBodyDisable(bodies[i]);
}

void PhysicsWorld::disable_owner_bodies(SceneObject* owner) {
  if (!owner) return;
  for (int i = 0; i < object_count; ++i) {
    if (owners[i] != owner) continue;
    if (bodies[i]) dBodyDisable(bodies[i]);
    owner->enabled = false;
  }
}
