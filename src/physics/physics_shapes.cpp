// The add_ operations: one physics object of a given shape, with a body when the owner is
// movable (or there is no owner) and a geom only otherwise.

#include "physics/physics_world.h"

#include "physics/trimesh_source.h"
#include "platform/platform_log.h"
#include "scene/scene_object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Builds physics objects from shape sizes, checking the input before anything is created. Each add
// operation first asks for a world and a free table row, then makes a mass and a body if the owner
// wants one, then a geom in the shared space, and append_object ties the two together in the next
// row. A refusal returns kNoIndex and leaves the tables as they were. With a fixed owner the mass
// is not looked at, and the geom stands alone.
static bool wants_body(const SceneObject* owner) { return owner == nullptr || owner->movable; }

// NaN fails the comparison and infinity fails isfinite, so both are turned down along with zero
// and negatives.
static bool positive(float v) { return v > 0.0f && std::isfinite(v); }

// Whether one more object can be made, with a log line when not.
static bool can_add(const PhysicsWorld& w, const char* shape) {
  if (!w.world || !w.space) {
    platform_log("physics: %s refused, there is no physics world", shape);
    return false;
  }
  // append_object writes to row object_count without a check of its own, so this test keeps it in
  // range: with 1024 objects the next row would be 1024, one past the last.
  if (w.object_count >= kPhysicsObjects) {
    platform_log("physics: %s refused, all %d objects are in use", shape, kPhysicsObjects);
    return false;
  }
  return true;
}

// Shapes with fewer than three sizes leave the rest at 1, which passes; the log line shows those
// too, so a sphere of radius -2 is reported as -2 x 1 x 1.
static bool sizes_usable(const char* shape, float a, float b = 1.0f, float c = 1.0f) {
  if (positive(a) && positive(b) && positive(c)) return true;
  platform_log("physics: %s refused, size %g x %g x %g is not positive", shape, a, b, c);
  return false;
}

int PhysicsWorld::add_box(float a, float b, float c, float mass, SceneObject* owner) {
  if (!can_add(*this, "box") || !sizes_usable("box", a, b, c)) return kNoIndex;
  dBodyID body = nullptr;
  if (wants_body(owner)) {
    dMass m;
    dMassSetZero(&m);
    // An unusable mass leaves m zeroed, and make_body then refuses it, so a movable box of mass 0
    // yields kNoIndex.
    if (positive(mass)) {
      // Unless mass_is_total is set, mass is a density: a 2 x 1 x 1 box given 3 weighs 3 as a
      // total, but 6 as a density.
      if (mass_is_total) dMassSetBoxTotal(&m, mass, a, b, c);
      else dMassSetBox(&m, mass, a, b, c);
    }
    if (!(body = make_body(m, "box"))) return kNoIndex;
  }
  return append_object(body, dCreateBox(space, a, b, c), owner);
}

int PhysicsWorld::add_sphere(float radius, float mass, SceneObject* owner) {
  if (!can_add(*this, "sphere") || !sizes_usable("sphere", radius)) return kNoIndex;
  dBodyID body = nullptr;
  if (wants_body(owner)) {
    dMass m;
    dMassSetZero(&m);
    if (positive(mass)) {
      if (mass_is_total) dMassSetSphereTotal(&m, mass, radius);
      else dMassSetSphere(&m, mass, radius);
    }
    if (!(body = make_body(m, "sphere"))) return kNoIndex;
  }
  return append_object(body, dCreateSphere(space, radius), owner);
}

// Cylinder and capsule masses lie along z (direction 3), as their geoms do.
static void set_round_mass(dMass& m, bool capsule, bool total, float mass, float radius,
                           float length) {
  dMassSetZero(&m);
  if (!positive(mass)) return;
  // ODE's capsule length leaves out the round ends: radius 1 and length 2 make a shape 4 long.
  if (capsule) {
    if (total) dMassSetCapsuleTotal(&m, mass, 3, radius, length);
    else dMassSetCapsule(&m, mass, 3, radius, length);
  } else {
    if (total) dMassSetCylinderTotal(&m, mass, 3, radius, length);
    else dMassSetCylinder(&m, mass, 3, radius, length);
  }
}

int PhysicsWorld::add_cylinder(float radius, float length, float mass, SceneObject* owner) {
  if (!can_add(*this, "cylinder") || !sizes_usable("cylinder", radius, length)) return kNoIndex;
  dBodyID body = nullptr;
  if (wants_body(owner)) {
    dMass m;
    set_round_mass(m, false, mass_is_total, mass, radius, length);
    if (!(body = make_body(m, "cylinder"))) return kNoIndex;
  }
  return append_object(body, dCreateCylinder(space, radius, length), owner);
}

int PhysicsWorld::add_capsule(float radius, float length, float mass, SceneObject* owner) {
  if (!can_add(*this, "capsule") || !sizes_usable("capsule", radius, length)) return kNoIndex;
  dBodyID body = nullptr;
  if (wants_body(owner)) {
    dMass m;
    set_round_mass(m, true, mass_is_total, mass, radius, length);
    if (!(body = make_body(m, "capsule"))) return kNoIndex;
  }
  return append_object(body, dCreateCapsule(space, radius, length), owner);
}

// A quarter turn about the transform's own x (1), y (2) or z (3) axis; none for other values.
static void turn_rotation(int turn, dMatrix3 r) {
  // A cylinder starts along z, so turn 1 lays it along y, turn 2 along x, and turn 3 only spins it
  // about itself.
  const double quarter = M_PI / 2;
  switch (turn) {
    case 1: dRFromAxisAndAngle(r, 1, 0, 0, quarter); break;
    case 2: dRFromAxisAndAngle(r, 0, 1, 0, quarter); break;
    case 3: dRFromAxisAndAngle(r, 0, 0, 1, quarter); break;
    default: dRSetIdentity(r); break;
  }
}

// The geom transform is ODE's way of turning a shape inside a fixed geom as well as a body.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int PhysicsWorld::add_axis_cylinder(float radius, float length, float mass, SceneObject* owner,
                                    int turn) {
  if (!can_add(*this, "axis cylinder") || !sizes_usable("axis cylinder", radius, length))
    return kNoIndex;
  dMatrix3 r;
  turn_rotation(turn, r);
  dBodyID body = nullptr;
  if (wants_body(owner)) {
    dMass m;
    set_round_mass(m, false, mass_is_total, mass, radius, length);
    // The inertia has to turn with the geom, or the body would resist spinning about the wrong
    // axis. A zero mass skips this and is refused by make_body.
    if (m.mass > 0) dMassRotate(&m, r);
    if (!(body = make_body(m, "axis cylinder"))) return kNoIndex;
  }
  dGeomID transform = dCreateGeomTransform(space);
  // With cleanup on, destroying the transform also destroys the cylinder inside it, so the one
  // geom kept in the table is enough to release both.
  dGeomTransformSetCleanup(transform, 1);
  // Made outside any space, because a geom held by a transform must not be in one itself; only the
  // transform takes part in collision.
  dGeomID cylinder = dCreateCylinder(nullptr, radius, length);
  dGeomSetRotation(cylinder, r);
  dGeomTransformSetGeom(transform, cylinder);
  return append_object(body, transform, owner);
}
#pragma GCC diagnostic pop

int PhysicsWorld::add_trimesh_data(const TrimeshSource& source, float a, float b, float c,
                                   float mass, SceneObject* owner) {
  if (!can_add(*this, "triangle mesh")) return kNoIndex;
  if (source.vertex_count <= 0 || source.face_count <= 0 || !source.positions || !source.indices) {
    platform_log("physics: triangle mesh refused, it has no triangles");
    return kNoIndex;
  }
  // ODE looks vertices up by these numbers, so they are checked before any copy: with 8 vertices,
  // 7 passes and 8 is refused.
  for (int k = 0; k < 3 * source.face_count; ++k) {
    if (source.indices[k] >= source.vertex_count) {
      platform_log("physics: triangle mesh refused, index %d names no vertex", source.indices[k]);
      return kNoIndex;
    }
  }
  dBodyID body = nullptr;
  if (wants_body(owner)) {
    // The three sizes only shape the box that stands in for the mesh's mass, so a fixed mesh is
    // accepted without checking them.
    if (!sizes_usable("triangle mesh", a, b, c)) return kNoIndex;
    dMass m;
    dMassSetZero(&m);
    if (positive(mass)) {
      if (mass_is_total) dMassSetBoxTotal(&m, mass, a, b, c);
      else dMassSetBox(&m, mass, a, b, c);
    }
    if (!(body = make_body(m, "triangle mesh"))) return kNoIndex;
  }

  const int v_count = source.vertex_count;
  const int f_count = source.face_count;
  // ODE keeps pointers to these arrays instead of copying them, so they must outlive the geom.
  // destroy_object_parts releases them with std::free, hence malloc here.
  float* vertices = static_cast<float*>(std::malloc(sizeof(float) * 3 * v_count));
  int* indices = static_cast<int*>(std::malloc(sizeof(int) * 3 * f_count));
  dReal* last = static_cast<dReal*>(std::calloc(16, sizeof(dReal)));
  if (!vertices || !indices || !last) {
    std::free(vertices);
    std::free(indices);
    std::free(last);
    // The body is not in the tables yet, so nothing else would destroy it.
    if (body) dBodyDestroy(body);
    platform_log("physics: triangle mesh refused, out of memory");
    return kNoIndex;
  }
  // Positions stay in the object's own axes, scaled as the object is.
  for (int k = 0; k < v_count; ++k) {
    // The stride counts bytes, so the step is taken on a byte pointer; this lets positions sit
    // inside larger vertex records.
    const float* p = reinterpret_cast<const float*>(
        reinterpret_cast<const unsigned char*>(source.positions) + k * source.vertex_stride);
    vertices[3 * k + 0] = source.scale[0] * p[0];
    vertices[3 * k + 1] = source.scale[1] * p[1];
    vertices[3 * k + 2] = source.scale[2] * p[2];
  }
  for (int k = 0; k < 3 * f_count; ++k) indices[k] = source.indices[k];
  // Entries 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, which makes this the identity.
  for (int k = 0; k < 16; k += 5) last[k] = 1;

  static_assert(sizeof(dTriIndex) == sizeof(int), "index arrays are handed to ODE as they are");
  dTriMeshDataID data = dGeomTriMeshDataCreate();
  dGeomTriMeshDataBuildSingle(data, vertices, 3 * sizeof(float), v_count,
                              reinterpret_cast<const dTriIndex*>(indices), 3 * f_count,
                              3 * sizeof(int));
  // ODE 0.16 wants the face angles of a mesh before it collides with convex shapes.
  dGeomTriMeshDataPreprocess2(data, 1U << dTRIDATAPREPROCESS_BUILD_FACE_ANGLES, nullptr);
  dGeomID geom = dCreateTriMesh(space, data, nullptr, nullptr, nullptr);
  int i = append_object(body, geom, owner);
  // The row takes ownership of the three arrays only now, since its index comes from
  // append_object.
  trimesh_vertices[i] = vertices;
  trimesh_indices[i] = indices;
  trimesh_last_transforms[i] = last;
  return i;
}
