/*
 * Feeds X files to the mesh builder and checks the indexed triangles, normals, materials and
 * subsets that come out. The input is a fixture read from disk, text parsed in the test, or an
 * object tree put together by hand. build_file_mesh merges the meshes of a file and applies their
 * frame transforms, while build_mesh takes a single mesh object. Both fill a MeshGeometry, in
 * which three successive indices form a face and each subset is a run of faces with one material.
 * A refused file must give an error text and leave the geometry empty.
 */
#include "platform/mesh_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed read
// the test therefore goes on with whatever the file object holds.
XFile read_fixture(const char* name) {
  XFile file;
  std::string error;
  EXPECT_TRUE(read_xfile(std::string(QV_FIXTURES) + "/x/" + name, file, error)) << error;
  return file;
}

// Expects the text to parse. In the refusal cases this separates the two stages: the syntax is
// accepted, and the builder is what turns the data down.
XFile parse(const std::string& text) {
  XFile file;
  std::string error;
  EXPECT_TRUE(parse_xfile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), file, error))
      << error;
  return file;
}

// Takes the cross product (b - a) x (c - a) and scales it to length 1, so swapping two corners
// flips the sign. For (0,0,0), (0,0,1), (1,0,0) the edges are (0,0,1) and (1,0,0), which gives
// (0,1,0), straight up. The face must have an area, since a length of 0 would be divided by.
void face_normal(const MeshGeometry& g, size_t face, float out[3]) {
  const float* a = g.vertices[g.indices[face * 3]].position;
  const float* b = g.vertices[g.indices[face * 3 + 1]].position;
  const float* c = g.vertices[g.indices[face * 3 + 2]].position;
  float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  out[0] = e1[1] * e2[2] - e1[2] * e2[1];
  out[1] = e1[2] * e2[0] - e1[0] * e2[2];
  out[2] = e1[0] * e2[1] - e1[1] * e2[0];
  float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  for (int k = 0; k < 3; ++k) out[k] /= len;
}

TEST(MeshBuilder, CubeWithFaceNormalsSplitsEveryCornerIntoThree) {
  XFile file = read_fixture("cube_face_normals.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  // A vertex is one pair of position and normal: 8 corners, each on 3 sides with different
  // normals, make 24. The 6 sides of two triangles each make the 12 faces.
  EXPECT_EQ(g.vertices.size(), 24u);
  EXPECT_EQ(g.face_count(), 12u);
  EXPECT_TRUE(g.had_normals);
  ASSERT_EQ(g.subsets.size(), 1u);
  EXPECT_EQ(g.subsets[0].face_start, 0u);
  EXPECT_EQ(g.subsets[0].face_count, 12u);
  EXPECT_EQ(g.subsets[0].vertex_start, 0u);
  EXPECT_EQ(g.subsets[0].vertex_count, 24u);
  // Every corner carries the normal of its face, and the winding kept makes (b - a) x (c - a)
  // point outwards, along that normal.
  for (size_t f = 0; f < g.face_count(); ++f) {
    float n[3];
    face_normal(g, f, n);
    for (int k = 0; k < 3; ++k) {
      const MeshVertex& v = g.vertices[g.indices[f * 3 + k]];
      EXPECT_NEAR(v.normal[0], n[0], 1e-6) << f;
      EXPECT_NEAR(v.normal[1], n[1], 1e-6) << f;
      EXPECT_NEAR(v.normal[2], n[2], 1e-6) << f;
    }
  }
  ASSERT_EQ(g.materials.size(), 1u);
  EXPECT_EQ(g.materials[0].diffuse[0], 1.0f);
  EXPECT_EQ(g.materials[0].power, 12.0f);
  EXPECT_TRUE(g.materials[0].texture_file.empty());
}

TEST(MeshBuilder, PolygonsBecomeFansInTheirOwnWinding) {
  XFile file = read_fixture("quad_pentagon.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  // Each fan starts at the polygon's first corner and gives two triangles fewer than it has
  // corners. The quad 0 to 3 becomes (0,1,2) and (0,2,3), the pentagon 4 to 8 becomes three
  // triangles, 15 indices in all.
  const std::vector<uint16_t> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 7, 8};
  EXPECT_EQ(g.indices, expected);
  ASSERT_EQ(g.vertices.size(), 9u);
  // Without normals in the file they are computed: the tiles face up.
  EXPECT_FALSE(g.had_normals);
  for (const MeshVertex& v : g.vertices) {
    EXPECT_NEAR(v.normal[0], 0, 1e-6);
    EXPECT_NEAR(v.normal[1], 1, 1e-6);
    EXPECT_NEAR(v.normal[2], 0, 1e-6);
  }
  // Vertex 6 is the pentagon's third corner; its texture coordinates must stay with it through the
  // split into triangles.
  EXPECT_EQ(g.vertices[6].uv[0], 0.5f);
  EXPECT_EQ(g.vertices[6].uv[1], 1.0f);
}

TEST(MeshBuilder, ComputedNormalsAverageTheFacesAroundAVertex) {
  XFile file = read_fixture("cube_face_normals.x");
  // Relies on the fixture's layout: the mesh is the second top-level object and its normals are
  // the first child. The reference edits the parsed file in place, so the builder sees a mesh
  // without normals.
  XObject& mesh = file.objects[1];
  mesh.children.erase(mesh.children.begin());  // drop MeshNormals
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  EXPECT_FALSE(g.had_normals);
  ASSERT_EQ(g.vertices.size(), 8u);  // no normals to split by
  // Each corner of the cube gets the diagonal direction out of the cube.
  for (const MeshVertex& v : g.vertices) {
    for (int k = 0; k < 3; ++k) {
      // The corners lie at plus or minus 1, so dividing by the square root of 3 gives the unit
      // diagonal, about 0.577 on each axis. The two triangles of one side must not count double:
      // weights of 2, 1 and 1 would tilt the normal to about (0.82, 0.41, 0.41).
      EXPECT_NEAR(v.normal[k], v.position[k] / std::sqrt(3.0f), 1e-5);
    }
  }
}

TEST(MeshBuilder, FacesAreSortedByMaterial) {
  XFile file = read_fixture("two_materials.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  ASSERT_EQ(g.materials.size(), 2u);
  EXPECT_EQ(g.materials[0].texture_file, "wood.bmp");
  EXPECT_EQ(g.materials[1].texture_file, "Glass#.JPG");
  EXPECT_EQ(g.materials[1].diffuse[3], 0.0f);  // as in the file; the mesh raises it later
  ASSERT_EQ(g.subsets.size(), 2u);
  EXPECT_EQ(g.subsets[0].face_start, 0u);
  EXPECT_EQ(g.subsets[0].face_count, 2u);
  EXPECT_EQ(g.subsets[1].face_start, 2u);
  EXPECT_EQ(g.subsets[1].face_count, 2u);
  const std::vector<uint32_t> materials = {0, 0, 1, 1};
  // face_materials follows the sorted faces, not the order in the file, so it lines up with the
  // index triples and the subset ranges.
  EXPECT_EQ(g.face_materials, materials);
  // Subset 0 holds the file's faces 1 and 3 (material 0), (2,1,3) and (4,3,5), each with its
  // winding; the order inside a subset is the vertex cache's.
  auto corners_of = [&](size_t face) {
    // Describes a face by its corner positions, since vertex numbers may change when the faces are
    // reordered. x and z are enough to tell these corners apart.
    std::vector<std::pair<float, float>> xz;
    for (int k = 0; k < 3; ++k) {
      const float* p = g.vertices[g.indices[face * 3 + k]].position;
      xz.push_back({p[0], p[2]});
    }
    // Rotate so that the smallest corner comes first; the cyclic order (the winding) stays.
    std::rotate(xz.begin(), std::min_element(xz.begin(), xz.end()), xz.end());
    // For example (1,1), (1,0), (0,1) becomes (0,1), (1,1), (1,0), the first expected face. A
    // mirrored face would come out as (0,1), (1,0), (1,1) and fail.
    return xz;
  };
  using Corners = std::vector<std::pair<float, float>>;
  std::vector<Corners> subset0 = {corners_of(0), corners_of(1)};
  // Both lists are sorted before the comparison, so either order of the two faces passes.
  std::sort(subset0.begin(), subset0.end());
  std::vector<Corners> expected = {{{0, 1}, {1, 1}, {1, 0}}, {{1, 1}, {2, 1}, {2, 0}}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(subset0, expected);
  // Each subset's vertex range covers the vertices its faces use.
  for (size_t m = 0; m < 2; ++m) {
    const MeshSubset& s = g.subsets[m];
    // Face numbers times three give index positions: subset 1 starts at face 2 and has 2 faces, so
    // it covers indices 6 to 11.
    for (size_t i = s.face_start * 3; i < (s.face_start + s.face_count) * 3; ++i) {
      EXPECT_GE(g.indices[i], s.vertex_start);
      EXPECT_LT(g.indices[i], s.vertex_start + s.vertex_count);
    }
  }
}

TEST(MeshBuilder, MergedFileAppliesFrameTransforms) {
  XFile file = read_fixture("body_arm.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  EXPECT_EQ(g.vertices.size(), 16u);
  EXPECT_EQ(g.materials.size(), 2u);  // each mesh brings its own list
  // The box starts inside out, so the first vertex replaces all six bounds.
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const MeshVertex& v : g.vertices) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v.position[k]);
      hi[k] = std::max(hi[k], v.position[k]);
    }
  }
  // Hull is raised by 2; Claw is moved by its own 3 along x and by Body's 2 up.
  EXPECT_FLOAT_EQ(lo[0], -0.5f);
  // Hull reaches 0.5 below its raised centre: 2 - 0.5 = 1.5. If Claw missed its parent's transform
  // it would sit 2 lower and pull this bound down, so the check also proves that nested frames
  // combine.
  EXPECT_FLOAT_EQ(lo[1], 1.5f);
  EXPECT_FLOAT_EQ(hi[0], 3.25f);
  EXPECT_FLOAT_EQ(hi[1], 2.5f);
  EXPECT_FLOAT_EQ(hi[2], 0.5f);
}

TEST(MeshBuilder, StretchedFrameKeepsNormalsPerpendicularAndUnit) {
  // A slanted face stretched by 2 along x: its normal must stay perpendicular to the surface.
  XFile file = parse(
      "xof 0303txt 0032\n"
      "Frame F { FrameTransformMatrix { 2,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
      " Mesh M { 3; 0;0;0;, 0;1;1;, 1;1;0;; 1; 3;0,1,2;;\n"
      "  MeshNormals { 1; 0.57735;-0.57735;0.57735;; 1; 3;0,0,0;; }\n"
      "  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } } }\n");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  // The stretch moves the third corner from (1,1,0) to (2,1,0), and the surface normal becomes
  // (-1,2,-2) / 3. Scaling the file's normal like a position gives (2,-1,1), which is no longer
  // perpendicular. Dividing its x by 2 instead gives (0.5,-1,1), which is perpendicular but 1.5
  // long, so it must also be scaled back to length 1.
  float n[3];
  face_normal(g, 0, n);
  const float* vn = g.vertices[0].normal;
  EXPECT_NEAR(std::sqrt(vn[0] * vn[0] + vn[1] * vn[1] + vn[2] * vn[2]), 1.0, 1e-5);
  // For two unit vectors a dot product of 1 or -1 means that they lie on one line. The sign is
  // dropped because the file's normal points to the side opposite the one the winding gives.
  EXPECT_NEAR(std::fabs(vn[0] * n[0] + vn[1] * n[1] + vn[2] * n[2]), 1.0, 1e-5);
}

TEST(MeshBuilder, TwoLooseMeshesMergeTheirMaterials) {
  XFile file = read_fixture("two_loose_meshes.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  EXPECT_EQ(g.face_count(), 2u);
  ASSERT_EQ(g.materials.size(), 2u);
  EXPECT_EQ(g.materials[1].diffuse[0], 0.0f);
  // Both meshes have a list of their own that counts from 0. The second mesh's index is shifted by
  // the one material before it, or both faces would use the first material.
  EXPECT_EQ(g.face_materials, (std::vector<uint32_t>{0, 1}));
  // One mesh alone builds as it stands.
  ASSERT_TRUE(build_mesh(file, file.objects[1], g, error)) << error;
  // g still held the two merged faces before this call, so a count of 1 shows that a build
  // replaces the old content.
  EXPECT_EQ(g.face_count(), 1u);
  EXPECT_EQ(g.vertices[0].position[0], 1.0f);
}

// A list that is present but empty differs from a missing list, which gets a white default. Here
// the face is kept but belongs to no subset, so code that goes through the subsets does not meet
// it.
TEST(MeshBuilder, MeshWithAnEmptyMaterialListHasNoSubsets) {
  XFile file = parse(
      "xof 0303txt 0032\nMesh { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;;\n"
      " MeshMaterialList { 0; 0;; } }\n");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  EXPECT_EQ(g.face_count(), 1u);
  EXPECT_TRUE(g.materials.empty());
  EXPECT_TRUE(g.subsets.empty());
}

// Describes the default material. The diffuse loop takes in the fourth component, so alpha must be
// 1 as well.
void expect_plain_white(const MeshMaterial& m) {
  for (float c : m.diffuse) EXPECT_EQ(c, 1.0f);
  for (float c : m.specular) EXPECT_EQ(c, 0.0f);
  for (float c : m.emissive) EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(m.power, 0.0f);
  EXPECT_TRUE(m.texture_file.empty());
}

TEST(MeshBuilder, MeshWithoutAMaterialListGetsOnePlainWhiteSubset) {
  XFile file = read_fixture("cube_no_material_list.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  ASSERT_EQ(g.materials.size(), 1u);
  expect_plain_white(g.materials[0]);
  ASSERT_EQ(g.subsets.size(), 1u);
  EXPECT_EQ(g.subsets[0].face_start, 0u);
  EXPECT_EQ(g.subsets[0].face_count, 12u);
  EXPECT_EQ(g.subsets[0].vertex_count, 24u);
  // The parentheses matter: they make twelve zeros, whereas braces would make a list of the two
  // values 12 and 0.
  EXPECT_EQ(g.face_materials, std::vector<uint32_t>(12, 0));
  // Built alone, as a frame tree hands each mesh over, it is the same.
  ASSERT_TRUE(build_mesh(file, file.objects[0], g, error)) << error;
  ASSERT_EQ(g.subsets.size(), 1u);
  EXPECT_EQ(g.subsets[0].face_count, 12u);
  // Merged into a file with coloured meshes, it keeps its own white material after theirs.
  XFile mixed = read_fixture("two_loose_meshes.x");
  // Adds a copy of the cube behind the two meshes already there, so its default material gets
  // index 2 and its 12 faces form subset 2.
  mixed.objects.push_back(file.objects[0]);
  ASSERT_TRUE(build_file_mesh(mixed, g, error)) << error;
  ASSERT_EQ(g.materials.size(), 3u);
  expect_plain_white(g.materials[2]);
  EXPECT_EQ(g.subsets[2].face_count, 12u);
}

// The default is made once per mesh and not shared. With one common material the four faces would
// fall into a single subset instead of two of 2.
TEST(MeshBuilder, FrameTreeOfMeshesWithoutMaterialListsMergesWithAMaterialEach) {
  XFile file = read_fixture("frames_no_material_list.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  EXPECT_EQ(g.face_count(), 4u);
  ASSERT_EQ(g.subsets.size(), 2u);
  EXPECT_EQ(g.subsets[0].face_count, 2u);
  EXPECT_EQ(g.subsets[1].face_count, 2u);
}

TEST(MeshBuilder, TextureNameWrittenInAnotherCaseIsTheTexture) {
  XFile file = read_fixture("texture_file_name.x");
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  ASSERT_EQ(g.materials.size(), 1u);
  EXPECT_EQ(g.materials[0].texture_file, "wood.bmp");
  EXPECT_FLOAT_EQ(g.materials[0].power, 8.0f);
  // The texture coordinates, spelt in yet another case, reach the vertices.
  ASSERT_EQ(g.vertices.size(), 4u);
  // Vertex order is not assumed, so the corner is searched for by position. Exact comparison works
  // because the whole numbers in the file reach the vertices unchanged.
  bool far_corner = false;
  for (const MeshVertex& v : g.vertices) {
    far_corner |=
        v.position[0] == 1.0f && v.position[2] == 0.0f && v.uv[0] == 1.0f && v.uv[1] == 1.0f;
  }
  EXPECT_TRUE(far_corner);
}

// A complete material of 11 numbers: four for the colour, one for the power and three each for
// specular and emissive. It serves both inside a material list and as a top-level object.
const char* kMaterial = "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }";

// Puts the text format's header in front of the body. The body need not hold a mesh, as the first
// refusal case shows.
std::string with_mesh(const std::string& body) { return "xof 0303txt 0032\n" + body + "\n"; }

// Each row breaks one rule in data that still parses: a count, an index, a value's type, a
// reference or a block that is too short.
TEST(MeshBuilder, RefusesInconsistentData) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Three positions, so 0 to 2 are the valid corner indices. Rows that test something later in the
  // mesh start from this sound part.
  const std::string tri = "3; 0;0;0;, 0;0;1;, 1;0;0;;";
  const std::string list = std::string("MeshMaterialList { 1; 1; 0;; ") + kMaterial + " }";
  // Counts are checked against the numbers that really follow. In "vertex count beyond the data" 4
  // vertices need 12 numbers, but only 11 are left in the mesh, and those include the face data.
  const Case cases[] = {
      {"no mesh at all", with_mesh("Frame F { }")},
      {"huge vertex count", with_mesh("Mesh { 4000000000; 0;0;0;; 1; 3;0,0,0;; }")},
      {"vertex count beyond the data", with_mesh("Mesh { 4; 0;0;0;, 0;0;1;; 1; 3;0,1,0;; }")},
      {"huge face count", with_mesh("Mesh { " + tri + " 99999999; 3;0,1,2;; }")},
      {"face count beyond the data", with_mesh("Mesh { " + tri + " 2; 3;0,1,2;; }")},
      {"no faces", with_mesh("Mesh { " + tri + " 0;; }")},
      {"face with two corners", with_mesh("Mesh { " + tri + " 1; 2;0,1;; }")},
      {"huge corner count", with_mesh("Mesh { " + tri + " 1; 3000000000;0,1,2;; }")},
      {"index out of range", with_mesh("Mesh { " + tri + " 1; 3;0,1,3;; }")},
      {"count not whole", with_mesh("Mesh { 2.5; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;; }")},
      {"negative count", with_mesh("Mesh { -3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;; }")},
      {"string for a number", with_mesh("Mesh { 3; 0;\"x\";0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;; }")},
      {"normals for another face count",
       with_mesh("Mesh { " + tri +
                 " 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 2; 3;0,0,0;, 3;0,0,0;; } }")},
      {"normal face with other corners",
       with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 1; 4;0,0,0,0;; } }")},
      {"normal index out of range",
       with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 1; 3;0,1,0;; } }")},
      {"huge normal count",
       with_mesh("Mesh { " + tri +
                 " 1; 3;0,1,2;; MeshNormals { 900000000; 0;1;0;; 1; 3;0,0,0;; } }")},
      {"texture coordinates for another vertex count",
       with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }")},
      {"material index out of range",
       with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; " + kMaterial +
                 " } }")},
      {"fewer materials than named",
       with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 2; 1; 0;; " + kMaterial +
                 " } }")},
      {"huge material index count",
       with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 1; 4000000000; 0;; " +
                 kMaterial + " } }")},
      {"unnamed reference", with_mesh(std::string(kMaterial) + " Mesh { " + tri +
                                      " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { "
                                      "<12345678-0000-0000-0000-000000000000> } } }")},
      {"reference to a missing material",
       with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nowhere } } }")},
      {"short material",
       with_mesh("Mesh { " + tri +
                 " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; } } }")},
      {"texture without a name",
       with_mesh("Mesh { " + tri +
                 " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; "
                 "0;0;0;; TextureFilename { } } } }")},
      {"short frame transform", with_mesh("Frame F { FrameTransformMatrix { 1,0,0; } Mesh { " +
                                          tri + " 1; 3;0,1,2;; " + list + " } }")},
      {"a bad mesh after a good one", with_mesh("Mesh { " + tri + " 1; 3;0,1,2;; " + list +
                                                " } Mesh { " + tri + " 1; 3;0,1,9;; }")},
  };
  for (const Case& c : cases) {
    XFile file = parse(c.text);
    // Geometry and error are new for each row, so neither can carry over from the row before.
    MeshGeometry g;
    std::string error;
    EXPECT_FALSE(build_file_mesh(file, g, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // Nothing half built may remain. In the last row the first mesh is sound, yet its vertices
    // must not be left behind when the second one fails.
    EXPECT_TRUE(g.vertices.empty() && g.indices.empty() && g.materials.empty()) << c.what;
  }
}

// A strip of triangles (i, i + 1, i + 2) over the given number of positions.
XFile strip_file(uint32_t positions) {
  // Builds the mesh object directly, without text, as one flat run of numbers: the position count,
  // three coordinates each, the face count, then 3 and the three corners of each face.
  XObject mesh;
  mesh.type = "Mesh";
  mesh.values.push_back(XValue{double(positions), -1});
  for (uint32_t i = 0; i < positions; ++i) {
    // x grows with i, so no two positions coincide.
    for (double v : {double(i), double(i % 7), double(i % 3)}) mesh.values.push_back(XValue{v, -1});
  }
  // Needs at least 3 positions to give a face; below 2 the unsigned subtraction would wrap around.
  const uint32_t faces = positions - 2;
  mesh.values.push_back(XValue{double(faces), -1});
  for (uint32_t f = 0; f < faces; ++f) {
    for (double v : {3.0, double(f), double(f + 1), double(f + 2)})
      mesh.values.push_back(XValue{v, -1});
  }
  XFile file;
  file.objects.push_back(std::move(mesh));
  return file;
}

TEST(MeshBuilder, PositionsCarryingManyNormalsSplitIntoThatManyVertices) {
  // Three positions shared by 20000 triangles whose every corner has a normal of its own.
  const uint32_t faces = 20000;
  auto number = [](double v) { return XValue{v, -1}; };
  XObject mesh;
  mesh.type = "Mesh";
  // The position count, the points (0,0,0), (0,0,1) and (1,0,0), then the face count; the loop
  // below appends the faces themselves.
  mesh.values = {number(3), number(0), number(0), number(0), number(0),    number(0),
                 number(1), number(1), number(0), number(0), number(faces)};
  for (uint32_t f = 0; f < faces; ++f) {
    for (double v : {3.0, 0.0, 1.0, 2.0}) mesh.values.push_back(number(v));
  }
  XObject normals;
  normals.type = "MeshNormals";
  normals.values.push_back(number(faces * 3));
  for (uint32_t i = 0; i < faces * 3; ++i) {
    // The largest angle is 0.0001 * 59999, just under 6 and so short of a full turn. No direction
    // comes round again, and no two corners can share a vertex.
    float angle = 0.0001f * float(i);
    for (double v : {double(std::cos(angle)), 0.0, double(std::sin(angle))})
      normals.values.push_back(number(v));
  }
  normals.values.push_back(number(faces));
  for (uint32_t f = 0; f < faces; ++f) {
    // Face f names normals 3f to 3f + 2, so each of the 60000 normals is used once.
    for (double v : {3.0, f * 3.0, f * 3.0 + 1, f * 3.0 + 2}) normals.values.push_back(number(v));
  }
  mesh.children.push_back(std::move(normals));
  XFile file;
  file.objects.push_back(std::move(mesh));
  MeshGeometry g;
  std::string error;
  ASSERT_TRUE(build_file_mesh(file, g, error)) << error;
  // 60000 vertices come from 3 positions, 20000 for each, and still fit 16-bit indices.
  EXPECT_EQ(g.vertices.size(), size_t{faces} * 3);
}

TEST(MeshBuilder, RefusesMoreVerticesThanSixteenBitIndicesReach) {
  MeshGeometry g;
  std::string error;
  // 65536 positions are one too many, although their highest index, 65535, would fit 16 bits. The
  // largest mesh accepted has 65535 vertices, so its highest index is 65534.
  EXPECT_FALSE(build_file_mesh(strip_file(65536), g, error));
  EXPECT_NE(error.find("16-bit"), std::string::npos) << error;
  ASSERT_TRUE(build_file_mesh(strip_file(65535), g, error)) << error;
  EXPECT_EQ(g.vertices.size(), 65535u);
  EXPECT_EQ(g.indices.back(), 65534u);
}

}  // namespace
