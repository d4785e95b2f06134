// The scene's robot list: placement where the view meets the ground, at most twelve robots,
// removal keeping the order, selection.

#include "physics/axis_map.h"
#include "physics/physics_world.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

// Runs the scene on a copy of the robot fixtures with the headless platform and the null render
// system. The members are declared so that the app is destroyed before the platform and the data
// folder it works with.
class RobotList : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(QV_FIXTURES "/robot", data.path(),
                          std::filesystem::copy_options::recursive);
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
    app->d3d_app->log_written = true;
    ASSERT_TRUE(scene().populate());
    // Adding robots needs a physics world, so one is created here unless there is one already.
    if (!g_physics->world) g_physics->create();
  }
  void TearDown() override {
    // The scene is emptied while the app that owns it still exists. One test has cleared it
    // already, so clearing twice must work.
    scene().clear(true);
    app.reset();
  }
  Scene& scene() { return *app->scene; }
  SceneProxie& proxie() { return *app->scene_proxie; }
  // The lowest point of a robot's parts in the world.
  float lowest_point(const Robot& robot) {
    // Starts far above any part, so a robot without parts gives 1e9 and fails the ground checks
    // instead of passing them. The part's lower bound is added without turning it with the part.
    float lowest = 1e9f;
    for (int c = 0; c < robot.component_count; ++c) {
      const Component& component = *robot.components[c];
      for (int i = 0; i < component.part_count; ++i) {
        const SceneObject& part = *component.parts[i];
        lowest = std::min(lowest, part.world_position().y + part.bounds_min.y);
      }
    }
    return lowest;
  }

  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
};

// The position is in the fourth row of the matrix, so the height can be set after the rotation is
// made. A positive pitch looks down, and a yaw of a quarter turn looks along +x.
Matrix camera_at(float height, float pitch, float yaw) {
  Matrix m = matrix_rotation_yaw_pitch_roll(yaw, pitch, 0.0f);
  m.m[3][1] = height;
  return m;
}

TEST_F(RobotList, PlacedWhereTheViewMeetsTheGround) {
  constexpr float kPi = 3.14159265f;
  // From height 10 at 45 degrees down, the view meets the ground 10 / tan(45°) = 10 away. A level
  // or rising view does not meet it, so the robot goes 40 along the view: looking up by 0.5 gives
  // z = 40 * cos(0.5), about 35.1.
  struct Case {
    const char* what;
    float height, pitch, yaw;
    float x, z;
  } const cases[] = {
      {"straight ahead", 10.0f, 0.0f, 0.0f, 0.0f, 40.0f},
      {"looking up", 10.0f, -0.5f, 0.0f, 0.0f, 40.0f * std::cos(0.5f)},
      {"down at 45 degrees", 10.0f, kPi / 4, 0.0f, 0.0f, 10.0f},
      {"down at 45 degrees to the right", 10.0f, kPi / 4, kPi / 2, 10.0f, 0.0f},
      {"straight down", 6.0f, kPi / 2, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix camera = camera_at(c.height, c.pitch, c.yaw);
    proxie().camera_world = &camera;
    ASSERT_TRUE(scene().add_robot("cart", true));
    Robot& robot = *scene().robots[scene().robot_count - 1];
    Vector3 p = robot.world_position();
    EXPECT_NEAR(p.x, c.x, 1e-3);
    EXPECT_NEAR(p.z, c.z, 1e-3);
    // Resting on the ground: the wheels (radius 0.5) touch y = 0.
    EXPECT_NEAR(lowest_point(robot), 0.0f, 1e-4);
    // The physics bodies were moved with the parts.
    Vector3 body =
        physics_to_scene(dBodyGetPosition(g_physics->bodies[robot.components[0]->part_body[0]]));
    // The body's position was turned into scene coordinates first, because the physics world has
    // its x axis mirrored. A robot whose parts alone were moved would fail here.
    Vector3 part = robot.components[0]->parts[0]->world_position();
    EXPECT_NEAR(body.x, part.x, 1e-4);
    EXPECT_NEAR(body.z, part.z, 1e-4);
    // The proxy holds a pointer to this round's local camera, so it is pointed back at a lasting
    // matrix before that goes out of scope.
    proxie().camera_world = &proxie().identity;
    ASSERT_TRUE(scene().remove_robot(scene().robot_count - 1));
  }
}

TEST_F(RobotList, AtTheOriginWithItsLowestPointOnTheGround) {
  // The offset is taken off the robot's position: 100 and -200 put the world's origin at x = -100
  // and z = 200.
  proxie().origin_offset[0] = 100.0f;
  proxie().origin_offset[2] = -200.0f;
  ASSERT_TRUE(scene().add_robot("cart", false));
  Robot& robot = *scene().robots[0];
  Vector3 p = robot.world_position();
  EXPECT_NEAR(p.x, -100.0f, 1e-3);
  EXPECT_NEAR(p.z, 200.0f, 1e-3);
  EXPECT_NEAR(lowest_point(robot), 0.0f, 1e-4);
  EXPECT_EQ(robot.parent, scene().objects);
  EXPECT_EQ(robot.components[0]->parts[0]->parent, scene().objects);
  EXPECT_EQ(scene().selected_robot, nullptr);  // adding does not select
}

TEST_F(RobotList, TheThirteenthIsRefused) {
  for (int i = 0; i < kMaxRobots; ++i) ASSERT_TRUE(scene().add_robot("cart", false)) << i;
  int children = scene().objects->child_count;
  EXPECT_FALSE(scene().add_robot("cart", false));
  EXPECT_EQ(scene().robot_count, kMaxRobots);
  // A refused robot leaves nothing behind among the scene's objects, not even an empty node.
  EXPECT_EQ(scene().objects->child_count, children);
}

TEST_F(RobotList, RefusedWithoutAWorld) {
  scene().clear(true);
  EXPECT_FALSE(scene().add_robot("cart", false));
  EXPECT_EQ(scene().robot_count, 0);
}

// The result tells whether a robot was added to the list, not whether its file could be read.
TEST_F(RobotList, AMissingFileStillAddsARobot) {
  EXPECT_TRUE(scene().add_robot("nothing.cfg", false));
  EXPECT_EQ(scene().robot_count, 1);
}

TEST_F(RobotList, RemovingTheFirstOfThreeKeepsTheRest) {
  ASSERT_TRUE(scene().add_robot("cart", false));
  ASSERT_TRUE(scene().add_robot("two_carts.cfg", false));
  ASSERT_TRUE(scene().add_robot("cart", false));
  Robot* second = scene().robots[1];
  Robot* third = scene().robots[2];
  // Selected by index 1 before the removal. Afterwards the same robot is at index 0 and must still
  // be the selected one, so the selection follows the robot and not its place.
  scene().select_robot(1);
  ASSERT_TRUE(scene().remove_robot(0));
  ASSERT_EQ(scene().robot_count, 2);
  EXPECT_EQ(scene().robots[0], second);
  EXPECT_EQ(scene().robots[1], third);
  EXPECT_EQ(scene().robots[2], nullptr);
  EXPECT_EQ(scene().selected_robot, second);
  // The physics world holds the two remaining robots only: six parts and one more of the second
  // robot, every owner alive.
  EXPECT_EQ(g_physics->object_count, 9);
  for (int i = 0; i < g_physics->object_count; ++i) {
    SceneObject* owner = g_physics->owners[i]->owner;
    EXPECT_TRUE(owner == second || owner == third) << i;
  }
  // The indices held by the components must move down with the physics lists. The second robot's
  // first component now takes entries 0 to 2, so its next one starts at 3; an old index would
  // point at another robot's body.
  EXPECT_EQ(second->components[1]->part_body[0], 3);
  // Index 2 was valid before the removal and is now one past the end.
  EXPECT_FALSE(scene().remove_robot(2));
  EXPECT_FALSE(scene().remove_robot(-1));
  // A step after the removal touches only live parts.
  g_physics->step(0.02f);
}

TEST_F(RobotList, RemovingTheSelectedRobotFreesTheCamera) {
  ASSERT_TRUE(scene().add_robot("cart", false));
  ASSERT_TRUE(scene().add_robot("cart", false));
  scene().select_robot(1);
  // This mode hangs the camera on the selected robot's view node, so removing the robot has to
  // detach it first and go back to mode 1. Otherwise the camera would keep a parent that no longer
  // exists.
  scene().set_camera_mode(2);
  EXPECT_EQ(scene().camera.parent, scene().robots[1]->view);
  ASSERT_TRUE(scene().remove_robot(1));
  EXPECT_EQ(scene().selected_robot, nullptr);
  EXPECT_EQ(scene().camera_mode, 1);
  EXPECT_EQ(scene().camera.parent, nullptr);
  EXPECT_EQ(proxie().selection_count, 0);
}

TEST_F(RobotList, SelectingSetsTheSelectionAndStatusOnce) {
  ASSERT_TRUE(scene().add_robot("cart", false));
  scene().select_robot(0);
  EXPECT_EQ(scene().selected_robot, scene().robots[0]);
  EXPECT_STREQ(proxie().status_text, "cart Selected");
  ASSERT_EQ(proxie().selection_count, 1);
  EXPECT_EQ(proxie().selection[0], scene().robots[0]);
  // Emptied so that the second call would show itself by writing the message again. Selecting the
  // robot that is already selected changes nothing.
  proxie().status_text[0] = '\0';
  scene().select_robot(0);
  EXPECT_STREQ(proxie().status_text, "");
}

TEST_F(RobotList, DeletingAMountedRobotFreesTheCamera) {
  ASSERT_TRUE(scene().add_robot("cart", false));
  scene().select_robot(0);
  scene().set_camera_mode(2);
  ASSERT_EQ(scene().camera.parent, scene().robots[0]->view);
  // Deleted with the world rather than through the list: the view node still tells the camera.
  Robot* robot = scene().robots[0];
  // The list is emptied by hand, so the scene cannot help with the camera and TearDown does not
  // destroy the robot a second time. What is left to detach the camera is the destruction of the
  // view node itself.
  scene().selected_robot = nullptr;
  scene().robots[0] = nullptr;
  scene().robot_count = 0;
  destroy_object(robot);
  EXPECT_EQ(scene().camera.parent, nullptr);
}

}  // namespace
