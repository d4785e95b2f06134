#include "physics/physics_world.h"

#include "physics/physics_library.h"
#include "platform/atomic_file.h"
#include "platform/platform_log.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

PhysicsWorld* g_physics = nullptr;

PhysicsWorld::PhysicsWorld() {
  set_defaults();
  zero_tables();
  load_settings();
}

PhysicsWorld::~PhysicsWorld() {
  destroy();
  release_step_threads();
  if (!save_settings()) report_failed_write_at_exit("ode.ini");
}

void PhysicsWorld::empty_row(int i) {
  bodies[i] = nullptr;
  geoms[i] = nullptr;
  owners[i] = nullptr;
  contact_partners[i] = 0;
  trimesh_vertices[i] = nullptr;
  trimesh_indices[i] = nullptr;
  trimesh_last_transforms[i] = nullptr;
}

void PhysicsWorld::zero_tables() {
  for (int i = 0; i < kPhysicsObjects; ++i) empty_row(i);
  for (dJointID& j : joints) j = nullptr;
}

namespace {
constexpr int kHashSpaceLeastLevel = 2;      // cells of 4 units
constexpr int kHashSpaceGreatestLevel = 10;  // ODE's own: larger boxes are tested with all
}  // namespace

void PhysicsWorld::create() {
  open_physics_library();
  if (world) destroy();
  world = dWorldCreate();
  space = dHashSpaceCreate(nullptr);
  // The hash space turns positions into int cell numbers; with cells no smaller than 4 units
  // every position a file may hold (up to 1e9 for a robot, its components and their parts each)
  // stays inside int, where the default 1/8 unit cells overflow at 2.7e8 and abort.
  dHashSpaceSetLevels(space, kHashSpaceLeastLevel, kHashSpaceGreatestLevel);
  contact_group = dJointGroupCreate(0);
  dWorldSetGravity(world, 0, 0, -9.81);
  ground_plane = dCreatePlane(space, 0, 0, 1, 0);
  apply_step_threads();
}

void PhysicsWorld::destroy_object_parts(int i) {
  if (bodies[i]) dBodyDestroy(bodies[i]);
  if (geoms[i]) {
    // A triangle mesh's data object lives exactly as long as its geom.
    dTriMeshDataID data =
        dGeomGetClass(geoms[i]) == dTriMeshClass ? dGeomTriMeshGetTriMeshDataID(geoms[i]) : nullptr;
    dGeomDestroy(geoms[i]);
    if (data) dGeomTriMeshDataDestroy(data);
  }
  std::free(trimesh_vertices[i]);
  std::free(trimesh_indices[i]);
  std::free(trimesh_last_transforms[i]);
  empty_row(i);
}

void PhysicsWorld::clear() {
  for (int j = 0; j < joint_count; ++j)
    if (joints[j]) dJointDestroy(joints[j]);
  for (int i = 0; i < object_count; ++i) destroy_object_parts(i);
  joint_count = 0;
  object_count = 0;
  zero_tables();
}

void PhysicsWorld::destroy() {
  clear();
  if (ground_plane) dGeomDestroy(ground_plane);
  if (contact_group) dJointGroupDestroy(contact_group);
  if (space) dSpaceDestroy(space);
  if (world) dWorldDestroy(world);
  ground_plane = nullptr;
  contact_group = nullptr;
  space = nullptr;
  world = nullptr;
}

int PhysicsWorld::append_object(dBodyID body, dGeomID geom, SceneObject* owner) {
  int i = object_count;
  if (body) dGeomSetBody(geom, body);
  dGeomSetData(geom, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
  bodies[i] = body;
  geoms[i] = geom;
  owners[i] = owner;
  contact_partners[i] = 0;
  ++object_count;
  return i;
}

dBodyID PhysicsWorld::make_body(dMass& m, const char* shape) {
  if (!(m.mass > 0) || !std::isfinite(m.mass)) {
    platform_log("physics: %s refused, its mass %g is not positive", shape, m.mass);
    return nullptr;
  }
  dBodyID body = dBodyCreate(world);
  dBodySetMass(body, &m);
  return body;
}

int PhysicsWorld::object_of_geom(dGeomID g) const {
  if (!g || g == ground_plane) return kNoIndex;
  intptr_t tag = reinterpret_cast<intptr_t>(dGeomGetData(g));
  int i = static_cast<int>(tag) - 1;
  if (tag > 0 && i < object_count && geoms[i] == g) return i;
  // Someone replaced the tag: fall back to searching the table.
  for (int k = 0; k < object_count; ++k)
    if (geoms[k] == g) return k;
  return kNoIndex;
}

int PhysicsWorld::object_of_body(dBodyID b) const {
  if (!b) return kNoIndex;
  for (int i = 0; i < object_count; ++i)
    if (bodies[i] == b) return i;
  return kNoIndex;
}
