// Hier: frame trees turned into named child meshes.

#include "scene/hier.h"

#include "model_fixture.h"
#include "platform/mesh_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture for loading models beneath a caller-owned root and picking them from above. Its helpers
// work through inherited state: install puts a fixture under a data name, and proxie holds the
// distance of the last pick.
class HierLoad : public ModelFixture {
 protected:
  // A Hier under root loaded from the fixture installed as the data name parts\<model>.
  Hier* load_under(SceneObject& root, const char* fixture, const std::string& model) {
    // The data name has a forward slash while load_file below gets a backslash; both must lead to
    // the same file.
    install(fixture, "parts/" + model);
    Hier* hier = nullptr;
    EXPECT_EQ(create_hier(&root, &hier), RESULT_OK);
    // A failed load only marks the test as failed. The Hier is still returned, so a non-null
    // result does not show that its meshes are there.
    if (hier && !hier->load_file(("parts\\" + model).c_str())) ADD_FAILURE() << model;
    // Called after the load, so that it works on the finished tree and not on an empty Hier.
    root.compute_radius();
    return hier;
  }
  // What a ray straight down from origin hits first.
  SceneObject* pick_down(SceneObject& root, const Vector3& origin) {
    // The distance has to start far out: a nearer one left over from an earlier pick would hide
    // this hit.
    proxie->pick_distance = 1e6f;
    SceneObject* result = nullptr;
    float distance = 0;
    root.ray_pick({0, -1, 0}, origin, result, distance);
    return result;
  }
};

// Shared by the text and the binary test, which holds both forms to one tree. An ASSERT in here
// leaves only this helper, and the calling test goes on.
void expect_body_arm_tree(Hier& hier) {
  EXPECT_EQ(hier.type_code, OBJ_HIER);
  EXPECT_EQ(hier.mesh_data, nullptr);  // draws nothing itself
  ASSERT_EQ(hier.child_count, 1);
  // The cast itself checks nothing; the type_code comparison below is what confirms a Mesh.
  auto* hull = static_cast<Mesh*>(hier.children[0]);
  // The frame's object takes the name of the mesh it holds.
  EXPECT_STREQ(hull->name, "hull");
  EXPECT_EQ(hull->type_code, OBJ_MESH);
  ASSERT_NE(hull->mesh_data, nullptr);
  EXPECT_EQ(hull->mesh_data->face_count(), 12u);
  EXPECT_TRUE(hull->local_position() == (Vector3{0, 2, 0}));
  ASSERT_EQ(hull->child_count, 1);
  auto* claw = static_cast<Mesh*>(hull->children[0]);
  EXPECT_STREQ(claw->name, "claw");
  ASSERT_NE(claw->mesh_data, nullptr);
  EXPECT_EQ(claw->material_count, 1u);
  EXPECT_TRUE(claw->local_position() == (Vector3{3, 0, 0}));
  // The local offsets add up along the chain: (0, 2, 0) + (3, 0, 0) = (3, 2, 0), with the Hier at
  // the origin.
  EXPECT_TRUE(claw->world_position() == (Vector3{3, 2, 0}));
  EXPECT_EQ(claw->child_count, 0);
}

TEST_F(HierLoad, BodyWithHullAndArmWithClawGivesTheNamedTree) {
  install("body_arm.x", "parts/robot_arm.x");
  Hier hier;
  // Mixed case is used on purpose: the file was installed in lower case, and the stored name comes
  // out in lower case with a backslash. The texture folder is the part before that backslash.
  ASSERT_TRUE(hier.load_file("Parts\\Robot_Arm.x"));
  EXPECT_STREQ(hier.name, "parts\\robot_arm.x");
  EXPECT_STREQ(hier.texture_folder, "parts");
  expect_body_arm_tree(hier);
}

TEST_F(HierLoad, BinaryFileGivesTheSameTree) {
  install("body_arm_bin.x", "parts/robot_arm.x");
  Hier hier;
  ASSERT_TRUE(hier.load_file("parts\\robot_arm.x"));
  expect_body_arm_tree(hier);
}

TEST_F(HierLoad, OwnBoxIsTheCombinedBoxOfTheChildren) {
  install("body_arm.x", "parts/robot_arm.x");
  Hier hier;
  ASSERT_TRUE(hier.load_file("parts\\robot_arm.x"));
  EXPECT_TRUE(hier.own_min == hier.bounds_min);
  EXPECT_TRUE(hier.own_max == hier.bounds_max);
  // The low corner lies 0.5 from the hull's origin at (0, 2, 0), and x = 3.25 is 0.25 past the
  // claw's origin at x = 3, so both levels of the tree count.
  EXPECT_TRUE(hier.bounds_min == (Vector3{-0.5f, 1.5f, -0.5f}));
  EXPECT_TRUE(hier.bounds_max == (Vector3{3.25f, 2.5f, 0.5f}));
  // The far corner (3.25, 2.5, 0.5) is about 4.13 from the origin. A radius taken from the middle
  // of the box would be about 2.0 and fail.
  EXPECT_GT(hier.radius, 3.5f);
}

TEST_F(HierLoad, MeshesOutsideFramesBecomeChildrenOfTheHier) {
  install("two_loose_meshes.x", "parts/pair.x");
  Hier hier;
  ASSERT_TRUE(hier.load_file("parts\\pair.x"));
  ASSERT_EQ(hier.child_count, 2);
  EXPECT_STREQ(hier.children[0]->name, "left");
  EXPECT_STREQ(hier.children[1]->name, "right");
  EXPECT_NE(static_cast<Mesh*>(hier.children[1])->mesh_data, nullptr);
}

// The first mesh shares the frame's object and gives it its name, so "twins" is not expected as a
// name. The second mesh has to become a child of that object, or it would be lost.
TEST_F(HierLoad, SecondMeshOfAFrameIsKeptBesideTheFirst) {
  data.write("parts/twins.x",
             "xof 0303txt 0032\n"
             "Frame Twins {\n"
             " Mesh One { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;;\n"
             "  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }\n"
             " Mesh Two { 3; 0;1;0;, 0;1;1;, 1;1;0;; 1; 3;0,1,2;;\n"
             "  MeshMaterialList { 1; 1; 0;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } } }\n"
             "}\n");
  Hier hier;
  ASSERT_TRUE(hier.load_file("parts\\twins.x"));
  ASSERT_EQ(hier.child_count, 1);
  auto* frame = static_cast<Mesh*>(hier.children[0]);
  EXPECT_STREQ(frame->name, "one");
  ASSERT_NE(frame->mesh_data, nullptr);
  ASSERT_EQ(frame->child_count, 1);
  auto* second = static_cast<Mesh*>(frame->children[0]);
  EXPECT_STREQ(second->name, "two");
  ASSERT_NE(second->mesh_data, nullptr);
  // One is white and Two is red, so a green of 0 shows that the second mesh kept its own material.
  EXPECT_FLOAT_EQ(second->materials[0].diffuse.g, 0.0f);
}

TEST_F(HierLoad, FrameTreeOfMeshesWithoutMaterialListsHasItsMeshes) {
  SceneObject root;
  Hier* hier = load_under(root, "frames_no_material_list.x", "stand.x");
  ASSERT_NE(hier, nullptr);
  ASSERT_EQ(hier->child_count, 1);
  auto* plate = static_cast<Mesh*>(hier->children[0]);
  EXPECT_STREQ(plate->name, "plate");
  ASSERT_EQ(plate->child_count, 1);
  auto* cap = static_cast<Mesh*>(plate->children[0]);
  EXPECT_STREQ(cap->name, "cap");
  for (Mesh* mesh : {plate, cap}) {
    ASSERT_NE(mesh->mesh_data, nullptr) << mesh->name;
    // One material is expected for each mesh even though the file lists none.
    ASSERT_EQ(mesh->material_count, 1u) << mesh->name;
    EXPECT_FLOAT_EQ(mesh->materials[0].diffuse.b, 1.0f) << mesh->name;
    EXPECT_EQ(mesh->mesh_data->face_count(), 2u) << mesh->name;
  }
  // Both meshes are flat at y = 1, so the box has no height. Rays from y = 10 must still hit and
  // travel 10 - 1 = 9.
  EXPECT_TRUE(hier->bounds_min == (Vector3{-1, 1, -1}));
  EXPECT_TRUE(hier->bounds_max == (Vector3{4.5f, 1, 1}));
  // Both meshes are picked where they stand.
  EXPECT_EQ(pick_down(root, {0.5f, 10, 0.5f}), plate);
  EXPECT_FLOAT_EQ(proxie->pick_distance, 9.0f);
  EXPECT_EQ(pick_down(root, {4.2f, 10, 0.1f}), cap);
  EXPECT_FLOAT_EQ(proxie->pick_distance, 9.0f);
}

TEST_F(HierLoad, BrokenMeshInTheTreeStaysAnEmptyChild) {
  // Broken names corner 7 but has only the vertices 0 to 2. That costs this one mesh its data; the
  // load still succeeds and the Good frame stays.
  data.write("parts/half.x",
             "xof 0303txt 0032\n"
             "Frame Good { Mesh Fine { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;;\n"
             "  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } } }\n"
             "Frame Bad { Mesh Broken { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,7;; } }\n");
  Hier hier;
  ASSERT_TRUE(hier.load_file("parts\\half.x"));
  ASSERT_EQ(hier.child_count, 2);
  auto* bad = static_cast<Mesh*>(hier.children[1]);
  EXPECT_STREQ(bad->name, "broken");
  EXPECT_EQ(bad->mesh_data, nullptr);
  EXPECT_EQ(bad->material_count, 0u);
  // The search is case-sensitive: the log keeps the file's spelling, while the object's name is in
  // lower case.
  EXPECT_NE(log_text().find("Broken"), std::string::npos) << log_text();
}

TEST_F(HierLoad, MissingOrBrokenFilesAreFalse) {
  Hier hier;
  int before = app->log_length();
  EXPECT_FALSE(hier.load_file("parts\\none.x"));
  // A missing file is an ordinary answer and adds nothing to the log; a damaged one must be named
  // there.
  EXPECT_EQ(app->log_length(), before);
  data.write("parts/junk.x", "xof 0303txt 0032\nFrame { Frame {");
  EXPECT_FALSE(hier.load_file("parts\\junk.x"));
  EXPECT_NE(log_text().find("parts\\junk.x"), std::string::npos) << log_text();
  EXPECT_EQ(hier.child_count, 0);
  // Only the .xx name exists here. Asking for the .x name still fails, but the log names the .xx
  // file.
  data.write("parts/locked.xx", "scrambled");
  EXPECT_FALSE(hier.load_file("parts\\locked.x"));
  EXPECT_NE(log_text().find("parts\\locked.xx"), std::string::npos);
}

TEST_F(HierLoad, RayPickReachesTheChildMeshes) {
  SceneObject root;
  Hier* hier = load_under(root, "body_arm.x", "robot_arm.x");
  SceneObject* result = pick_down(root, {3, 10, 0.1f});
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->name, "claw");
  // The claw's top is at y = 2 + 0.25, so the ray from y = 10 travels 7.75. At x = 3 it passes
  // well clear of the hull.
  EXPECT_FLOAT_EQ(proxie->pick_distance, 7.75f);
  // destroy_hier takes it out of the tree and clears the holder.
  EXPECT_TRUE(destroy_hier(&hier));
  EXPECT_EQ(hier, nullptr);
  EXPECT_EQ(root.child_count, 0);
  // The holder is null by now, so a second call has nothing to destroy and must say so.
  EXPECT_FALSE(destroy_hier(&hier));
}

}  // namespace
