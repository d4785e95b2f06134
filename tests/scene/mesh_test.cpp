// Mesh: loading, materials, bounds, material kinds, and the point, ray and height queries.

#include "scene/mesh.h"

#include "model_fixture.h"
#include "platform/headless_platform.h"
#include "platform/mesh_builder.h"
#include "platform/null_render_device.h"
#include "render/image_test_files.h"
#include "scene/hier.h"
#include "scene/object_factories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using MeshLoad = ModelFixture;

// The file is installed in lower case and asked for in mixed case, so the test covers both the
// lookup and the stored name. The count is asserted with ASSERT because the lines below index one
// texture slot per material; the slot array exists even when nothing could be loaded into it.
TEST_F(MeshLoad, NamesTheObjectByTheLowerCasedPath) {
  install("two_materials.x", "parts/strip.x");
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("Parts\\Strip.X"));
  EXPECT_STREQ(mesh.name, "parts\\strip.x");
  EXPECT_EQ(mesh.type_code, OBJ_MESH);
  ASSERT_EQ(mesh.material_count, 2u);
  ASSERT_NE(mesh.mesh_data, nullptr);
  EXPECT_EQ(mesh.mesh_data->face_count(), 4u);
  // Without a render device there are geometry and materials but no textures.
  EXPECT_EQ(mesh.textures[0], nullptr);
  EXPECT_EQ(mesh.textures[1], nullptr);
}

// With the null render device, whose textures live in memory, the texture cache really loads.
class MeshTextures : public ModelFixture {
 protected:
  // The system factory has to be set before create_device, which needs it to make the device, and
  // the window is opened before that. The bitmap and the model are written both in parts and at
  // the top of the data folder, so a test can tell which folder a texture name was built from.
  MeshTextures() {
    app->system_factory = make_null_render_system;
    WindowSpec window_spec;
    platform.open_window(window_spec);
    EXPECT_TRUE(app->create_device(platform));
    std::string wood =
        as_string(test_images::bmp({0xFF804020u, 0xFF402010u, 0xFF804020u, 0xFF402010u}, 2, 2, 24));
    data.write("parts/wood.bmp", wood);
    data.write("wood.bmp", wood);
    install("two_materials.x", "parts/strip.x");
    install("two_materials.x", "strip.x");
  }
  static std::string as_string(const std::vector<uint8_t>& v) {
    // Building from the iterator range keeps zero bytes, which a bitmap contains and a C string
    // constructor would stop at.
    return std::string(v.begin(), v.end());
  }
  // Finds the cache slot by comparing pointers and gives -1 when no slot holds the texture. A null
  // argument would match the first empty slot instead, so the tests that look up texture_names
  // assert a non-null texture first.
  int slot_of(DeviceTexture* t) const {
    for (int i = 0; i < kTextureSlots; ++i) {
      if (app->textures[i] == t) return i;
    }
    return -1;
  }
  HeadlessPlatform platform;
};

// The cached name is the model's folder joined to the texture name, all in lower case. A texture
// that can't be found leaves its own slot null and does not fail the load, so the model stays
// usable with the textures it has.
TEST_F(MeshTextures, TexturesAreLookedForBesideTheModel) {
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("Parts\\Strip.x"));
  ASSERT_NE(mesh.textures[0], nullptr);
  EXPECT_STREQ(app->texture_names[slot_of(mesh.textures[0])], "parts\\wood.bmp");
  EXPECT_EQ(mesh.textures[1], nullptr);  // Glass#.JPG is not there
}

// A copy of the bitmap also lies in parts, so finding a texture is not proof enough; the cached
// name has to begin with the current folder.
TEST_F(MeshTextures, PathWithoutAFolderLooksForTexturesInTheCurrentOne) {
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("strip.x"));
  ASSERT_NE(mesh.textures[0], nullptr);
  EXPECT_STREQ(app->texture_names[slot_of(mesh.textures[0])], ".\\wood.bmp");
}

// The cache entry carries the lower-cased name, the same one the strip model gives, so spelling a
// name in another case does not lead to a separate entry.
TEST_F(MeshTextures, TextureNameInAnotherCaseStillGivesTheTexture) {
  install("texture_file_name.x", "parts/square.x");
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("parts\\square.x"));
  ASSERT_EQ(mesh.material_count, 1u);
  ASSERT_NE(mesh.textures[0], nullptr);
  EXPECT_STREQ(app->texture_names[slot_of(mesh.textures[0])], "parts\\wood.bmp");
}

// Each load takes one reference on the shared texture and each release gives one back: 2 after
// both loads, 1 after the first release, and the slot is emptied when the last holder lets go.
TEST_F(MeshTextures, MeshesShareTexturesAndGiveThemBack) {
  Mesh a, b;
  ASSERT_TRUE(a.load_file("parts\\strip.x"));
  ASSERT_TRUE(b.load_file("parts\\strip.x"));
  ASSERT_EQ(a.textures[0], b.textures[0]);
  // The slot number is taken while the mesh still holds its textures, since release sets the array
  // to null and the pointer could no longer be read from it.
  int slot = slot_of(a.textures[0]);
  EXPECT_EQ(app->texture_refs[slot], 2);
  a.release();
  EXPECT_EQ(a.textures, nullptr);
  EXPECT_EQ(app->texture_refs[slot], 1);
  EXPECT_EQ(app->textures[slot], b.textures[0]);
  b.release();
  EXPECT_EQ(app->textures[slot], nullptr);
}

TEST_F(MeshLoad, TransparentMaterialKeepsAMinimumAlphaAndAmbientFollowsDiffuse) {
  install("two_materials.x", "parts/strip.x");
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("parts\\strip.x"));
  const DeviceMaterial& glass = mesh.materials[1];  // diffuse (0.2, 0.4, 0.8, 0) in the file
  EXPECT_FLOAT_EQ(glass.diffuse.a, 0.01f);
  EXPECT_FLOAT_EQ(glass.diffuse.r, 0.2f);
  EXPECT_FLOAT_EQ(glass.ambient.r, 0.2f);
  EXPECT_FLOAT_EQ(glass.ambient.g, 0.4f);
  EXPECT_FLOAT_EQ(glass.ambient.b, 0.8f);
  EXPECT_FLOAT_EQ(glass.specular.r, 0.5f);
  EXPECT_FLOAT_EQ(glass.power, 5.0f);
  EXPECT_FLOAT_EQ(mesh.materials[0].diffuse.a, 1.0f);  // opaque stays opaque
}

// The cube has 24 vertices rather than 8 because each of its 6 faces keeps 4 corners with its own
// normal. The farthest corner, (1, 1, 1), gives the radius sqrt(1 + 1 + 1), about 1.73. With no
// children the overall bounds and radius equal the mesh's own.
TEST_F(MeshLoad, OwnBoxAndRadiusComeFromTheVertices) {
  install("cube_face_normals.x", "parts/box_1.x");
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("Parts\\Box_1.x"));
  EXPECT_EQ(mesh.mesh_data->vertices.size(), 24u);
  EXPECT_TRUE(mesh.own_min == (Vector3{-1, -1, -1}));
  EXPECT_TRUE(mesh.own_max == (Vector3{1, 1, 1}));
  EXPECT_TRUE(mesh.bounds_min == mesh.own_min);
  EXPECT_TRUE(mesh.bounds_max == mesh.own_max);
  EXPECT_FLOAT_EQ(mesh.own_radius, std::sqrt(3.0f));
  EXPECT_FLOAT_EQ(mesh.radius, mesh.own_radius);
  // Loaded below a parent, the radius reaches the parent's table, which the ray queries read.
  SceneObject parent;
  Mesh* attached = nullptr;
  // The mesh is attached while still empty and gets its radius only on loading, so load_file
  // itself has to pass the new value up to the parent.
  ASSERT_EQ(create_mesh(&parent, &attached), RESULT_OK);
  ASSERT_TRUE(attached->load_file("Parts\\Box_1.x"));
  EXPECT_TRUE(parent.child_spheres_hold_the_children());
}

// The flag had_normals records what the file supplied, not whether normals exist now: the tiles
// model comes without them, yet its first vertex ends up with a computed normal pointing straight
// up.
TEST_F(MeshLoad, ModelWithNormalsKeepsThemAndOneWithoutGetsThem) {
  install("cube_face_normals.x", "parts/box.x");
  install("quad_pentagon.x", "parts/tiles.x");
  Mesh with, without;
  ASSERT_TRUE(with.load_file("parts\\box.x"));
  ASSERT_TRUE(without.load_file("parts\\tiles.x"));
  EXPECT_TRUE(with.mesh_data->had_normals);
  EXPECT_FALSE(without.mesh_data->had_normals);
  EXPECT_FLOAT_EQ(without.mesh_data->vertices[0].normal[1], 1.0f);
}

// A missing file is reported by the return value alone, which lets a caller tell it from an
// unreadable file, where a log line is written as well.
TEST_F(MeshLoad, MissingFileIsFalseWithoutALogLine) {
  Mesh mesh;
  int before = app->log_length();
  EXPECT_FALSE(mesh.load_file("parts\\nothing.x"));
  EXPECT_EQ(app->log_length(), before);
  EXPECT_EQ(mesh.mesh_data, nullptr);
}

// Only the .xx file exists while the .x name is asked for, and the log names the .xx file, so the
// loader turns to that ending when the plain one is absent. The object already carries the
// requested name although the load fails.
TEST_F(MeshLoad, ScrambledModelIsUnreadableAndLogged) {
  data.write("parts/gear.xx", "\x13\x37 scrambled bytes");
  Mesh mesh;
  EXPECT_FALSE(mesh.load_file("parts\\gear.x"));
  EXPECT_STREQ(mesh.name, "parts\\gear.x");
  EXPECT_NE(log_text().find("parts\\gear.xx"), std::string::npos) << log_text();
  EXPECT_EQ(mesh.mesh_data, nullptr);
}

TEST_F(MeshLoad, NamesOutsideTheDataFolderAreRefused) {
  Mesh mesh;
  EXPECT_FALSE(mesh.load_file("..\\secret.x"));
  EXPECT_NE(log_text().find("secret.x"), std::string::npos);
}

// The path is 6 + 130 + 2 = 138 characters long. It is refused before anything is stored, so the
// mesh keeps its default name and the hierarchy an empty texture folder; a path cut to fit could
// have named a different file.
TEST_F(MeshLoad, OverlongPathIsRefusedRatherThanCut) {
  std::string path = "parts\\" + std::string(130, 'a') + ".x";
  Mesh mesh;
  EXPECT_FALSE(mesh.load_file(path.c_str()));
  EXPECT_STREQ(mesh.name, "mesh");
  EXPECT_NE(log_text().find("too long"), std::string::npos) << log_text();
  Hier hier;
  EXPECT_FALSE(hier.load_file(path.c_str()));
  EXPECT_STREQ(hier.texture_folder, "");
}

// A refused texture name costs the model only that texture; the geometry still loads. This fixture
// has no render device, so the slot would be null in any case, and it is the log line that shows
// the refusal.
TEST_F(MeshLoad, TextureNamesOutsideTheDataFolderAreRefused) {
  data.write("parts/bad.x",
             "xof 0303txt 0032\nMesh { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;;\n"
             "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;;\n"
             "TextureFilename { \"..\\\\..\\\\etc\\\\x.jpg\"; } } } }\n");
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("parts\\bad.x"));
  EXPECT_EQ(mesh.textures[0], nullptr);
  EXPECT_NE(log_text().find("Texture name refused"), std::string::npos) << log_text();
}

// The second load has to drop the 24 vertices of the box before it holds the 9 of the tiles.
// Release clears the pointers together with the count, so that no loop over material_count can
// reach a freed array.
TEST_F(MeshLoad, LoadingAgainReplacesTheModel) {
  install("cube_face_normals.x", "parts/box.x");
  install("quad_pentagon.x", "parts/tiles.x");
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("parts\\box.x"));
  ASSERT_TRUE(mesh.load_file("parts\\tiles.x"));  // the sanitizer build sees any leak
  EXPECT_EQ(mesh.mesh_data->vertices.size(), 9u);
  mesh.release();
  EXPECT_EQ(mesh.mesh_data, nullptr);
  EXPECT_EQ(mesh.materials, nullptr);
  EXPECT_EQ(mesh.material_count, 0u);
  ASSERT_TRUE(mesh.load_file("parts\\box.x"));  // usable again after release
}

TEST_F(MeshLoad, BrokenFilesFailCleanlyWithALogLineNamingTheFile) {
  std::string deep = "xof 0303txt 0032\n";
  // The frames are opened 200 deep and never closed, so the input tests the reader's handling of
  // nesting as well as of a file that ends early.
  for (int i = 0; i < 200; ++i) deep += "Frame F {\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case breaks one thing: a count of 4 over 3 positions, a count of 4294967295 with one
  // position behind it, a material list of length 0. The binary case passes its length, 34,
  // because the text holds zero bytes and would otherwise be cut at the first of them.
  const Case cases[] = {
      {"garbage", "\x7f\x45\x4c\x46 not a model at all"},
      {"truncated", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 0;0;1;, 1;0;"},
      {"counts that do not match",
       "xof 0303txt 0032\nMesh { 4; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;; }"},
      {"huge count", "xof 0303txt 0032\nMesh { 4294967295; 0;0;0;; 1; 3;0,0,0;; }"},
      {"deep nesting", deep},
      {"no materials",
       "xof 0303txt 0032\nMesh { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 0; 0;; "
       "} }"},
      {"no mesh", "xof 0303txt 0032\nFrame Empty { }"},
      {"binary huge list",
       std::string("xof 0303bin 0032\x01\x00\x04\x00\x00\x00Mesh\x0a\x00\x06\x00\xff\xff\xff\xff",
                   34)},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file name, written with a slash for the disk and with a backslash for
    // the loader. Since n has already been advanced here, the second name uses n - 1 to reach the
    // same number.
    std::string file = "parts/bad" + std::to_string(n++) + ".x";
    data.write(file, c.bytes);
    std::string name = "parts\\bad" + std::to_string(n - 1) + ".x";
    Mesh mesh;
    int before = app->log_length();
    EXPECT_FALSE(mesh.load_file(name.c_str())) << c.what;
    EXPECT_EQ(mesh.mesh_data, nullptr) << c.what;
    EXPECT_EQ(mesh.materials, nullptr) << c.what;
    EXPECT_EQ(mesh.material_count, 0u) << c.what;
    // Only the text added since this case began is searched, so a line left by an earlier case
    // can't satisfy the check.
    std::string logged(app->log_buffer() + before, app->log_length() - before);
    EXPECT_NE(logged.find(name), std::string::npos) << c.what << ": " << logged;
  }
}

// Without a list in the file the loader supplies one material, and all 12 triangles (6 faces of 2)
// go into subset 0. Code that walks subsets and materials therefore needs no special case for such
// models.
TEST_F(MeshLoad, ModelWithoutAMaterialListLoadsWithOnePlainWhiteMaterial) {
  install("cube_no_material_list.x", "parts/plain.x");
  Mesh mesh;
  ASSERT_TRUE(mesh.load_file("parts\\plain.x")) << log_text();
  ASSERT_EQ(mesh.material_count, 1u);
  const DeviceMaterial& m = mesh.materials[0];
  EXPECT_FLOAT_EQ(m.diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(m.diffuse.g, 1.0f);
  EXPECT_FLOAT_EQ(m.diffuse.b, 1.0f);
  EXPECT_FLOAT_EQ(m.diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(m.ambient.g, 1.0f);
  EXPECT_FLOAT_EQ(m.specular.r, 0.0f);
  EXPECT_EQ(mesh.textures[0], nullptr);
  EXPECT_EQ(mesh.mesh_data->subsets[0].face_count, 12u);
  EXPECT_TRUE(mesh.own_max == (Vector3{1, 1, 1}));
}

// A strip of triangles (i, i + 1, i + 2) over the given number of distinct positions, with one
// material, written out as text.
std::string strip_model(uint32_t positions) {
  // At least 3 positions are needed, because the unsigned positions - 2 below would wrap for fewer
  // than 2 and give no face for 2. Position i lies at x = i with y alternating between 0 and 1, so
  // no triangle collapses into a line and the largest x reveals the last vertex.
  std::string text = "xof 0303txt 0032\nMesh Strip {\n" + std::to_string(positions) + ";\n";
  for (uint32_t i = 0; i < positions; ++i) {
    text += std::to_string(i) + ";" + std::to_string(i % 2) + ";0;" +
            (i + 1 < positions ? "," : ";") + "\n";
  }
  text += std::to_string(positions - 2) + ";\n";
  // Faces are separated by ";," and the last one ends the list with ";;". With 4 positions the
  // count written is 2: face 0 uses 0, 1, 2 and takes the separator, face 1 uses 1, 2, 3 and takes
  // the ending.
  for (uint32_t f = 0; f + 2 < positions; ++f) {
    text += "3;" + std::to_string(f) + "," + std::to_string(f + 1) + "," + std::to_string(f + 2) +
            (f + 3 < positions ? ";," : ";;") + "\n";
  }
  return text + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }\n";
}

// The limit is on the number of vertices: 65535 of them use the indices 0 to 65534. Because x
// equals the index, an own_max.x of 65534 shows that the last vertex was kept. The same mesh
// object is used for both loads, so a refusal must leave it fit for another try.
TEST_F(MeshLoad, MoreVerticesThanSixteenBitIndicesReachAreRefusedWithALogLine) {
  data.write("parts/big.x", strip_model(65536));
  data.write("parts/full.x", strip_model(65535));
  Mesh mesh;
  int before = app->log_length();
  EXPECT_FALSE(mesh.load_file("parts\\big.x"));
  EXPECT_EQ(mesh.mesh_data, nullptr);
  EXPECT_EQ(mesh.material_count, 0u);
  std::string logged(app->log_buffer() + before, app->log_length() - before);
  EXPECT_NE(logged.find("parts\\big.x"), std::string::npos) << logged;
  EXPECT_NE(logged.find("more than 65535 vertices"), std::string::npos) << logged;
  // One vertex fewer fits, and the last index is the last vertex, not a wrapped one.
  ASSERT_TRUE(mesh.load_file("parts\\full.x")) << log_text();
  EXPECT_EQ(mesh.mesh_data->vertices.size(), 65535u);
  EXPECT_FLOAT_EQ(mesh.own_max.x, 65534.0f);
}

// The word may stand anywhere in the name, even behind a folder as in "parts\\box_1.x". When
// several words fit, the order in which they are tested decides, not their place in the name. The
// starting values 7 and 9 belong to no kind, so they show that an unmatched name leaves both
// fields alone.
TEST_F(MeshLoad, MaterialKindComesFromTheFirstWordInTheName) {
  struct Case {
    const char* name;
    bool matched;
    float bump, reflect;
  };
  const Case cases[] = {
      {"chrome_wheel", true, 0.05f, 0.8f},  // "chrome" is tested before "wheel"
      {"transp_box", true, 0.0f, 0.35f},    {"axis_3", true, 0.0f, 0.8f},
      {"parts\\box_1.x", true, 0.2f, 0.0f}, {"big_wheel", true, 0.2f, 0.0f},
      {"Chrome_Wheel", false, 7.0f, 9.0f},  // case matters: nothing changes
      {"plate", false, 7.0f, 9.0f},
  };
  for (const Case& c : cases) {
    Mesh mesh;
    mesh.bump = 7.0f;
    mesh.reflect = 9.0f;
    EXPECT_EQ(mesh.set_material_kind(c.name), c.matched) << c.name;
    EXPECT_FLOAT_EQ(mesh.bump, c.bump) << c.name;
    EXPECT_FLOAT_EQ(mesh.reflect, c.reflect) << c.name;
  }
}

TEST_F(MeshLoad, BumpAndReflectReachTheChildrenToo) {
  Mesh parent;
  Mesh* child = nullptr;
  ASSERT_EQ(create_mesh(&parent, &child), RESULT_OK);
  EXPECT_STREQ(child->name, "mesh");
  // The plain setter passes its values down the tree without looking at names. The variant by name
  // does so only for objects whose name fits, and the child still has the default name "mesh"
  // because it never loaded a file.
  parent.set_bump_reflect(0.3f, 0.6f);
  EXPECT_FLOAT_EQ(parent.bump, 0.3f);
  EXPECT_FLOAT_EQ(child->reflect, 0.6f);
  parent.set_bump_reflect_by_name(0.1f, 0.2f, "mesh");
  EXPECT_FLOAT_EQ(child->bump, 0.1f);
}

// Queries on the 2 x 2 x 2 cube and the flat strip (x 0..2, z 0..1, facing up).
class MeshQueries : public ModelFixture {
 protected:
  MeshQueries() {
    install("cube_face_normals.x", "parts/box.x");
    install("two_materials.x", "parts/strip.x");
  }
  // Attaches the mesh first and loads it afterwards. The checks are EXPECT because ASSERT can be
  // used only in functions returning void. Callers that place, scale or nest the result still have
  // to call compute_radius before a query that relies on the enclosing spheres.
  Mesh* add(const char* model, SceneObject* parent) {
    Mesh* mesh = nullptr;
    EXPECT_EQ(create_mesh(parent, &mesh), RESULT_OK);
    EXPECT_TRUE(mesh->load_file(model));
    return mesh;
  }
  SceneObject* pick(SceneObject& root, const Vector3& origin, const Vector3& direction) {
    // The pick distance is both the limit for a hit and the place where the nearest hit is stored,
    // so it has to be reset before each query; otherwise the previous hit would hide anything
    // farther away. After a miss the result stays null.
    proxie->pick_distance = 1e6f;
    SceneObject* result = nullptr;
    float distance = 0;
    root.ray_pick(direction, origin, result, distance);
    return result;
  }
  SceneObject root;
};

TEST_F(MeshQueries, ContainmentIsStrictlyInsideTheOwnBox) {
  Mesh* box = add("parts\\box.x", &root);
  EXPECT_TRUE(box->contains_point(0.5f, 0.5f, -0.5f));
  EXPECT_FALSE(box->contains_point(1.0f, 0.0f, 0.0f));  // on the surface
  EXPECT_FALSE(box->contains_point(0.0f, -1.0f, 0.0f));
}

// The bounds stay in model space, so the expected answers follow from taking the point back
// through the turn and the scale: world z = -1.9 becomes model x = 0.95, inside the limit of 1,
// and -2.1 becomes 1.05, outside. World x maps to the unscaled model z, hence 0.9 and 1.1.
TEST_F(MeshQueries, ScaledAndTurnedMeshContainsWhatItsModelBoxHolds) {
  Mesh* box = add("parts\\box.x", &root);
  box->scale_by(2, 1, 1);
  box->rotate_ypr(static_cast<float>(M_PI / 2), 0, 0);  // model x now runs along world -z
  EXPECT_TRUE(box->contains_point(0, 0, -1.9f));
  EXPECT_FALSE(box->contains_point(0, 0, -2.1f));
  EXPECT_TRUE(box->contains_point(0.9f, 0, 0));
  EXPECT_FALSE(box->contains_point(1.1f, 0, 0));
}

TEST_F(MeshQueries, PointQueryFindsTheInnerPartFirst) {
  Mesh* outer = add("parts\\box.x", &root);
  Mesh* inner = add("parts\\box.x", outer);
  inner->scale_by(0.25f, 0.25f, 0.25f);
  // The sphere of the outer box is brought up to date after the inner one was attached and scaled.
  // The inner box spans only -0.25 to 0.25, so 0.1 lies in both boxes and goes to the child, while
  // 0.8 lies in the outer one alone.
  outer->compute_radius();
  SceneObject* result = nullptr;
  EXPECT_TRUE(outer->hit_point(0.1f, 0.1f, 0.1f, result));
  EXPECT_EQ(result, inner);
  result = nullptr;
  EXPECT_TRUE(outer->hit_point(0.8f, 0.8f, 0.8f, result));
  EXPECT_EQ(result, outer);
  outer->pickable = false;
  result = nullptr;
  // Clearing pickable on the outer box shuts off its whole subtree: the inner box is still
  // pickable and contains the point, yet it is not returned.
  EXPECT_FALSE(outer->hit_point(0.1f, 0.1f, 0.1f, result));
  // The object query asks at the other object's position.
  SceneObject probe;
  probe.set_position(0.5f, 0.0f, 0.0f);
  outer->pickable = true;
  EXPECT_TRUE(outer->hit_object(&probe, result));
  EXPECT_EQ(result, outer);
}

TEST_F(MeshQueries, RayHitsTheFrontOfTheNearestTriangle) {
  Mesh* box = add("parts\\box.x", &root);
  // The root's sphere has to take in the box before the ray query, which skips whatever lies under
  // a sphere that the line misses. The rays use x = 0.2 and z = 0.3 to stay off the diagonals of
  // the face, where two triangles share an edge.
  root.compute_radius();
  EXPECT_EQ(pick(root, {0.2f, 5, 0.3f}, {0, -1, 0}), box);
  EXPECT_FLOAT_EQ(proxie->pick_distance, 4.0f);
  EXPECT_FLOAT_EQ(proxie->hit_normal[1], 1.0f);
  // From inside, every face turns its back on the ray.
  EXPECT_EQ(pick(root, {0.2f, 0, 0.3f}, {0, -1, 0}), nullptr);
  // Looking away from the box finds nothing: its faces lie behind the origin.
  EXPECT_EQ(pick(root, {0.2f, 5, 0.3f}, {0, 1, 0}), nullptr);
  // A disabled mesh is not hit.
  box->enabled = false;
  EXPECT_EQ(pick(root, {0.2f, 5, 0.3f}, {0, -1, 0}), nullptr);
}

TEST_F(MeshQueries, AMirroredMeshTurnsItsFacesRoundAsItsWorldTriangleCornersDo) {
  // Mirrored along x, the corners of every triangle run the other way round in the world, and
  // the query, though it tests in model space, meets what a test of the world triangles meets:
  // the faces turned inward.
  struct Case {
    const char* what;
    Vector3 origin, direction;
    float distance;
  };
  const Case cases[] = {
      {"from above: through the top to the bottom", {0.2f, 5, 0.3f}, {0, -1, 0}, 6},
      {"from the mirrored side: to the far side", {-5, 0.2f, 0.3f}, {1, 0, 0}, 6},
      {"from inside, down", {0.2f, 0, 0.3f}, {0, -1, 0}, 1},
      {"from inside toward the mirrored side", {0.2f, 0, 0.3f}, {-1, 0, 0}, 1.2f},
  };
  Mesh* box = add("parts\\box.x", &root);
  // A negative scale on one axis reverses the winding, so the near face is passed and the far one
  // is hit. From y = 5 the ray meets the bottom at -1 after 6, and from x = 0.2 toward -x it meets
  // the side at -1 after 1.2.
  box->scale_by(-1, 1, 1);
  root.compute_radius();
  for (const Case& c : cases) {
    EXPECT_EQ(pick(root, c.origin, c.direction), box) << c.what;
    EXPECT_FLOAT_EQ(proxie->pick_distance, c.distance) << c.what;
  }
}

TEST_F(MeshQueries, ModelWithoutAMaterialListIsPicked) {
  install("cube_no_material_list.x", "parts/plain.x");
  Mesh* plain = add("parts\\plain.x", &root);
  root.compute_radius();
  EXPECT_EQ(pick(root, {0.2f, 5, 0.3f}, {0, -1, 0}), plain);
  EXPECT_FLOAT_EQ(proxie->pick_distance, 4.0f);
  SceneObject* result = nullptr;
  EXPECT_TRUE(root.hit_point(0.5f, 0.5f, 0.5f, result));
  EXPECT_EQ(result, plain);
}

TEST_F(MeshQueries, StripIsHitFromAboveOnly) {
  Mesh* strip = add("parts\\strip.x", &root);
  root.compute_radius();
  EXPECT_EQ(pick(root, {0.5f, 3, 0.5f}, {0, -1, 0}), strip);
  EXPECT_FLOAT_EQ(proxie->pick_distance, 3.0f);
  EXPECT_EQ(pick(root, {0.5f, -3, 0.5f}, {0, 1, 0}), nullptr);  // its back faces the ray
  // Beyond the accepted distance nothing is taken.
  proxie->pick_distance = 2.0f;
  SceneObject* result = nullptr;
  float distance = 0;
  // The query is called directly because the pick helper would put the limit back to 1e6. The
  // strip lies 3 away, beyond the limit of 2, and a rejected hit must leave the stored distance
  // untouched.
  root.ray_pick({0, -1, 0}, {0.5f, 3, 0.5f}, result, distance);
  EXPECT_EQ(result, nullptr);
  EXPECT_FLOAT_EQ(proxie->pick_distance, 2.0f);
}

// Both orders matter: with the far box first, its hit at 5 has to be replaced by the one at 3;
// with the near box first, the stored 3 has to keep the later hit at 5 out.
TEST_F(MeshQueries, NearestOfTwoMeshesWinsInEitherOrder) {
  for (int order = 0; order < 2; ++order) {
    SceneObject group;
    Mesh* near_box = nullptr;
    Mesh* far_box = nullptr;
    if (order == 0) {
      far_box = add("parts\\box.x", &group);
      near_box = add("parts\\box.x", &group);
    } else {
      near_box = add("parts\\box.x", &group);
      far_box = add("parts\\box.x", &group);
    }
    // Faces at 5 and 3 along a ray from x = 10 toward -x.
    far_box->set_position(4, 0, 0);
    near_box->set_position(6, 0, 0);
    group.compute_radius();
    EXPECT_EQ(pick(group, {10, 0.1f, 0.1f}, {-1, 0, 0}), near_box) << order;
    EXPECT_FLOAT_EQ(proxie->pick_distance, 3.0f) << order;
    EXPECT_FLOAT_EQ(proxie->hit_normal[0], 1.0f) << order;
  }
}

TEST_F(MeshQueries, LineMissingTheSphereSkipsTheChildren) {
  Mesh* box = add("parts\\box.x", &root);
  Mesh* arm = add("parts\\box.x", box);
  // Moving a child does not widen the parent's sphere. The box keeps its radius of about 1.73, so
  // a vertical line at x = 10 misses it and the arm is never tested, although the line runs
  // straight through it. Only compute_radius makes the child reachable.
  arm->set_position(10, 0, 0);  // sticks far out of the parent's own sphere
  // The box's radius is its own; the child at x = 10 lies outside it.
  EXPECT_EQ(pick(*box, {10, 5, 0.1f}, {0, -1, 0}), nullptr);
  box->compute_radius();  // now the sphere takes the child in
  EXPECT_EQ(pick(*box, {10, 5, 0.1f}, {0, -1, 0}), arm);
}

TEST_F(MeshQueries, HeightProbeFindsTheHighestUpwardSurface) {
  Mesh* floor = add("parts\\strip.x", &root);
  Mesh* table = add("parts\\strip.x", &root);
  table->set_position(0, 0.8f, 0);
  root.compute_radius();
  // The height goes in as the lowest value the caller accepts and comes back as the highest
  // surface found, so it starts far below the scene and is reset before the second probe.
  float height = -1000;
  SceneObject* result = nullptr;
  root.probe_height(0.5f, 0.5f, height, result);
  EXPECT_FLOAT_EQ(height, 0.8f);
  EXPECT_EQ(result, table);
  EXPECT_FLOAT_EQ(proxie->hit_normal[1], 1.0f);
  // With the table moved away, the floor is what remains under the point.
  table->set_position(0, 0.8f, 50);
  // The table now covers z from 50 to 51 and no longer lies over the point, and the root's sphere
  // is computed again to match the new position.
  root.compute_radius();
  height = -1000;
  result = nullptr;
  root.probe_height(0.5f, 0.5f, height, result);
  EXPECT_FLOAT_EQ(height, 0.0f);
  EXPECT_EQ(result, floor);
}

TEST_F(MeshQueries, HeightProbeIgnoresDownwardFacesAndCountsSurfacesAboveZero) {
  Mesh* box = add("parts\\box.x", &root);
  root.compute_radius();
  float height = -1000;
  SceneObject* result = nullptr;
  root.probe_height(0.2f, 0.3f, height, result);
  EXPECT_FLOAT_EQ(height, 1.0f);  // the top; the bottom at -1 faces down
  EXPECT_EQ(result, box);
  // A surface lower than what the caller accepts changes nothing.
  box->set_position(0, -5, 0);
  // The top of the box is now at -5 + 1 = -4, below the accepted -2, so both the height and the
  // result must come back as they went in.
  height = -2;
  result = nullptr;
  root.probe_height(0.2f, 0.3f, height, result);
  EXPECT_FLOAT_EQ(height, -2.0f);
  EXPECT_EQ(result, nullptr);
}

}  // namespace
