/*
 * Checks what a rebuild of the physics world makes of the scene's objects, and what an explosion
 * does to them. Each test puts meshes or a robot into the bundled world and calls rebuild, which
 * fills the parallel lists of owners, bodies and geoms. An object's entry is then found through
 * its owner, and the announcements are checked against both the physics body and the scene object.
 * The effects spawned by an explosion are scene children that must remove themselves as the world
 * is updated.
 */
#include "shell/scene.h"

#include "physics/physics_world.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"
#include "scene/smoke.h"
#include "scene/sprinkle.h"
#include "shell/app.h"
#include "support/bundled_world_fixture.h"
#include "support/temp_data_folder.h"

#include <ode/ode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

struct WorldFixture : BundledWorldFixture {
  void SetUp() override { start(true); }
  // Adds the mesh under the scene's objects. It has no entry in the physics lists until the next
  // rebuild, which is why movable can be set here beforehand. Height and depth are fixed, so
  // callers keep meshes apart by x.
  Mesh* add_mesh(const char* model, float x, bool movable) {
    Mesh* mesh = nullptr;
    EXPECT_EQ(create_mesh(app->scene->objects, &mesh), RESULT_OK);
    mesh->movable = movable;
    EXPECT_TRUE(mesh->load_file(model));
    mesh->set_position(x, 0.5f, 3.0f);
    return mesh;
  }
  // The index is good for owners, bodies and geoms alike, but only until the next rebuild, so
  // tests look it up again afterwards. Gives -1 for an object without an entry.
  int index_of(const SceneObject* owner) const {
    for (int i = 0; i < g_physics->object_count; ++i)
      if (g_physics->owners[i] == owner) return i;
    return -1;
  }
};

TEST_F(WorldFixture, RebuildGivesMovableMeshesBodiesFixedOnesGeomsAndRebuildsRobots) {
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, true);
  Mesh* wall = add_mesh("parts\\wall.x", -4.0f, false);
  ASSERT_TRUE(app->scene->add_robot("cart.cfg", false));
  Robot* cart = app->scene->robots[0];
  g_physics->rebuild(false);
  int c = index_of(crate), w = index_of(wall);
  ASSERT_GE(c, 0);
  ASSERT_GE(w, 0);
  EXPECT_NE(g_physics->bodies[c], nullptr);
  EXPECT_EQ(g_physics->bodies[w], nullptr);
  EXPECT_NE(g_physics->geoms[w], nullptr);
  int robot_objects = 0;
  // For a robot the entry's owner is one of its parts, and that part's owner is the robot, hence
  // the two steps.
  for (int i = 0; i < g_physics->object_count; ++i)
    if (g_physics->owners[i] && g_physics->owners[i]->owner == cart) ++robot_objects;
  EXPECT_GT(robot_objects, 0);

  // Moving the crate by hand, then rebuilding with restore, puts it back where it was stored.
  float stored_x = crate->local.m[3][0];
  crate->set_position(50.0f, 0.5f, 3.0f);
  g_scene_proxie->log_message("old");
  g_physics->rebuild(true);
  EXPECT_NEAR(crate->local.m[3][0], stored_x, 1e-4f);
  // The message logged just before is gone: a rebuild also empties the log.
  EXPECT_EQ(g_scene_proxie->log_count, 0);
  c = index_of(crate);
  ASSERT_GE(c, 0);
  const dReal* p = dBodyGetPosition(g_physics->bodies[c]);
  EXPECT_NEAR(-p[0], stored_x, 0.01);  // physics x is the scene's −x
}

TEST_F(WorldFixture, AnExplodingObjectIsSwitchedOffAndAnnounced) {
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, true);
  g_physics->rebuild(false);
  int c = index_of(crate);
  ASSERT_GE(c, 0);
  g_scene_proxie->announce_explosion(crate);
  EXPECT_FALSE(dBodyIsEnabled(g_physics->bodies[c]));
  EXPECT_FALSE(crate->enabled);
  EXPECT_STREQ(g_scene_proxie->status_text, "box_crate exploded");

  // Counted before the effects are spawned, as the number that must be reached again once they
  // have ended.
  int before = app->scene->objects->child_count;
  g_scene_proxie->spawn_explosion(1.0f, 2.0f, 3.0f, nullptr, 0.5f, 2.0f);
  ASSERT_EQ(app->scene->objects->child_count, before + 1);
  // The cast relies on spawn_explosion leaving its new burst in current_object. Spawning the smoke
  // below replaces it.
  auto* sparks = static_cast<Sprinkle*>(g_scene_proxie->current_object);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->parent, app->scene->objects);
  EXPECT_EQ(sparks->count, 255);
  EXPECT_FLOAT_EQ(sparks->point_scale, 0.12f);
  EXPECT_NEAR(sparks->local.m[3][1], 2.0f, 1e-6f);

  SceneObject* smoke = g_scene_proxie->spawn_smoke(0, 1, 0, nullptr, 0.3f);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(g_scene_proxie->current_object, smoke);
  EXPECT_FALSE(smoke->pickable);

  // The burst and the puff run their course and remove themselves.
  g_scene_proxie->step_dt = 0.05f;
  // 400 updates of 0.05 make 20 units of scene time, enough for both effects to run out.
  for (int i = 0; i < 400; ++i) app->scene->world_root.update();
  EXPECT_EQ(app->scene->objects->child_count, before) << "both effects end and remove themselves";
}

TEST_F(WorldFixture, AnExplodingRobotStopsAsAWhole) {
  ASSERT_TRUE(app->scene->add_robot("cart.cfg", false));
  Robot* cart = app->scene->robots[0];
  g_physics->rebuild(false);
  // Announced for the robot itself, which is not an owner in the physics lists. Its bodies must be
  // reached through its parts, and entries without a body are passed over.
  g_scene_proxie->announce_explosion(cart);
  EXPECT_FALSE(cart->enabled);
  for (int i = 0; i < g_physics->object_count; ++i) {
    if (g_physics->owners[i] && g_physics->owners[i]->owner == cart && g_physics->bodies[i]) {
      EXPECT_FALSE(dBodyIsEnabled(g_physics->bodies[i]));
    }
  }
  EXPECT_STREQ(g_scene_proxie->status_text, "cart exploded");
}

}  // namespace
