// The physics world calls back into the robot list in every sub-step: a rocket lifts its robot
// only through that hook.

#include "physics/axis_map.h"
#include "physics/physics_world.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/physics_hooks.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class PhysicsHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied to the root of the data folder before populate() runs, so the robots' files are there
    // when they are needed.
    std::filesystem::copy(QV_FIXTURES "/robot", data.path(),
                          std::filesystem::copy_options::recursive);
    // A box and a rocket held together by a fixed joint, with a single input ranging from 0 to
    // 100.
    data.write("components/lifter.cfg",
               "[part] box\n[part] rocket 0 1 0\n[joint] fixed 0 1 0 0 1 x\n[input] thrust 0 "
               "speed1 0 100\n");
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
    app->d3d_app->log_written = true;
    ASSERT_TRUE(app->scene->populate());
    // The tests step the physics directly, so a world is made here if populate() left none.
    if (!g_physics->world) g_physics->create();
  }
  void TearDown() override {
    // The robots go while the app is still alive, before it is destroyed.
    app->scene->clear(true);
    app.reset();
  }
  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
};

TEST_F(PhysicsHooks, TheAppFillsTheHooks) {
  EXPECT_EQ(g_physics->sub_step_hook, &robots_physics_substep);
  EXPECT_EQ(g_physics->impact_sound_hook, &play_impact_sound);
  EXPECT_EQ(g_physics->rebuild_hook, &rebuild_physics_world);
}

TEST_F(PhysicsHooks, RocketLiftsItsRobotThroughTheSubStepHook) {
  struct Case {
    bool hooked;
    float rise_above;  // metres after one simulated second
    float rise_below;
  } const cases[] = {{true, 1.0f, 1e6f}, {false, -1e6f, 0.01f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hooked);
    ASSERT_TRUE(app->scene->add_robot("lifter", false));
    // A new robot is added at the end of the list, so the last index finds it.
    Robot& robot = *app->scene->robots[app->scene->robot_count - 1];
    ASSERT_EQ(robot.actuator_count, 1);
    robot.inputs.value[0] = 100.0f;  // full thrust: well above the robot's weight
    // Thrust and robot are the same in both cases; only the hook differs, so any difference in
    // height is due to it.
    g_physics->sub_step_hook = c.hooked ? &robots_physics_substep : nullptr;
    float start = robot.components[0]->parts[0]->world_position().y;
    // 50 steps of 0.02 s make the one simulated second.
    for (int i = 0; i < 50; ++i) g_physics->step(0.02f);
    float rise = robot.components[0]->parts[0]->world_position().y - start;
    EXPECT_GT(rise, c.rise_above);
    EXPECT_LT(rise, c.rise_below);
    // Taken out again so that the second case starts without the first one's robot in the way.
    ASSERT_TRUE(app->scene->remove_robot(app->scene->robot_count - 1));
  }
}

}  // namespace
