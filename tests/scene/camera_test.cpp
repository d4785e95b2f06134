/*
 * Drives a Camera with hand-made events and frame moves, then reads the results from the camera,
 * the shared proxie and app, and a null render device. Key and wheel events change the speeds or
 * the field of view; the next frame_move decays the speeds, applies them, and renews the view
 * matrices, the origin shift and the ground flags. What a speed moves depends on the state: a free
 * camera has neither parent nor target, a chasing one has a target, a mounted one has a parent. A
 * heading is exact after one move only if pitch and yaw already equal the steered angles.
 */
#include "scene/camera.h"

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "scene/object_factories.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float kEps = 1e-4f;

void expect_near(const Vector3& got, const Vector3& want, float eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

Event key(int code) {
  Event e;
  e.kind = EventKind::key_down;
  e.key = code;
  return e;
}

// On Windows one wheel notch is 120, so 240 stands for two notches in one event.
Event wheel(int delta) {
  Event e;
  e.kind = EventKind::mouse_wheel;
  e.wheel = delta;
  return e;
}

// Members are destroyed in reverse order, holder before camera. A test that mounts the camera on
// holder or chases a local node therefore undoes the link before it ends.
struct CameraTest : SceneFixture {
  Camera camera;
  SceneObject holder;  // parent or chase target, as a test needs
  HeadlessPlatform platform;

  CameraTest() {
    // Fixes the time step that the expected values rest on: a chase rate of 2 per second, for
    // example, covers 0.2 of a turn of 1 radian in one move.
    proxie->frame_dt = 0.1f;
    g_platform = &platform;
  }
  // The destructor body runs before the members go, so the global is cleared while the platform
  // still exists.
  ~CameraTest() override { g_platform = nullptr; }
};

// The angle beyond π decides the direction, and the other one takes the opposite turn, so the sum
// is kept: 4 and 0.5 become about -2.28 and 6.78, still 4.5 together.
TEST(WrapAnglePair, MovesOneTurnBetweenTheAngles) {
  struct Case {
    float a, b, want_a, want_b;
  } cases[] = {
      {4.0f, 0.5f, 4.0f - kTwoPi, 0.5f + kTwoPi},
      {-4.0f, 0.5f, -4.0f + kTwoPi, 0.5f - kTwoPi},
      {3.0f, 0.5f, 3.0f, 0.5f},
      {10.0f, 0.0f, 10.0f - kTwoPi, kTwoPi},  // one step only: still above π
  };
  for (const Case& c : cases) {
    float a = c.a, b = c.b;
    wrap_angle_pair(a, b);
    EXPECT_NEAR(a, c.want_a, kEps) << c.a;
    EXPECT_NEAR(b, c.want_b, kEps) << c.a;
  }
}

TEST_F(CameraTest, PublishesItsFieldsAndTakesThemBackWhenGone) {
  EXPECT_EQ(proxie->camera_fov, &camera.fov);
  EXPECT_EQ(proxie->camera_zoom, &camera.aspect);
  EXPECT_EQ(proxie->camera_pitch, &camera.pitch);
  EXPECT_EQ(proxie->camera_yaw, &camera.yaw);
  EXPECT_EQ(proxie->camera_view, &camera.inverse_world);
  EXPECT_EQ(proxie->camera_billboard, &camera.billboard);
  EXPECT_EQ(camera.type_code, OBJ_CAMERA);
  EXPECT_STREQ(camera.name, "camera");
  EXPECT_NEAR(camera.fov, 0.785398f, 1e-5f);
  {
    Camera second;
    EXPECT_EQ(proxie->camera_world, &second.world);
  }
  // The second camera took over the pointers when it was built. Its end sets them to the proxie's
  // own defaults, not back to the first camera, although that one is still alive.
  EXPECT_EQ(proxie->camera_world, &proxie->identity);
  EXPECT_EQ(proxie->camera_fov, &proxie->no_camera_fov);
}

TEST_F(CameraTest, FreeCameraTurnsByItsAnglesAndFliesAlongItsAxes) {
  camera.set_position(0, 10, 0);
  camera.pitch = 0.0f;
  camera.yaw = 0.5f;  // already at the steered angle: no easing
  camera.speed[2] = 1.0f;
  camera.frame_move(0.0f, 0.5f);
  // Positive yaw turns toward −x; the speed decays before it moves the camera.
  Vector3 forward = {std::sin(-0.5f), 0.0f, std::cos(-0.5f)};
  expect_near(matrix_row(camera.world, 2), forward);
  // The full 0.9 is travelled in a frame of 0.1 seconds: a speed is a distance per move and is not
  // multiplied by the frame time.
  expect_near(camera.world_position(), Vector3{0, 10, 0} + forward * 0.9f);
  EXPECT_NEAR(camera.speed[2], 0.9f, kEps);
}

TEST_F(CameraTest, AnglesEaseByAQuarterAndSnapToZero) {
  camera.set_position(0, 10, 0);
  camera.frame_move(0.4f, -0.8f);
  EXPECT_NEAR(camera.pitch, 0.1f, kEps);
  EXPECT_NEAR(camera.yaw, -0.2f, kEps);
  // Easing alone would only creep toward zero: 0.0012 keeps three quarters, 0.0009, and the snap
  // makes that exactly 0. Hence the exact comparisons below.
  camera.pitch = 0.0012f;
  camera.yaw = -0.0012f;
  camera.frame_move(0.0f, 0.0f);  // 0.0009 is below the snap limit
  EXPECT_EQ(camera.pitch, 0.0f);
  EXPECT_EQ(camera.yaw, 0.0f);
}

// Going through 0 would take 6 radians, going through π only about 0.283. A quarter of that brings
// the first step to about -3.07, and after crossing π the yaw comes down from the positive side to
// 3.
TEST_F(CameraTest, SteeringFromMinusThreeToThreeTurnsThroughPi) {
  camera.set_position(0, 10, 0);
  camera.yaw = -3.0f;
  camera.frame_move(0.0f, 3.0f);
  EXPECT_LT(camera.yaw, -3.0f);  // the short way: away from 0
  bool crossed = false;
  // With the move above this makes 41 quarter steps, which shrink the gap of 0.283 to about
  // 0.000002, well within the final tolerance.
  for (int i = 0; i < 40; ++i) {
    camera.frame_move(0.0f, 3.0f);
    EXPECT_GT(std::fabs(camera.yaw), 2.9f) << "went through 0 at frame " << i;
    EXPECT_LE(std::fabs(camera.yaw), kPi + kEps);
    if (camera.yaw > 0) crossed = true;
  }
  EXPECT_TRUE(crossed);
  EXPECT_NEAR(camera.yaw, 3.0f, 1e-3f);
}

TEST_F(CameraTest, ChasingCameraStandsBehindItsTargetAndFollowsItsHeading) {
  holder.set_position(0, 5, 50);
  camera.target = &holder;
  camera.frame_move(0.0f, 0.0f);
  expect_near(camera.world_position(), {0, 5, 40});
  expect_near(matrix_row(camera.world, 2), {0, 0, 1});
  EXPECT_EQ(app->draw_ground, 1);

  // The chase memory follows the target's heading at a rate of 2 per second.
  holder.set_rotation_ypr(1.0f, 0.0f, 0.0f);
  // The target turns by 1 radian at once, but the camera's heading covers only 1 × 2 × 0.1 = 0.2.
  // Its place is then measured back from the target along this lagging heading, not along the
  // target's own.
  camera.frame_move(0.0f, 0.0f);
  EXPECT_NEAR(camera.chase_yaw, 0.2f, kEps);
  Vector3 f = matrix_row(camera.world, 2);
  EXPECT_NEAR(std::atan2(f.x, f.z), 0.2f, kEps);
  expect_near(camera.world_position(), holder.world_position() - f * 10.0f);
}

TEST_F(CameraTest, ChasingCameraNeverComesNearerThanTheMinimum) {
  holder.set_position(0, 5, 50);
  camera.target = &holder;
  for (int i = 0; i < 200; ++i) {
    // Each press adds forward speed, which eats up the distance of 10. The presses go on long
    // after the minimum is reached, so the limit has to hold against a speed that keeps pushing.
    camera.on_input(key(VK_HOME));
    camera.frame_move(0.0f, 0.0f);
    ASSERT_GE(camera.chase_distance, 1.0f);
  }
  EXPECT_EQ(camera.chase_distance, 1.0f);
  EXPECT_NEAR(vec3_length(camera.world_position() - holder.world_position()), 1.0f, kEps);
}

TEST_F(CameraTest, ChaseSpeedsMoveTheTargetNodeRelativeToItself) {
  holder.set_position(0, 5, 50);
  holder.set_rotation_ypr(kPi / 2, 0.0f, 0.0f);  // facing +x, its right axis is −z
  camera.target = &holder;
  camera.speed[0] = 1.0f;
  camera.speed[3] = 2.0f;
  camera.frame_move(0.0f, 0.0f);
  // While chasing, these two speeds move the target itself. After the decay, 1.8 goes along its
  // forward axis, here +x, and 0.9 along its right axis, here −z, which gives z = 49.1.
  expect_near(holder.world_position(), {1.8f, 5.0f, 50.0f - 0.9f});
}

TEST_F(CameraTest, MountedCameraRidesItsParentWithoutTheHeightLimit) {
  // A height of -10 lies far below the 1.5 at which a free camera is stopped, so keeping it proves
  // that the limit is skipped for a mounted camera.
  holder.set_position(5, -10, 5);
  holder.set_rotation_ypr(kPi / 2, 0.0f, 0.0f);
  holder.add_child(&camera);
  camera.frame_move(0.0f, 0.0f);
  expect_near(camera.world_position(), {5, -10, 5});
  expect_near(matrix_row(camera.world, 2), {1, 0, 0});

  camera.speed[0] = 1.0f;
  camera.frame_move(0.0f, 0.0f);
  // The side speed moves it along the parent's right axis (−z), below the ground as the robot is.
  expect_near(camera.world_position(), {5, -10, 5 - 0.9f});
  holder.remove_child(&camera);
}

// The limit applies to the absolute height, y plus the vertical offset. With an offset of 50 the
// camera starts at y = -47 and must stop at y = -48.5.
TEST_F(CameraTest, FreeCameraStopsAtTheMinimumHeightAlsoAfterAVerticalShift) {
  for (float offset_y : {0.0f, 50.0f}) {
    proxie->origin_offset[1] = offset_y;
    camera.set_position(0, 3 - offset_y, 0);
    camera.pitch = 0;
    camera.yaw = 0;
    for (int i = 0; i < 30; ++i) {
      // Renewed in each pass because frame_move decays it. Thirty moves of 0.9 would sink the
      // camera by 27 units if nothing stopped it.
      camera.speed[1] = -1.0f;
      camera.frame_move(0.0f, 0.0f);
    }
    EXPECT_NEAR(camera.world_position().y + offset_y, 1.5f, kEps) << offset_y;
  }
}

TEST_F(CameraTest, CompleteSkyBoxRequestsTheGroundOnlyWhileMoving) {
  camera.set_position(0, 10, 0);
  app->sky_box_complete = 1;
  app->use_reflection = 1;
  camera.frame_move(0.0f, 0.0f);
  EXPECT_EQ(app->draw_ground, 0);
  EXPECT_EQ(app->reflection_pass, 0);
  camera.speed[0] = 0.02f;  // 0.018 after the decay
  camera.frame_move(0.0f, 0.0f);
  EXPECT_EQ(app->draw_ground, 1);

  // The speed is cleared as well, so the ground is now requested because of the incomplete sky box
  // and not because of movement. The reflection pass, off in the first move although
  // use_reflection was set, comes on again.
  app->sky_box_complete = 0;
  camera.speed[0] = 0.0f;
  camera.frame_move(0.0f, 0.0f);
  EXPECT_EQ(app->draw_ground, 1);
  EXPECT_EQ(app->reflection_pass, 1);
}

// Cells are 100 units wide and the shift is cut toward zero: -150 gives -100 and -399 gives -300,
// where rounding down would give -200 and -400.
TEST_F(CameraTest, CellCrossingsShiftTheOriginByWholeCells) {
  struct Case {
    Vector3 position;
    Vector3 shift;
  } cases[] = {
      {{150, 10, 0}, {100, 0, 0}},
      {{-150, 10, 0}, {-100, 0, 0}},
      {{99.9f, 10, 0}, {0, 0, 0}},
      {{0, 250, -399}, {0, 200, -300}},
  };
  for (const Case& c : cases) {
    // Shifts add up in origin_offset, so it starts from zero in each case; only then can the
    // offset be compared with the single shift.
    proxie->origin_offset[0] = proxie->origin_offset[1] = proxie->origin_offset[2] = 0.0f;
    camera.set_position(c.position.x, c.position.y, c.position.z);
    camera.frame_move(0.0f, 0.0f);
    Vector3 shift = {proxie->origin_shift[0], proxie->origin_shift[1], proxie->origin_shift[2]};
    Vector3 offset = {proxie->origin_offset[0], proxie->origin_offset[1], proxie->origin_offset[2]};
    expect_near(shift, c.shift);
    expect_near(offset, c.shift);
    EXPECT_EQ(proxie->origin_unmoved, c.shift == Vector3{} ? 1 : 0) << c.position.x;
  }
}

TEST_F(CameraTest, ViewAndSpriteMatricesFollowTheWorldMatrix) {
  camera.set_position(3, 20, -7);
  camera.pitch = 0.3f;
  camera.yaw = -1.1f;
  camera.frame_move(0.3f, -1.1f);
  Matrix product = camera.world * camera.inverse_world;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, kEps);
  EXPECT_FALSE(camera.inverse_stale);
  Vector3 f = matrix_row(camera.world, 2);
  EXPECT_NEAR(camera.forward_heading, std::atan2(f.x, f.z), kEps);
  EXPECT_NEAR(camera.forward_pitch, std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)), kEps);
  // A camera-facing quad's normal is the view direction.
  expect_near(matrix_row(camera.billboard, 2), f);
  expect_near(matrix_row(camera.heading_matrix, 2),
              {std::sin(camera.forward_heading), 0, std::cos(camera.forward_heading)});
  // world_rotation is the world matrix without its place: the axes stay, the translation row is
  // zero and the corner stays 1.
  expect_near(matrix_row(camera.world_rotation, 3), {0, 0, 0});
  EXPECT_EQ(camera.world_rotation.m[3][3], 1.0f);
  expect_near(matrix_row(camera.world_rotation, 0), matrix_row(camera.world, 0));
}

TEST_F(CameraTest, ProjectionMatchesTheWorkedValues) {
  PresentParams params;
  params.back_buffer_width = 800;
  params.back_buffer_height = 600;
  app->device = new NullRenderDevice(params);  // the application deletes it
  camera.set_position(0, 5, 0);
  camera.frame_move(0.0f, 0.0f);
  camera.set_projection(true);
  EXPECT_NEAR(camera.aspect, 4.0f / 3.0f, 1e-6f);
  EXPECT_EQ(camera.near_plane, 0.25f);
  // cot(π/8) = 2.414214; the depth row maps 0.25 to 0 and 50000 to 1.
  EXPECT_NEAR(camera.projection.m[0][0], 2.414214f / (4.0f / 3.0f), 1e-5f);
  EXPECT_NEAR(camera.projection.m[1][1], 2.414214f, 1e-5f);
  // Depth is (z · m22 + m32) / z, the divisor coming from m[2][3] = 1. At z = 0.25 the two terms
  // cancel to 0, and at 50000 they give 49999.75 · 50000 / 49999.75 / 50000 = 1.
  EXPECT_NEAR(camera.projection.m[2][2], 50000.0f / 49999.75f, 1e-6f);
  EXPECT_NEAR(camera.projection.m[3][2], -0.25f * 50000.0f / 49999.75f, 1e-6f);
  EXPECT_EQ(camera.projection.m[2][3], 1.0f);
  EXPECT_EQ(camera.projection.m[3][3], 0.0f);
  // Both reach the device; the mirrored view replaces the normal one.
  EXPECT_EQ(0, std::memcmp(app->device->transform(TS_PROJECTION), &camera.projection.m[0][0], 64));
  EXPECT_EQ(0, std::memcmp(app->device->transform(TS_VIEW), &camera.inverse_world.m[0][0], 64));
  camera.set_projection(false);
  Matrix mirrored = camera.view_transform(false);
  EXPECT_EQ(0, std::memcmp(app->device->transform(TS_VIEW), &mirrored.m[0][0], 64));
  EXPECT_NEAR(app->device->transform(TS_VIEW)[5], -1.0f, kEps);  // up turned down
}

TEST_F(CameraTest, MirroredViewReflectsInTheShiftedGroundPlane) {
  camera.set_position(0, 5, 0);
  camera.frame_move(0.0f, 0.0f);
  struct Case {
    float offset_y;
    Vector3 point, want;
  } cases[] = {
      {0.0f, {0, 3, 10}, {0, -8, 10}},   // mirrored to y = −3, seen from y = 5
      {2.0f, {0, 3, 10}, {0, -12, 10}},  // ground at y = −2: mirrored to −7
      {0.0f, {4, 0, 1}, {4, -5, 1}},     // on the plane: unchanged
  };
  for (const Case& c : cases) {
    // view_transform reads the offset when it is called, so the cases need no frame_move between
    // them.
    proxie->origin_offset[1] = c.offset_y;
    expect_near(vec3_transform_coord(c.point, camera.view_transform(false)), c.want);
  }
  proxie->origin_offset[1] = 0.0f;
  expect_near(vec3_transform_coord({0, 3, 10}, camera.view_transform(true)), {0, -2, 10});
}

TEST_F(CameraTest, KeysChangeTheSpeeds) {
  SceneObject target;
  struct Case {
    int key;
    bool chasing;
    int index;
    float delta;
  } cases[] = {
      {VK_HOME, false, 2, 0.2f},     {VK_END, false, 2, -0.2f},     {VK_NUMPAD9, false, 2, 0.2f},
      {VK_NUMPAD7, false, 2, -0.2f}, {VK_NUMPAD9, true, 3, 0.2f},   {VK_NUMPAD7, true, 3, -0.2f},
      {VK_NUMPAD3, false, 0, 0.2f},  {VK_NUMPAD1, false, 0, -0.2f}, {VK_DECIMAL, false, 1, 0.2f},
      {VK_NUMPAD0, false, 1, -0.2f}, {VK_HOME, true, 2, 0.2f},
  };
  for (const Case& c : cases) {
    // Presses add to the speeds, so they are cleared before each case; the loop below also checks
    // that the other three entries stay at zero.
    for (float& s : camera.speed) s = 0.0f;
    camera.target = c.chasing ? &target : nullptr;
    camera.on_input(key(c.key));
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(camera.speed[i], i == c.index ? c.delta : 0.0f, 1e-6f) << c.key << " " << i;
  }
  // A mounted camera with a target set is not chasing: keypad 9 is the forward speed.
  for (float& s : camera.speed) s = 0.0f;
  // The last case in the table is a chasing one and leaves the target set, which this check needs.
  // The target is cleared afterwards, before the local node goes out of scope.
  holder.add_child(&camera);
  camera.on_input(key(VK_NUMPAD9));
  EXPECT_NEAR(camera.speed[2], 0.2f, 1e-6f);
  holder.remove_child(&camera);
  camera.target = nullptr;

  for (float& s : camera.speed) s = 0.0f;
  camera.on_input(key('Q'));
  Event up = key(VK_HOME);
  up.kind = EventKind::key_up;
  camera.on_input(up);
  for (float s : camera.speed) EXPECT_EQ(s, 0.0f);
}

TEST_F(CameraTest, ZoomKeysStepTheFieldOfViewWithinTheirLimits) {
  const float def = camera.default_fov;
  camera.on_input(key('Z'));
  EXPECT_NEAR(camera.fov, def - 0.01f, 1e-6f);
  // The text shows the default field of view divided by the current one: 0.7854 / 0.7754 is 1.01,
  // and at the limits 0.7854 / 0.01 is 78.54 and 0.7854 / 2 is 0.39.
  EXPECT_STREQ(proxie->status_text, "Zoom = 1.01");
  camera.fov = 0.015f;
  camera.on_input(key('Z'));
  camera.on_input(key('Z'));
  EXPECT_EQ(camera.fov, 0.01f);
  EXPECT_STREQ(proxie->status_text, "Zoom = 78.54");
  camera.fov = 1.995f;
  camera.on_input(key('X'));
  camera.on_input(key('X'));
  EXPECT_EQ(camera.fov, 2.0f);
  EXPECT_STREQ(proxie->status_text, "Zoom = 0.39");
  Event shifted_x = key('X'), shifted_z = key('Z');
  shifted_x.shift = shifted_z.shift = true;
  camera.on_input(shifted_x);
  EXPECT_EQ(camera.fov, def);
  EXPECT_STREQ(proxie->status_text, "Zoom = 1.00");
  camera.fov = 1.0f;
  camera.on_input(shifted_z);
  EXPECT_EQ(camera.fov, def);
  // Shift is taken from the event, not from the platform's present key state. If it were read from
  // the platform, this Z would reset the view to the default instead of stepping by 0.01.
  platform.set_key_held(VK_SHIFT, true);  // held now, but not when Z went down
  camera.on_input(key('Z'));
  EXPECT_NEAR(camera.fov, def - 0.01f, 1e-6f);
}

TEST_F(CameraTest, WheelZoomsAFreeCameraAndMovesAChasingOne) {
  const float def = camera.default_fov;
  camera.on_input(wheel(-120));  // never wider than the default
  EXPECT_EQ(camera.fov, def);
  camera.on_input(wheel(240));
  EXPECT_NEAR(camera.fov, def - 0.12f, 1e-6f);
  // Fifty more notches ask for far more than the range holds, so the zoom stops at a tenth of the
  // default.
  for (int i = 0; i < 50; ++i) camera.on_input(wheel(120));
  EXPECT_NEAR(camera.fov, 0.1f * def, 1e-6f);

  camera.target = &holder;
  camera.on_input(wheel(120));
  EXPECT_NEAR(camera.speed[2], 120 * 0.2f * 0.02f, 1e-6f);
  EXPECT_NEAR(camera.fov, 0.1f * def, 1e-6f);
  camera.target = nullptr;
}

TEST_F(CameraTest, SyncChaseAnglesTakesTheTargetsHeading) {
  holder.set_rotation_ypr(0.7f, -0.2f, 0.0f);
  camera.sync_chase_angles();
  EXPECT_EQ(camera.chase_yaw, 0.0f);  // no target: nothing
  camera.target = &holder;
  // The angles are taken over in full at once, unlike in frame_move, where they follow at a
  // limited rate.
  camera.sync_chase_angles();
  EXPECT_NEAR(camera.chase_yaw, 0.7f, kEps);
  EXPECT_NEAR(camera.chase_pitch, 0.2f, kEps);  // pitching down by −0.2 raises the nose
}

}  // namespace
