// Objects of the physics world: shapes from model names, extents, the table limits, removal,
// poses between the scene and physics space, and the world's life cycle.

#include "physics_fixture.h"

#include "physics/shape_rules.h"
#include "scene/mesh.h"
#include "scene/matrix_math.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Checks how the physics world picks a shape for a model, sizes and weighs it, and keeps its
// parallel tables in step as objects come and go. The tests act on the world that the fixture
// supplies as physics, then read ODE's own geoms and bodies through the index that an add call
// returned. Poses are followed both ways: add_object and push_pose carry an owner's matrices into
// ODE, pull_pose brings them back. Where a pose or model test loops over cases, each pass ends
// with clear, so that indices start from 0 again. ModelObject serves where a name and a box are
// enough; tetrahedron() and a cube file supply triangles.
class PhysicsObjectsTest : public PhysicsTest {};

// A model object as the physics world sees one: name, own box and, optionally, a scale; no
// triangles.
struct ModelObject : Mesh {
  // own_min and own_max keep the unscaled box, bounds_min and bounds_max hold it times scale, and
  // local carries the same scale, so the boxes and the matrix agree. With own_hi 0.5 and scale 2,
  // bounds_max is 1. The world matrix is refreshed last, after local has been assigned directly.
  ModelObject(const char* model, Vector3 own_lo, Vector3 own_hi, float scale = 1.0f) {
    set_name(model);
    own_min = own_lo;
    own_max = own_hi;
    bounds_min = own_lo * scale;
    bounds_max = own_hi * scale;
    local = matrix_scaling(scale, scale, scale);
    update_world_matrix();
  }
};

// A tetrahedron in 32-byte vertices (position, normal, texture pair).
struct TetraVertex {
  // p has to stay the first member: tetrahedron() passes the address of the vertex array as the
  // address of the positions.
  float p[3], n[3], t[2];
};
// One corner at the origin and three legs of length 1. Normals and texture pairs are left at zero.
const TetraVertex kTetraVertices[4] = {
    {{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}, {{0, 0, 1}, {}, {}}};
// Four faces of three indices each. The last entry, 3, is the one that TriangleMeshFromModelData
// looks for at index 11.
const uint16_t kTetraFaces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

// The source only points at the two arrays, so they must outlive it, which constants at namespace
// scope do. Scale is not set here; a test that wants another one writes it into the returned
// source.
TrimeshSource tetrahedron() {
  TrimeshSource source;
  source.positions = kTetraVertices;
  source.vertex_count = 4;
  source.indices = kTetraFaces;
  source.face_count = 4;
  return source;
}

// All sixteen elements are compared, so scale, rotation and translation must each survive. A
// failure prints row and column as two digits: 31 is row 3, column 1, the height.
void expect_local_kept(const Matrix& got, const Matrix& want, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got.m[r][k], want.m[r][k], tolerance) << r << k;
}

// Both kinds of slash end a folder, and only the last extension is cut, so my.model.x gives
// my.model. A name with neither, or an empty one, comes back unchanged.
TEST_F(PhysicsObjectsTest, BaseNames) {
  struct Case {
    const char* name;
    const char* base;
  };
  const Case cases[] = {
      {"parts\\wheel.x", "wheel"},        {"wheel", "wheel"},
      {"a\\b\\box_small.x", "box_small"}, {"parts/sensor2.x", "sensor2"},
      {"my.model.x", "my.model"},         {"", ""},
  };
  for (const Case& c : cases) {
    char base[128];
    model_base_name(c.name, base, sizeof base);
    EXPECT_STREQ(base, c.base) << c.name;
  }
}

TEST_F(PhysicsObjectsTest, ShapeTable) {
  // Three different extents, so that an expected size shows which axis it came from: 0.15 is half
  // of x, 0.5 is half of y, 2.0 is all of z.
  const float e[3] = {0.3f, 1.0f, 2.0f};
  struct Case {
    const char* base;
    ShapeKind kind;
    float size0, size1;
    int turn;
  };
  // A key word counts alone or before an underscore, and sensor2 counts too, but boxes, sphere2
  // and axis_x1 fall through to a triangle mesh. An axis cylinder takes half an extent across its
  // axis as radius and the extent along it as length: wheel, lying along x, gets 1.0 / 2 = 0.5 and
  // 0.3. The turn is 1 for y, 2 for x and 3 for z, and a bare axis is treated as axis_x.
  const Case cases[] = {
      {"box", ShapeKind::box, 0.3f, 1.0f, 0},
      {"box_small", ShapeKind::box, 0.3f, 1.0f, 0},
      {"sensor2", ShapeKind::box, 0.3f, 1.0f, 0},
      {"sensor_eye", ShapeKind::box, 0.3f, 1.0f, 0},
      {"boxes", ShapeKind::trimesh, 0.3f, 1.0f, 0},
      {"sphere", ShapeKind::sphere, 0.15f, 0.0f, 0},
      {"sphere_big", ShapeKind::sphere, 0.15f, 0.0f, 0},
      {"sphere2", ShapeKind::trimesh, 0.3f, 1.0f, 0},
      {"cylinder", ShapeKind::cylinder, 0.15f, 2.0f, 0},
      {"capsule_x", ShapeKind::capsule, 0.15f, 2.0f, 0},
      {"wheel", ShapeKind::axis_cylinder, 0.5f, 0.3f, 2},
      {"wheel_big", ShapeKind::axis_cylinder, 0.5f, 0.3f, 2},
      {"axis_x", ShapeKind::axis_cylinder, 0.5f, 0.3f, 2},
      {"axis_x1", ShapeKind::trimesh, 0.3f, 1.0f, 0},
      {"axis_y", ShapeKind::axis_cylinder, 0.15f, 1.0f, 1},
      {"axis_z", ShapeKind::axis_cylinder, 0.5f, 2.0f, 3},
      {"axis", ShapeKind::axis_cylinder, 0.5f, 0.3f, 2},
      {"chassis", ShapeKind::trimesh, 0.3f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    ShapeChoice s = shape_for_base_name(c.base, e);
    EXPECT_EQ(static_cast<int>(s.kind), static_cast<int>(c.kind)) << c.base;
    EXPECT_FLOAT_EQ(s.size[0], c.size0) << c.base;
    // A sphere has a radius and nothing else, so the second number in its rows is a filler and is
    // not compared.
    if (c.kind != ShapeKind::sphere) {
      EXPECT_FLOAT_EQ(s.size[1], c.size1) << c.base;
    }
    EXPECT_EQ(s.turn, c.turn) << c.base;
  }
}

TEST_F(PhysicsObjectsTest, ExtentsComeFromScaleAndAreFlooredAtOneTenth) {
  // With scale 2 the box is 2 by 0.08 by 2. The middle extent is below the floor and becomes 0.1,
  // the others stay.
  ModelObject part("box", {-0.5f, -0.02f, -0.5f}, {0.5f, 0.02f, 0.5f}, 2.0f);
  float e[3];
  object_extents(part, e);
  EXPECT_FLOAT_EQ(e[0], 2.0f);
  EXPECT_FLOAT_EQ(e[1], 0.1f);
  EXPECT_FLOAT_EQ(e[2], 2.0f);
  int i = physics->add_object(&part);
  ASSERT_EQ(i, 0);
  dVector3 sides;
  // ODE reports full side lengths, not halves, so they compare directly with the extents.
  dGeomBoxGetLengths(physics->geoms[i], sides);
  EXPECT_NEAR(sides[0], 2.0, 1e-6);
  EXPECT_NEAR(sides[1], 0.1, 1e-6);
  EXPECT_NEAR(sides[2], 2.0, 1e-6);
}

TEST_F(PhysicsObjectsTest, WheelIsACylinderAlongItsOwnX) {
  ModelObject wheel("parts\\wheel.x", {-0.15f, -0.5f, -0.5f}, {0.15f, 0.5f, 0.5f});
  wheel.set_rotation_ypr(0.7f, 0.0f, 0.0f);  // turned, so the axis is not a world axis by luck
  int i = physics->add_object(&wheel);
  ASSERT_EQ(i, 0);
  dGeomID transform = physics->geoms[i];
  // ODE's cylinder runs along its own z. To lie along the model's x it is turned inside a
  // transform geom, and that outer geom is the one the table holds.
  ASSERT_EQ(dGeomGetClass(transform), dGeomTransformClass);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // ODE marks geom transforms as deprecated, so the warning is switched off around this one call.
  // The result is the inner cylinder, whose rotation is relative to the body.
  dGeomID cylinder = dGeomTransformGetGeom(transform);
#pragma GCC diagnostic pop
  ASSERT_EQ(dGeomGetClass(cylinder), dCylinderClass);
  dReal radius = 0, length = 0;
  dGeomCylinderGetParams(cylinder, &radius, &length);
  EXPECT_NEAR(radius, 0.5, 1e-6);
  EXPECT_NEAR(length, 0.3, 1e-6);
  // The cylinder's own z axis, in physics space, then in the scene.
  const dReal* body_r = dBodyGetRotation(physics->bodies[i]);
  const dReal* cyl_r = dGeomGetRotation(cylinder);
  dReal along[3];
  for (int row = 0; row < 3; ++row) {
    along[row] = 0;
    // ODE stores a rotation as three rows of four numbers, so element (row, k) is at row * 4 + k.
    // Index k * 4 + 2 walks down the third column of the cylinder's rotation, its z axis, and the
    // body's rotation then carries that into physics space.
    for (int k = 0; k < 3; ++k) along[row] += body_r[row * 4 + k] * cyl_r[k * 4 + 2];
  }
  Vector3 axis = physics_to_scene(along);
  Vector3 own_x = vec3_normalize(matrix_row(wheel.world, 0));
  // A cylinder looks the same from both ends, so the axis may point either way and only the size
  // of the dot product counts.
  EXPECT_NEAR(std::fabs(vec3_dot(axis, own_x)), 1.0f, 1e-5f);
}

TEST_F(PhysicsObjectsTest, OnlyModelObjectsGetShapes) {
  // The name would match a box, but a plain SceneObject is not a mesh. It is refused with -1 and
  // takes no slot, as a null pointer is.
  SceneObject node;
  node.set_name("box");
  EXPECT_EQ(physics->add_object(&node), -1);
  EXPECT_EQ(physics->add_object(nullptr), -1);
  EXPECT_EQ(physics->object_count, 0);
}

TEST_F(PhysicsObjectsTest, FixedObjectHasAGeomAndNoBody) {
  ModelObject rock("box", {-1, -1, -1}, {1, 1, 1});
  rock.movable = false;
  int i = physics->add_object(&rock);
  ASSERT_EQ(i, 0);
  EXPECT_NE(physics->geoms[i], nullptr);
  // A fixed object leaves a null in bodies, so code that walks the table has to test the entry
  // before it hands it to ODE.
  EXPECT_EQ(physics->bodies[i], nullptr);
  physics->disable_body(i);  // nothing to disable
  physics->disable_body(5);  // outside the table
  EXPECT_EQ(physics->object_count, 1);
}

TEST_F(PhysicsObjectsTest, MassByDensityOrTotal) {
  int by_density = physics->add_box(1, 2, 3, 2.0f, nullptr);
  // From here on the mass argument is the whole mass. The box above was added by density and
  // weighs 1 * 2 * 3 * 2 = 12; the sphere weighs 7 whatever its volume.
  physics->mass_is_total = 1;
  int by_total = physics->add_sphere(0.5f, 7.0f, nullptr);
  dMass m;
  dBodyGetMass(physics->bodies[by_density], &m);
  EXPECT_NEAR(m.mass, 12.0, 1e-6);
  dBodyGetMass(physics->bodies[by_total], &m);
  EXPECT_NEAR(m.mass, 7.0, 1e-6);
}

TEST_F(PhysicsObjectsTest, UnusableSizesAndMassesAreRefused) {
  EXPECT_EQ(physics->add_box(0, 1, 1, 1, nullptr), -1);
  EXPECT_EQ(physics->add_sphere(-1, 1, nullptr), -1);
  // Comparisons with NaN are false, so a check for sizes of zero or less would not catch it by
  // itself.
  EXPECT_EQ(physics->add_cylinder(1, NAN, 1, nullptr), -1);
  EXPECT_EQ(physics->add_capsule(1, 1, 0, nullptr), -1);
  EXPECT_EQ(physics->add_axis_cylinder(1, 1, -2, nullptr, 2), -1);
  EXPECT_EQ(physics->object_count, 0);
  EXPECT_NE(log_text().find("physics: capsule refused, its mass 0 is not positive"),
            std::string::npos);
}

TEST_F(PhysicsObjectsTest, TheTableHoldsAtMost1024Objects) {
  // Each add must return the old count, so indices are handed out in order without gaps. Once the
  // table is full, boxes, spheres and models are all turned away and the count stays put.
  for (int k = 0; k < kPhysicsObjects; ++k) ASSERT_EQ(physics->add_box(1, 1, 1, 1, nullptr), k);
  EXPECT_EQ(physics->add_box(1, 1, 1, 1, nullptr), -1);
  EXPECT_EQ(physics->add_sphere(1, 1, nullptr), -1);
  ModelObject extra("box", {-1, -1, -1}, {1, 1, 1});
  EXPECT_EQ(physics->add_object(&extra), -1);
  EXPECT_EQ(physics->object_count, kPhysicsObjects);
  EXPECT_NE(log_text().find("all 1024 objects are in use"), std::string::npos);
}

TEST_F(PhysicsObjectsTest, RemovingObjectThreeOfFiveMovesTheLaterOnesDown) {
  SceneObject owners[5];
  for (int k = 0; k < 5; ++k) ASSERT_EQ(physics->add_box(1, 1, 1, 1, &owners[k]), k);
  // The handles are saved first because the removal moves them from slot 4 to slot 3.
  dGeomID geom4 = physics->geoms[4];
  dBodyID body4 = physics->bodies[4];
  physics->remove_object(3);
  EXPECT_EQ(physics->object_count, 4);
  EXPECT_EQ(physics->owners[3], &owners[4]);
  EXPECT_EQ(physics->geoms[3], geom4);
  EXPECT_EQ(physics->bodies[3], body4);
  // The way back from geom to index has to be renumbered along with the tables, or it would still
  // answer 4. An index kept from before a removal is stale if it lies above the removed one.
  EXPECT_EQ(physics->object_of_geom(geom4), 3);
  // The vacated last slot is nulled in every table, so no old handle lingers beyond object_count.
  EXPECT_EQ(physics->owners[4], nullptr);
  EXPECT_EQ(physics->geoms[4], nullptr);
  EXPECT_EQ(physics->bodies[4], nullptr);
  physics->remove_object(4);  // outside the table now
  physics->remove_object(-1);
  EXPECT_EQ(physics->object_count, 4);
}

TEST_F(PhysicsObjectsTest, AxisMapOfAPoint) {
  dReal p[3];
  scene_to_physics(1, 2, 3, p);
  EXPECT_EQ(p[0], -1);
  EXPECT_EQ(p[1], 3);
  EXPECT_EQ(p[2], 2);
  // The tolerance is 0 because the map only swaps y with z and negates x; nothing is rounded.
  expect_near3(physics_to_scene(p), {1, 2, 3}, 0, "back");
}

TEST_F(PhysicsObjectsTest, PoseRoundTripKeepsLocalWithScaleAndOriginOffset) {
  proxie->origin_offset[0] = 100.0f;
  proxie->origin_offset[1] = -3.0f;
  proxie->origin_offset[2] = 250.0f;
  struct Case {
    const char* model;
    bool movable;
  };
  // The wheel's geom is turned inside its transform, and that turn must not leak into the owner's
  // matrix. The fixed box has no body, so its pose has to come back without one.
  const Case cases[] = {{"box", true}, {"wheel", true}, {"box", false}, {"sphere", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // Off-centre box, so the centring on the bounds is part of the round trip.
    ModelObject part(c.model, {-0.2f, 0.1f, -0.4f}, {0.6f, 0.5f, 0.2f});
    part.movable = c.movable;
    // Rows are vectors here, so the scale is applied first, then the rotation, then the move. The
    // three scales differ, so mixed-up axes would show.
    part.local = matrix_scaling(2.0f, 0.5f, 1.5f) *
                 matrix_rotation_yaw_pitch_roll(0.4f, -0.3f, 1.1f) *
                 matrix_translation(3.0f, 1.5f, -7.0f);
    part.update_world_matrix();
    const Matrix before = part.local;
    int i = physics->add_object(&part);  // pushes the pose
    ASSERT_GE(i, 0);
    // No step runs between push and pull, so whatever differs afterwards was lost in the
    // conversion.
    physics->pull_pose(i);
    expect_local_kept(part.local, before, 1e-4f);
    physics->clear();
  }
}

// A triangle mesh's vertices are already in its owner's frame: its pose is the owner's own,
// neither pushed nor pulled through the centre of an off-centre box.
TEST_F(PhysicsObjectsTest, TriangleMeshPoseIsTheOwnersOwnBothWays) {
  TrimeshSource source = tetrahedron();
  // The box is centred on (1, 1.5, 0.75), so a pose taken through that centre would miss the
  // expected position clearly.
  ModelObject part("rock", {0.5f, 0.5f, 0.5f}, {1.5f, 2.5f, 1.0f});
  part.movable = true;
  part.set_rotation_ypr(0.7f, 0, 0);
  part.set_position(4, 1, -2);
  int i = physics->add_trimesh_data(source, 1, 1, 1, 1, &part);
  ASSERT_GE(i, 0);
  physics->push_pose(i);
  const dReal* p = dBodyGetPosition(physics->bodies[i]);
  // The owner stands at (4, 1, -2), which the axis map turns into (-4, -2, 1).
  EXPECT_NEAR(p[0], -4, 1e-5);
  EXPECT_NEAR(p[1], -2, 1e-5);
  EXPECT_NEAR(p[2], 1, 1e-5);
  const Matrix before = part.local;
  physics->pull_pose(i);
  expect_local_kept(part.local, before, 1e-5f);
}

// The body sits at the centre of the object's box, turned with the object, in physics space.
TEST_F(PhysicsObjectsTest, PushedPoseIsInPhysicsSpace) {
  struct Case {
    Vector3 lo, hi;
    float yaw;
    double x, y, z;  // the body's physics position
  } cases[] = {
      {{-1, -1, -1}, {1, 1, 1}, 0.0f, -1, 3, 2},
      // Centre (1, 1, 1) turned a quarter about y: (1, 1, 1) more along z, y and x.
      {{0, 0, 0}, {2, 2, 2}, 3.14159265f / 2, -2, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    ModelObject part("box", c.lo, c.hi);
    part.set_rotation_ypr(c.yaw, 0, 0);
    part.set_position(1, 2, 3);
    int i = physics->add_object(&part);
    const dReal* p = dBodyGetPosition(physics->bodies[i]);
    // In the second case the centre ends up at (2, 3, 2) in the scene, which is (-2, 2, 3) in
    // physics space.
    EXPECT_NEAR(p[0], c.x, 1e-6);
    EXPECT_NEAR(p[1], c.y, 1e-6);
    EXPECT_NEAR(p[2], c.z, 1e-6);
    physics->clear();
  }
}

// Poses ODE cannot take (it aborts on them) leave the body's rotation as it was: an axis
// scaled to nothing, and two axes along one line, whose three axes have length but no depth.
TEST_F(PhysicsObjectsTest, ObjectsScaledToNothingKeepTheirRotation) {
  Matrix parallel = matrix_identity();
  // Row 1 of the identity is (0, 1, 0), so rows 1 and 2 now lie on one line and the matrix has no
  // inverse, though no row is zero.
  matrix_set_row(parallel, 2, {0, -1, 0});
  const Matrix cases[] = {matrix_scaling(0, 1, 1), parallel};
  for (const Matrix& local : cases) {
    ModelObject part("box", {-1, -1, -1}, {1, 1, 1});
    int i = physics->add_object(&part);
    const dReal* r = dBodyGetRotation(physics->bodies[i]);
    // r points into the body's own storage and shows the new values after a push, so the old
    // twelve numbers must be copied for the comparison.
    const std::vector<dReal> before(r, r + 12);
    part.local = local;
    part.update_world_matrix();
    physics->push_pose(i);
    EXPECT_EQ(std::vector<dReal>(r, r + 12), before);
    physics->clear();
  }
}

TEST_F(PhysicsObjectsTest, DisableOwnerBodies) {
  SceneObject robot_part;
  int a = physics->add_box(1, 1, 1, 1, &robot_part);
  int b = physics->add_box(1, 1, 1, 1, &robot_part);
  int other = physics->add_box(1, 1, 1, 1, nullptr);
  physics->disable_owner_bodies(&robot_part);
  EXPECT_FALSE(dBodyIsEnabled(physics->bodies[a]));
  EXPECT_FALSE(dBodyIsEnabled(physics->bodies[b]));
  EXPECT_TRUE(dBodyIsEnabled(physics->bodies[other]));
  // The call clears the owner's own flag as well as disabling both of its bodies; the box without
  // an owner keeps running.
  EXPECT_FALSE(robot_part.enabled);
}

TEST_F(PhysicsObjectsTest, TriangleMeshFromModelData) {
  // The tetrahedron, scaled by 2 along x.
  TrimeshSource source = tetrahedron();
  source.scale[0] = 2.0f;
  int i = physics->add_trimesh_data(source, 2, 1, 1, 1, nullptr);
  ASSERT_EQ(i, 0);
  EXPECT_EQ(dGeomGetClass(physics->geoms[i]), dTriMeshClass);
  EXPECT_EQ(dGeomTriMeshGetTriangleCount(physics->geoms[i]), 4);
  // Vertices are stored as three floats each, so [3] is the x of vertex 1: 1 times the scale of 2.
  EXPECT_FLOAT_EQ(physics->trimesh_vertices[i][3], 2.0f);
  EXPECT_EQ(physics->trimesh_indices[i][11], 3);
  ASSERT_NE(physics->trimesh_last_transforms[i], nullptr);
  EXPECT_NE(physics->bodies[i], nullptr);

  // Index 9 is past the four vertices. The mesh is refused before it takes a slot, so the count
  // stays at 1.
  const uint16_t bad[3] = {0, 1, 9};
  source.indices = bad;
  source.face_count = 1;
  EXPECT_EQ(physics->add_trimesh_data(source, 1, 1, 1, 1, nullptr), -1);
  EXPECT_EQ(physics->object_count, 1);
  // A mesh resting on the ground collides with it and is destroyed with its data by clear.
  place(i, 0, 0.5f, 0);
  physics->step(0.1f);
  physics->remove_object(i);
  EXPECT_EQ(physics->object_count, 0);
}

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, which the caller has to check.
std::string fixture(const char* name) {
  std::ifstream in(std::string(QV_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PhysicsObjectsTest, ModelsGetShapesByTheirNames) {
  const std::string cube = fixture("x/cube_face_normals.x");  // 2 x 2 x 2, 12 triangles
  ASSERT_FALSE(cube.empty());
  struct Case {
    const char* path;
    int geom_class;
  };
  // Box_Small shows that the case of the letters does not matter for the choice of shape.
  const Case cases[] = {
      {"parts\\Box_Small.x", dBoxClass},   {"parts\\sensor2.x", dBoxClass},
      {"parts\\boxes.x", dTriMeshClass},   {"parts\\sphere2.x", dTriMeshClass},
      {"parts\\sphere_1.x", dSphereClass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string file = c.path;
    // The file is written under a path with forward slashes, while load_file is given the original
    // with backslashes and must find it all the same.
    for (char& ch : file) ch = ch == '\\' ? '/' : ch;
    data.write(file, cube);
    Mesh model;
    ASSERT_TRUE(model.load_file(c.path));
    // The cube reaches from -1 to 1, so at height 1 its underside is level with the ground.
    model.set_position(0, 1, 0);  // resting on the ground
    int i = physics->add_object(&model);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(dGeomGetClass(physics->geoms[i]), c.geom_class);
    if (c.geom_class == dTriMeshClass) {
      EXPECT_EQ(dGeomTriMeshGetTriangleCount(physics->geoms[i]), 12);
      EXPECT_NE(physics->trimesh_vertices[i], nullptr);
    }
    for (int k = 0; k < 10; ++k) physics->step(0.02f);
    // The contacts are soft (soft_cfm 0.05): a sphere on its single point sinks in a little.
    EXPECT_NEAR(model.local.m[3][1], 1.0f, 0.1f) << "stands on the ground";
    physics->clear();
  }
}

TEST_F(PhysicsObjectsTest, ModelWithoutTrianglesGetsNoTriangleMesh) {
  ModelObject empty("parts\\chassis.x", {-1, -1, -1}, {1, 1, 1});
  // chassis asks for a triangle mesh, and without triangles the object is refused; no box is put
  // in its place.
  EXPECT_EQ(physics->add_object(&empty), -1);
  EXPECT_EQ(physics->object_count, 0);
  EXPECT_NE(log_text().find("chassis.x has no model data"), std::string::npos);
}

TEST_F(PhysicsObjectsTest, CreateClearDestroyThreeTimes) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    physics->create();
    ASSERT_NE(physics->world, nullptr);
    ASSERT_NE(physics->ground_plane, nullptr);
    int a = physics->add_box(1, 1, 1, 1, nullptr);
    int b = physics->add_axis_cylinder(0.5f, 0.3f, 1, nullptr, 2);
    EXPECT_GE(physics->create_joint(a, b, 0, 0.5f, 0, "hinge", "x"), 0);
    physics->step(0.05f);
    physics->clear();
    EXPECT_EQ(physics->object_count, 0);
    EXPECT_EQ(physics->joint_count, 0);
    EXPECT_NE(physics->world, nullptr);
    // clear empties the tables but keeps the world, so adding works at once and numbering restarts
    // at 0. The sphere is left in so that destroy also meets a filled table.
    EXPECT_EQ(physics->add_sphere(1, 1, nullptr), 0);
    physics->destroy();
    EXPECT_EQ(physics->world, nullptr);
    EXPECT_EQ(physics->space, nullptr);
    EXPECT_EQ(physics->contact_group, nullptr);
    EXPECT_EQ(physics->ground_plane, nullptr);
    EXPECT_EQ(physics->object_count, 0);
    EXPECT_EQ(physics->add_box(1, 1, 1, 1, nullptr), -1);  // no world to add to
  }
  // The last round ended in destroy, so a world is made again before the test returns.
  physics->create();
}

}  // namespace
