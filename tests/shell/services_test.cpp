/*
 * Calls the services that SceneProxie offers to robot programs and to the rest of the shell:
 * joystick input, the search for the nearest robot, and turning or releasing the camera. A started
 * App supplies the scene and the global joystick, while three bare robots of the fixture fill the
 * scene's slots. The tests place these robots by writing their world matrices and then compare
 * distances and angles in radians.
 */
#include "scene/scene_proxie.h"

#include "audio/joystick.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/matrix_math.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct ServicesFixture : ::testing::Test {
  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
  Robot robots[3];

  void SetUp() override {
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
    ASSERT_TRUE(app->scene->startup(platform));
    for (int i = 0; i < 3; ++i) {
      app->scene->robots[i] = &robots[i];
      robots[i].world = matrix_identity();  // at the origin, facing +z
    }
    app->scene->robot_count = 3;
  }
  // The robots are members of the fixture and not the scene's own, so the slots and the count are
  // emptied before shutdown, which would otherwise find them in the world it takes down.
  void TearDown() override {
    app->scene->robot_count = 0;
    for (Robot*& r : app->scene->robots) r = nullptr;
    app->scene->shutdown();
    app.reset();
  }
  // Row 3 of the matrix is the translation. Writing it directly leaves the rotation rows as they
  // are.
  void place(int i, float x, float y, float z) {
    robots[i].world.m[3][0] = x;
    robots[i].world.m[3][1] = y;
    robots[i].world.m[3][2] = z;
  }
};

TEST_F(ServicesFixture, AxisAndButtonOutsideTheirRangesGiveZero) {
  SceneProxie& p = *app->scene_proxie;
  g_joystick->axis_active[3] = true;
  g_joystick->axis_value[3] = -0.5f;
  g_joystick->axis_value[4] = 0.7f;  // not active this frame
  EXPECT_FLOAT_EQ(p.joystick_axis(3), -0.5f);
  EXPECT_FLOAT_EQ(p.joystick_axis(4), 0.0f);
  EXPECT_FLOAT_EQ(p.joystick_axis(20), 0.0f);
  EXPECT_FLOAT_EQ(p.joystick_axis(-1), 0.0f);

  p.now_ms = 1000;
  // Button n reads action n + 6. The press lasts while now_ms is below the stored time, so at 1100
  // exactly it is over.
  g_joystick->action_until[9] = 1100;  // action 9 is the program's button 3
  EXPECT_FLOAT_EQ(p.joystick_button(3), 1.0f);
  EXPECT_FLOAT_EQ(p.joystick_button(2), 0.0f);
  p.now_ms = 1100;
  EXPECT_FLOAT_EQ(p.joystick_button(3), 0.0f);
  EXPECT_FLOAT_EQ(p.joystick_button(12), 0.0f);
  EXPECT_FLOAT_EQ(p.joystick_button(-1), 0.0f);
}

TEST_F(ServicesFixture, TargetFindsTheNearestRobotWithinRange) {
  SceneProxie& p = *app->scene_proxie;
  float d = -1, bearing = -1, elevation = -1;
  place(1, 0, 0, 1023);
  place(2, 0, 0, 2000);
  ASSERT_TRUE(p.nearest_robot(&robots[0], d, bearing, elevation));
  EXPECT_FLOAT_EQ(d, 1023.0f);
  EXPECT_NEAR(bearing, 0.0f, 1e-6f);  // straight ahead
  EXPECT_NEAR(elevation, 0.0f, 1e-6f);

  // The range is exclusive: 1023 is found and 1024 is not. Robot 2 at 2000 is too far as well, so
  // there is no target.
  place(1, 0, 0, 1024);
  d = -1;
  EXPECT_FALSE(p.nearest_robot(&robots[0], d, bearing, elevation));
  EXPECT_EQ(d, -1.0f);  // outputs unchanged

  // Left and right of a robot facing +z have bearings of opposite sign; above has elevation.
  place(1, 10, 0, 10);
  ASSERT_TRUE(p.nearest_robot(&robots[0], d, bearing, elevation));
  float right = bearing;
  place(1, -10, 0, 10);
  ASSERT_TRUE(p.nearest_robot(&robots[0], d, bearing, elevation));
  EXPECT_NEAR(right, -bearing, 1e-6f);
  EXPECT_NEAR(std::fabs(right), 3.14159265f / 4, 1e-5f);
  place(1, 0, 10, 0);
  ASSERT_TRUE(p.nearest_robot(&robots[0], d, bearing, elevation));
  EXPECT_NEAR(elevation, 3.14159265f / 2, 1e-5f);

  // Facing -z, a robot behind at +z is at bearing ±π, wrapped into -π..π.
  robots[0].world.m[2][2] = -1;
  // The small x keeps the robot just off the line where the sign flips: the angle is about 0.001 /
  // 5 = 0.0002 short of π, within the tolerance.
  place(1, 0.001f, 0, 5);
  ASSERT_TRUE(p.nearest_robot(&robots[0], d, bearing, elevation));
  EXPECT_LE(std::fabs(bearing), 3.14159266f);
  EXPECT_NEAR(std::fabs(bearing), 3.14159265f, 1e-3f);
}

TEST_F(ServicesFixture, TargetSkipsDisabledRobotsAndGivesZeroAnglesAtOnePlace) {
  SceneProxie& p = *app->scene_proxie;
  float d = -1, bearing = -1, elevation = -1;
  place(1, 0, 0, 5);
  robots[1].enabled = 0;
  place(2, 0, 0, 0);  // the same place as the asking robot
  ASSERT_TRUE(p.nearest_robot(&robots[0], d, bearing, elevation));
  // At distance zero there is no direction to measure, so both angles are given as 0 and not as
  // NaN. A null asker gets no target.
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(bearing, 0.0f);
  EXPECT_EQ(elevation, 0.0f);
  EXPECT_FALSE(std::isnan(bearing) || std::isnan(elevation));
  EXPECT_FALSE(p.nearest_robot(nullptr, d, bearing, elevation));
}

TEST_F(ServicesFixture, CameraTurnsTowardAnObjectAndIsFreedWhenItsTargetGoes) {
  SceneProxie& p = *app->scene_proxie;
  Scene& scene = *app->scene;
  scene.camera.world = matrix_identity();
  place(1, 10, 10, 0);
  p.camera_look_at(&robots[1]);
  // Seen from the origin the robot is 10 up and 10 to the side, hence a pitch of π/4. It lies
  // toward +x, a quarter turn from +z, and yaw is negative on that side.
  EXPECT_NEAR(scene.input.view_pitch, 3.14159265f / 4, 1e-5f);
  EXPECT_NEAR(scene.input.view_yaw, -3.14159265f / 2, 1e-5f);

  scene.camera.target = &robots[2];
  // The mode starts at 0 so that the change to 1, the free camera, can be seen when the target is
  // removed.
  scene.camera_mode = 0;
  p.on_object_removed(&robots[1]);  // not the target: nothing changes
  EXPECT_EQ(scene.camera.target, &robots[2]);
  p.on_object_removed(&robots[2]);
  EXPECT_EQ(scene.camera_mode, 1);
  EXPECT_EQ(scene.camera.parent, nullptr);
}

}  // namespace
