/*
 * Loads and saves situation files, the tab-separated text that describes a world of objects,
 * robots, programs, a camera and a script, and compares the live scene with what the lines say. A
 * test writes such a text into the temporary data folder and loads it, or saves the current scene
 * and loads the result to see what survived. A load replaces the whole world, so mesh and robot
 * pointers taken before it must be fetched again afterwards. Scene coordinates are relative to an
 * origin that can shift, so absolute places are the sum of a coordinate and origin_offset.
 */
#include "shell/scene.h"

#include "physics/physics_world.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "support/bundled_world_fixture.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SituationFixture : BundledWorldFixture {
  void SetUp() override { start(false); }

  // Collects the meshes directly below the scene's object node that belong to no owner, in child
  // order, so index 0 is the first object added. The list is empty when there is no object node,
  // and the pointers stay the scene's.
  std::vector<Mesh*> free_meshes() {
    std::vector<Mesh*> out;
    SceneObject* objects = scene().objects;
    for (int i = 0; objects && i < objects->child_count; ++i) {
      SceneObject* c = objects->children[i];
      // The type code is tested before the cast because the children are held as plain SceneObject
      // pointers and may be of other kinds.
      if (c->type_code == OBJ_MESH && !c->owner) out.push_back(static_cast<Mesh*>(c));
    }
    return out;
  }
  // Gives the mesh a yaw that two decimals cannot hold, a different scale on each axis and its own
  // surface values, so that a value lost or swapped on the way through a file shows. The scene
  // keeps ownership of the returned mesh.
  Mesh* add_mesh(const char* model, float x, float y, float z, bool movable) {
    Mesh* mesh = nullptr;
    EXPECT_EQ(create_mesh(scene().objects, &mesh), RESULT_OK);
    mesh->movable = movable;
    EXPECT_TRUE(mesh->load_file(model));
    mesh->set_rotation_ypr(0.123f, 0.0f, 0.0f);
    mesh->scale_by(2.0f, 1.0f, 0.5f);
    mesh->set_position(x, y, z);
    mesh->set_bump_reflect(0.25f, 0.5f);
    return mesh;
  }
  // An origin shift changes the stored coordinate and the offset while their sum stays, so the sum
  // can be compared between a shifted world and a freshly loaded one.
  static float abs_x(const SceneObject* o, const float* offset) {
    return o->world.m[3][0] + offset[0];
  }
};

TEST_F(SituationFixture, SaveThenLoadGivesTheSameWorld) {
  // The second pass works 300 away from the original origin. A save that wrote the stored
  // coordinates without the offset would pass the first round and come back 300 off in the second.
  for (float shift : {0.0f, 300.0f}) {
    scene().clear(true);
    scene().populate();
    // Shifted before the objects are placed, so the crate's x of 1 is relative to the new origin
    // and its absolute x is 1 plus the offset.
    if (shift != 0.0f) g_scene_proxie->shift_origin(shift, 0.0f, -shift);
    add_mesh("parts\\box_crate.x", 1.0f, 0.5f, 2.0f, true);
    add_mesh("parts\\scenery\\cone.x", -3.0f, 0.0f, 4.0f, false);
    ASSERT_TRUE(scene().add_robot("cart.cfg", false));
    ASSERT_TRUE(scene().add_robot("car.cfg", false));
    scene().robots[0]->load_program("cart.txt");
    scene().robots[1]->load_program("car.txt");
    // The world matrices are derived from the local ones, and abs_x reads them, so they are
    // refreshed first.
    scene().world_root.update_world_matrix();
    const float* o = g_scene_proxie->origin_offset;
    // Kept as numbers, because o points at the live offset, which the load resets to 0.
    float crate_x = abs_x(free_meshes()[0], o);
    float cart_x = abs_x(scene().robots[0], o);
    ASSERT_TRUE(scene().save_situation("situations\\round.txt", "A described world."));

    scene().load_situation("situations\\round.txt");
    EXPECT_EQ(g_scene_proxie->origin_offset[0], 0.0f);  // loading starts a fresh world
    std::vector<Mesh*> meshes = free_meshes();
    ASSERT_EQ(meshes.size(), 2u) << shift;
    EXPECT_STREQ(meshes[0]->name, "parts\\box_crate.x");
    EXPECT_TRUE(meshes[0]->movable);
    EXPECT_STREQ(meshes[1]->name, "parts\\scenery\\cone.x");  // sub-folders survive
    EXPECT_FALSE(meshes[1]->movable);
    // Two decimals round a coordinate by at most 0.005, hence the tolerance of 0.006.
    EXPECT_NEAR(abs_x(meshes[0], g_scene_proxie->origin_offset), crate_x, 0.006f) << shift;
    EXPECT_NEAR(meshes[0]->bump, 0.25f, 1e-6f);
    EXPECT_NEAR(meshes[0]->reflect, 0.5f, 1e-6f);
    // The first row is the x axis times its scale. Under a pure yaw its y part is 0, so the length
    // over elements 0 and 2 is the scale of 2, whatever the angle.
    float sx = std::sqrt(meshes[0]->local.m[0][0] * meshes[0]->local.m[0][0] +
                         meshes[0]->local.m[0][2] * meshes[0]->local.m[0][2]);
    EXPECT_NEAR(sx, 2.0f, 1e-3f);
    // Two decimals: a yaw of 0.123 comes back as 0.12.
    EXPECT_NEAR(std::atan2(meshes[0]->world.m[2][0], meshes[0]->world.m[2][2]), 0.12f, 1e-4f);
    ASSERT_EQ(scene().robot_count, 2);
    EXPECT_STREQ(scene().robots[0]->file_name, "cart.cfg");
    EXPECT_STREQ(scene().robots[1]->program_name, "car.txt");
    EXPECT_NEAR(abs_x(scene().robots[0], g_scene_proxie->origin_offset), cart_x, 0.02f) << shift;
    // Each robot that is loaded takes the selection, so the last one keeps it.
    EXPECT_EQ(scene().selected_robot, scene().robots[1]);
    std::string text = data.read("situations/round.txt");
    // The description follows a line holding only "@", which ends the part that a load reads.
    EXPECT_NE(text.find("@\nA described world.\n"), std::string::npos);
    EXPECT_NE(text.find("\nRobot 1\nRobot File - car.cfg\nProgram File - car.txt\n"),
              std::string::npos);
  }
}

// Every robot and its first part stand at the pose of its [robot] line: turned robots too, and
// through rebuilds of the physics world, saves and loads.
TEST_F(SituationFixture, TurnedRobotsStayWhereTheirLinesPutThem) {
  // Two turned robots and one at yaw 0 for comparison. The values have at most two decimals, so
  // the text holds them in full and a save and load can be checked to 1e-4.
  struct Placed {
    float x, y, z, yaw;
  } placed[] = {{6.0f, 0.42f, 4.0f, -1.2f}, {-2.0f, 0.6f, 1.0f, 2.5f}, {0.0f, 0.42f, -3.0f, 0.0f}};
  std::string text;
  const char* names[] = {"cart.cfg", "car.cfg", "cart.cfg"};
  for (int i = 0; i < 3; ++i) {
    char line[160];
    // The yaw is the second of the three angles on the line.
    std::snprintf(line, sizeof line, "[robot]\t%s\t%.2f\t%.2f\t%.2f\t0.00\t%.2f\t0.00\n", names[i],
                  placed[i].x, placed[i].y, placed[i].z, placed[i].yaw);
    text += line;
  }
  data.write("situations/turned.txt", text);
  auto expect_in_place = [&](const char* when) {
    ASSERT_EQ(scene().robot_count, 3) << when;
    for (int i = 0; i < 3; ++i) {
      const Robot* robot = scene().robots[i];
      const SceneObject* first = robot->components[0]->parts[0];
      // Both the robot and its first part are checked, since one could be moved without the other.
      for (const Vector3& at : {robot->world_position(), first->world_position()}) {
        EXPECT_NEAR(at.x, placed[i].x, 1e-4f) << when << " robot " << i;
        EXPECT_NEAR(at.y, placed[i].y, 1e-4f) << when << " robot " << i;
        EXPECT_NEAR(at.z, placed[i].z, 1e-4f) << when << " robot " << i;
      }
      // For a yaw a, these two elements are proportional to sin a and cos a, so atan2 gives a back
      // and any scale drops out. It keeps the quadrant too: 2.5, past a quarter turn, is returned
      // as 2.5.
      EXPECT_NEAR(std::atan2(first->world.m[2][0], first->world.m[2][2]), placed[i].yaw, 1e-4f)
          << when << " robot " << i;
    }
  };
  scene().load_situation("situations\\turned.txt");
  expect_in_place("loaded");
  // Run twice, so that an error which each rebuild adds to the last pose has a chance to build up.
  g_physics->rebuild(false);
  g_physics->rebuild(false);
  expect_in_place("rebuilt twice");
  ASSERT_TRUE(scene().save_situation("situations\\again.txt", ""));
  scene().load_situation("situations\\again.txt");
  expect_in_place("saved and loaded");
}

TEST_F(SituationFixture, OddLines) {
  std::string text =
      "// box_crate.x 1 2 3 a comment naming a model\n"
      "box_crate.xf\t1.00\t0.50\t2.00\r\n"  // fixed; missing numbers default
      "[program]\tcart.txt\n"               // before any robot: ignored
      "..\\..\\outside.x\t0\t0\t0\n"  // outside the data folder: refused, the object stays empty
      "[robot]\t..\\cart.cfg\t0\t0\t0\t0\t0\t0\n";
  // Thirteen robots, 3 apart along x, against a limit of twelve.
  for (int i = 0; i < 13; ++i)
    text += "[robot]\tcart.cfg\t" + std::to_string(i * 3) + ".00\t0.42\t0.00\t0\t0\t0\n";
  text +=
      "[program]\tcar.txt\n"  // goes to the twelfth robot: the thirteenth was refused
      "[camera]\tsideways\t1.00\t2.00\t3.00\t0.10\t0.20\t0\n"
      "[script]\t  intro.txt\n"
      "@\nbox_crate.x\t9\t9\t9\n";
  data.write("situations/odd.txt", text);
  scene().load_situation("situations\\odd.txt");

  std::vector<Mesh*> meshes = free_meshes();
  // The two are the fixed crate and the empty object of the refused path. The crate in the comment
  // line or the one after "@" would make it three.
  ASSERT_EQ(meshes.size(), 2u);  // nothing after "@" is read
  EXPECT_FALSE(meshes[0]->movable);
  EXPECT_STREQ(meshes[0]->name, "parts\\box_crate.x");
  EXPECT_EQ(meshes[1]->mesh_data, nullptr);
  EXPECT_EQ(scene().robot_count, 12);
  EXPECT_STREQ(scene().robots[11]->program_name, "car.txt");
  // The [program] line at the top had no robot to go to, so the first robot keeps the name it was
  // created with.
  EXPECT_STREQ(scene().robots[0]->program_name, "new_program.txt");
  EXPECT_EQ(scene().selected_robot, scene().robots[11]);
  // An unknown view word ends in mode 3, as "null" does in CameraLinesByMode, and the line's
  // numbers still place the camera.
  EXPECT_EQ(scene().camera_mode, 3);
  EXPECT_NEAR(scene().camera.world.m[3][1], 2.0f, 1e-4f);
  EXPECT_STREQ(scene().script_name, "intro.txt");
  EXPECT_TRUE(scene().script_active);
  EXPECT_NE(std::string(app->d3d_app->log_buffer()).find("outside the data folder"),
            std::string::npos);
}

// A robot line that names a model further on is read as an object line, as every line holding
// ".x" is; its first word is no model, so no object comes of it, and what is saved loads again
// with the same robots and objects.
TEST_F(SituationFixture, ALineWhoseFirstWordIsNoModelAddsNothingAndSavesNothingStrange) {
  data.write("situations/mixed.txt",
             "box_crate.x\t1.00\t0.50\t2.00\n"
             "[robot]\tcar.cfg\t3.00\t0.52\t-2.00\t0.00ery\\tree.xf\t-8.00\t0.00\n"
             "[robot]\tcart.cfg\t-1.50\t0.42\t0.00\t0.00\t0.00\t0.00\n");
  scene().load_situation("situations\\mixed.txt");
  // Of the three lines, the first gives the object, the last gives the robot and the middle one
  // gives neither, although it begins with [robot].
  ASSERT_EQ(free_meshes().size(), 1u);
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_NE(std::string(app->d3d_app->log_buffer()).find("names no model"), std::string::npos);

  ASSERT_TRUE(scene().save_situation("situations\\again.txt", ""));
  // The f after .x marks a fixed object, so an object made from the bad line would be saved with
  // the first word "[robot]f".
  EXPECT_EQ(data.read("situations/again.txt").find("[robot]f"), std::string::npos);
  scene().load_situation("situations\\again.txt");
  EXPECT_EQ(free_meshes().size(), 1u);
  EXPECT_EQ(scene().robot_count, 1);
}

// Numbers past 1e9 (or not numbers at all) refuse their line; what is left loads and steps.
TEST_F(SituationFixture, FarAwayNumbersAreRefusedAndTheWorldSteps) {
  data.write("situations/far.txt",
             "box_crate.x\t1e10\t0.5\t0\n"
             "box_crate.x\t0\t0.5\t0\tnan\t1\t1\n"
             "box_crate.x\t9e8\t0.5\t0\t0.01\t0.01\t0.01\n"  // small, far, within the limit
             "box_crate.x\t-2\t0.5\t0\n"
             "[robot]\tcart.cfg\t-1e10\t0.42\t0\t0\t0\t0\n"
             "[robot]\tcart.cfg\t3\t0.42\t0\t0\t0\t0\n"
             "[camera]\tfree\t4\t5\t6\t0\t0\t0\n");
  scene().load_situation("situations\\far.txt");
  std::vector<Mesh*> meshes = free_meshes();
  ASSERT_EQ(meshes.size(), 2u);
  // Floats near 9e8 lie 64 apart, so a tolerance of 100 leaves room for one step of rounding.
  EXPECT_NEAR(meshes[0]->world.m[3][0], 9e8f, 100.0f);
  EXPECT_NEAR(meshes[1]->world.m[3][0], -2.0f, 1e-4f);
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_NEAR(scene().robots[0]->world.m[3][0], 3.0f, 0.1f);
  std::string log(app->d3d_app->log_buffer());
  EXPECT_NE(log.find("Situation object box_crate.x has a number out of range, not added"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Situation robot cart.cfg has a number out of range, not added"),
            std::string::npos)
      << log;
  // Ten steps of 0.02 make 0.2 seconds of simulation. The check that follows fails for infinity as
  // well as for not-a-number.
  for (int i = 0; i < 10; ++i) g_physics->step(0.02f);
  EXPECT_TRUE(std::isfinite(meshes[0]->world.m[3][1]));

  // A camera line out of range leaves the camera where the last one put it.
  float x = scene().camera.local.m[3][0];
  std::string text = data.read("situations/far.txt") + "[camera]\tpilot\t1e12\t5\t6\t0\t0\t0\n";
  data.write("situations/far.txt", text);
  scene().load_situation("situations\\far.txt");
  // Mode 1 is what the earlier "free" line gives. The refused line would have piloted the cart, so
  // its view word is dropped together with its numbers.
  EXPECT_EQ(scene().camera_mode, 1);
  EXPECT_FLOAT_EQ(scene().camera.local.m[3][0], x);
  EXPECT_FLOAT_EQ(x, 4.0f);
  EXPECT_NE(std::string(app->d3d_app->log_buffer()).find("camera has a number out of range"),
            std::string::npos);
}

// The compile errors of a situation's program outlive the physics rebuild that ends the load.
TEST_F(SituationFixture, WhatALoadReportsStaysInTheLog) {
  data.write("programs/broken.txt", "if a = 1 then\r\nend\r\n");
  data.write("situations/broken.txt",
             "[robot]\tcart.cfg\t0\t0.42\t0\t0\t0\t0\n[program]\tbroken.txt\n");
  scene().load_situation("situations\\broken.txt");
  ASSERT_EQ(scene().robot_count, 1);
  std::vector<std::string> lines;
  // The loop is bounded by kLogLines as well as by the count, so it stays inside the table
  // whatever the count says.
  for (int i = 0; i < g_scene_proxie->log_count && i < kLogLines; ++i)
    lines.push_back(g_scene_proxie->log_lines[i] + 1);  // past the colour byte
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1 errors found, fix before running"),
            lines.end())
      << ::testing::PrintToString(lines);
}

TEST_F(SituationFixture, CameraLinesByMode) {
  // The cart's view node stands at (0, 2, -1) from the cart, which stands at (0, 0.42, 0).
  struct Case {
    // Empty for a world without a robot. It is written ahead of the camera line, because a view
    // from a robot needs that robot to be loaded already.
    const char* robots;
    const char* camera;
    int mode;
    bool mounted;
    bool chasing;
    bool placed;  // the line's numbers place the camera (a chasing camera follows its robot)
    Vector3 at;
  } cases[] = {
      {"",
       "[camera]\tpilot\t1.00\t2.00\t3.00\t0\t0\t0\n",
       3,
       false,
       false,
       true,
       {1, 2, 3}},  // no robot
      {"[robot]\tcart.cfg\t0\t0.42\t0\t0\t0\t0\n",
       "[camera]\tpilot\t0\t1\t0\t0\t0\t0\n",
       2,
       true,
       false,
       true,
       {0, 3.42f, -1}},
      {"[robot]\tcart.cfg\t0\t0.42\t0\t0\t0\t0\n",
       "[camera]\tchase\t0\t5\t-9\t0\t0\t0\n",
       0,
       false,
       true,
       false,
       {}},
      {"[robot]\tcart.cfg\t0\t0.42\t0\t0\t0\t0\n",
       "[camera]\tchase\t0\t5\t-9\t0\t0\t7\n",
       1,
       false,
       false,
       true,
       {0, 5, -9}},
      {"", "[camera]\tfree\t4\t5\t6\t0.3\t0.2\t0\n", 1, false, false, true, {4, 5, 6}},
      {"", "[camera]\tnull\t-4\t1\t2\t0\t0\t0\n", 3, false, false, true, {-4, 1, 2}},
  };
  // The same file is rewritten for each case, and the load replaces the previous world, so the
  // cases do not influence one another.
  for (const Case& c : cases) {
    data.write("situations/cam.txt", std::string(c.robots) + c.camera);
    scene().load_situation("situations\\cam.txt");
    EXPECT_EQ(scene().camera_mode, c.mode) << c.camera;
    EXPECT_EQ(scene().camera.is_mounted(), c.mounted) << c.camera;
    // A "chase" line follows the robot only when its last number is 0; with the 7 it becomes a
    // free camera at the numbers given.
    EXPECT_EQ(scene().camera.is_chasing(), c.chasing) << c.camera;
    if (!c.placed) continue;
    scene().camera.update_world_matrix();
    Vector3 at = scene().camera.world_position();
    // In the pilot case the heights add up: 0.42 for the cart, 2 for its view node and 1 from the
    // line make 3.42.
    EXPECT_NEAR(at.x, c.at.x, 1e-4f) << c.camera;
    EXPECT_NEAR(at.y, c.at.y, 1e-4f) << c.camera;
    EXPECT_NEAR(at.z, c.at.z, 1e-4f) << c.camera;
  }
}

// What a save writes, a load puts back: the piloted camera too, and names with blanks.
TEST_F(SituationFixture, SaveThenLoadKeepsThePilotedCameraAndNamesWithBlanks) {
  data.write("programs/my prog.txt", "x = 1\r\n");
  // The blanks around the script name are dropped while the one inside it stays. The cart is
  // turned by 0.50, so the camera's offset and its place in the world differ by more than a shift.
  data.write("situations/pilot.txt",
             "[robot]\tcart.cfg\t2.00\t0.42\t1.00\t0\t0.50\t0\n[program]\tmy prog.txt\n"
             "[camera]\tpilot\t0.00\t0.40\t-0.10\t0.10\t0.20\t0\n[script]\t my tour.txt \n");
  scene().load_situation("situations\\pilot.txt");
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_STREQ(scene().robots[0]->program_name, "my prog.txt");
  EXPECT_STREQ(scene().script_name, "my tour.txt");
  // Updated from the root, so that the mounted camera is computed from the cart's current matrix.
  scene().world_root.update_world_matrix();
  Vector3 before = scene().camera.world_position();
  ASSERT_TRUE(scene().save_situation("situations\\again.txt", ""));
  scene().load_situation("situations\\again.txt");
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_STREQ(scene().robots[0]->program_name, "my prog.txt");
  EXPECT_EQ(scene().camera_mode, 2);
  ASSERT_TRUE(scene().camera.is_mounted());
  scene().world_root.update_world_matrix();
  Vector3 after = scene().camera.world_position();
  // The file has to keep the offset from the view node. If the place in the world were saved, the
  // load would add the cart's position to it a second time.
  EXPECT_NEAR(after.x, before.x, 1e-4f);
  EXPECT_NEAR(after.y, before.y, 1e-4f);
  EXPECT_NEAR(after.z, before.z, 1e-4f);
}

TEST_F(SituationFixture, AMissingFileLeavesAFreshWorld) {
  scene().populate();
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  // A load that finds no file still drops the old world, so the cart goes. The object node, the
  // sun and the physics world have to be there again, since the scene stays in use.
  scene().load_situation("situations\\missing.txt");
  EXPECT_EQ(scene().robot_count, 0);
  EXPECT_NE(scene().objects, nullptr);
  EXPECT_NE(scene().sun, nullptr);
  EXPECT_TRUE(free_meshes().empty());
  EXPECT_NE(g_physics->world, nullptr);
}

TEST_F(SituationFixture, SavingIntoAnUnwritablePlaceReportsFailure) {
  // A folder that is not empty cannot be replaced by a file of the same name, so the save has to
  // fail. It reports this by its result and on the status line, and leaves the folder as it was.
  fs::create_directories(data.path() / "situations" / "busy.txt" / "inside");
  EXPECT_FALSE(scene().save_situation("situations\\busy.txt", "x"));
  EXPECT_TRUE(fs::is_directory(data.path() / "situations" / "busy.txt" / "inside"));
  EXPECT_STREQ(g_scene_proxie->status_text, "Could not write situations\\busy.txt");
  // A path that climbs out of the data folder is refused.
  EXPECT_FALSE(scene().save_situation("..\\escape.txt", "x"));
}

}  // namespace
