/*
 * Runs a whole App on a headless platform and a null render system, and follows a Scene through
 * its life: startup, populate, camera work, clear and leaving the simulation. Startup has to
 * succeed before populate, which makes the "objects" group that later nodes hang from. Positions
 * in the scene are relative to a floating origin: camera.frame_move shifts the world once the
 * camera is a cell away, and the proxie's origin_offset holds what must be added to get absolute
 * places. Settings and saved situations go to a temporary data folder, where the tests read them
 * back.
 */
#include "shell/scene.h"

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "physics/physics_world.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/light.h"
#include "scene/object_factories.h"
#include "shell/app.h"
#include "scene/scene_proxie.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void expect_near(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// The App holds on to the platform and works in the data folder, so both are declared before it
// and TearDown destroys it first. The render system factory is replaced before any test calls
// startup, because startup creates the device.
struct SceneTest : ::testing::Test {
  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;

  void SetUp() override {
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
  }
  void TearDown() override { app.reset(); }

  Scene& scene() { return *app->scene; }
  SceneProxie& proxie() { return *app->scene_proxie; }
  // Scene position plus this offset is the absolute position: a camera at x 50 with an offset of
  // 100 stands at 150.
  Vector3 offset() {
    return {proxie().origin_offset[0], proxie().origin_offset[1], proxie().origin_offset[2]};
  }
  // The message log, oldest first.
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    // Index 0 is the newest line, so the loop runs downwards. The minimum is needed because
    // log_count also counts lines that have already dropped out of the array.
    for (int i = std::min(proxie().log_count, kLogLines) - 1; i >= 0; --i)
      lines.emplace_back(proxie().log_lines[i]);
    return lines;
  }
  // Call this only after populate, since scene().objects is null until then. The node becomes a
  // child of that group, and clear removes it with the rest of the world.
  SceneObject* add_object(float x, float y, float z) {
    SceneObject* node = nullptr;
    EXPECT_EQ(create_node(scene().objects, &node), RESULT_OK);
    node->set_position(x, y, z);
    return node;
  }
};

TEST_F(SceneTest, StartupShowsEachStepInOrder) {
  ASSERT_TRUE(scene().startup(platform));
  const std::vector<std::string> steps = {"Initializing Device", "Loading Sounds",
                                          "Loading Textures"};
  EXPECT_EQ(log_lines(), steps);
  // The splash showed each step's text in its strip, in order, and closed at the end.
  ASSERT_EQ(platform.splash_frames().size(), steps.size());
  EXPECT_FALSE(platform.splash_open());
  EXPECT_EQ(app->painter->gdi_splash_open, 0);
  // Startup has closed the splash, so it is opened again to compose the expected pictures with the
  // painter itself. The comparison therefore covers the text and order of the frames without
  // stored images.
  app->painter->open_gdi_splash();
  for (size_t i = 0; i < steps.size(); ++i) {
    std::vector<uint32_t> want(kSplashWidth * kSplashHeight);
    app->painter->compose_splash(steps[i].c_str(), want.data());
    EXPECT_EQ(platform.splash_frames()[i], want) << steps[i];
  }
  // Two different texts must give different pictures; otherwise blank frames would pass the loop
  // above.
  EXPECT_NE(platform.splash_frames()[0], platform.splash_frames()[1]);
  app->painter->close_gdi_splash();
  // Later messages only keep their text.
  proxie().print_message("%s %d", "after", 1);
  EXPECT_STREQ(proxie().startup_message, "after 1");
  // The frame count is unchanged, so print_message no longer draws once the splash is closed.
  EXPECT_EQ(platform.splash_frames().size(), steps.size());
  for (D3DFont* font : app->painter->fonts) EXPECT_NE(font->glyph_texture, nullptr);
  EXPECT_NE(app->d3d_app->device, nullptr);
  EXPECT_EQ(scene().objects, nullptr);  // no world until populate
  scene().shutdown();
  EXPECT_EQ(app->d3d_app->device, nullptr);
}

TEST_F(SceneTest, FailedDeviceStopsStartupAndLeavesTheSettingsFileAlone) {
  const std::string settings = "[normal_fov]\r\n0.5\r\n";
  // The file is written before startup and compared byte for byte after the App is gone, so a save
  // on the failure path or in the destructor would show up.
  data.write("qvn.ini", settings);
  app->d3d_app->system_factory = make_refusing_render_system;
  EXPECT_FALSE(scene().startup(platform));
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Initializing Device"}));
  EXPECT_TRUE(platform.splash_open()) << "the splash stays until the program ends";
  app.reset();  // the destructor finds no device and shuts nothing down
  ASSERT_TRUE(data.exists("qvn.ini"));
  EXPECT_EQ(data.read("qvn.ini"), settings);
}

TEST_F(SceneTest, PopulateBuildsTheObjectsGroupAndPlacesTheCamera) {
  ASSERT_TRUE(scene().startup(platform));
  EXPECT_TRUE(scene().populate());
  EXPECT_NE(app->physics->world, nullptr);
  ASSERT_NE(scene().sun, nullptr);
  EXPECT_EQ(scene().sun->parent, &scene().world_root);
  EXPECT_EQ(proxie().sun_light, &scene().sun->light);
  EXPECT_EQ(scene().sun->light.type, LIGHT_DIRECTIONAL);
  EXPECT_EQ(scene().sun->light.range, 50000.0f);
  // The sun shines down along the z axis of yaw −2, pitch 0.5.
  const float down[3] = {0.877583f * std::sin(-2.0f), -0.479426f, 0.877583f * std::cos(-2.0f)};
  // With cos 0.5 = 0.877583 and sin 0.5 = 0.479426 the wanted vector is about (-0.798, -0.479,
  // -0.365), of length 1. The proxie and the light each hold a copy of it, and the two must agree.
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(proxie().light_direction[c], down[c], 1e-5f);
    EXPECT_NEAR(scene().sun->light.direction[c], down[c], 1e-5f);
  }
  ASSERT_NE(scene().objects, nullptr);
  EXPECT_STREQ(scene().objects->name, "objects");
  EXPECT_EQ(scene().objects->parent, &scene().world_root);
  EXPECT_EQ(scene().objects->radius, 1e6f);
  EXPECT_EQ(proxie().objects, scene().objects);
  // The birds fly in "objects", as many as the settings ask for.
  int birds = 0;
  for (int i = 0; i < scene().objects->child_count; ++i)
    birds += scene().objects->children[i]->type_code == OBJ_ANIMAL;
  EXPECT_EQ(birds, proxie().num_birds);
  // The fixed number keeps the check above from passing with no birds and a setting of zero.
  EXPECT_EQ(birds, 10);
  expect_near(scene().camera.world_position(), {10, 10, -10});
}

// Everything that clear has to reset is first given another value: a mounted camera, an offset, a
// selection, a current object and a robot count. Without that the checks would also hold for a
// clear that did nothing to them.
TEST_F(SceneTest, ClearLeavesNoWorldAFreeCameraAndNoOffset) {
  ASSERT_TRUE(scene().startup(platform));
  scene().populate();
  SceneObject* view = add_object(3, 4, 5);
  scene().mount_camera(view);
  ASSERT_EQ(scene().camera.parent, view);
  proxie().origin_offset[0] = 300.0f;
  proxie().origin_offset[1] = -100.0f;
  proxie().selection[0] = view;
  proxie().selection_count = 1;
  proxie().current_object = view;
  scene().robot_count = 3;

  scene().clear(true);
  EXPECT_EQ(app->physics->world, nullptr);
  EXPECT_EQ(proxie().sun_light, nullptr);
  EXPECT_EQ(scene().objects, nullptr);
  EXPECT_EQ(scene().sun, nullptr);
  EXPECT_EQ(scene().land, nullptr);
  EXPECT_EQ(scene().selected_robot, nullptr);
  EXPECT_EQ(scene().robot_count, 0);
  for (Robot* robot : scene().robots) EXPECT_EQ(robot, nullptr);
  EXPECT_EQ(scene().world_root.child_count, 0);
  EXPECT_EQ(scene().camera.parent, nullptr);
  EXPECT_EQ(scene().camera.target, nullptr);
  EXPECT_EQ(scene().camera_mode, 1);
  // The camera was a child of the view node that clear removes, so its world position has to be
  // carried over when it is detached. The old offset of (300, -100, 0) is dropped and not added to
  // it.
  expect_near(scene().camera.world_position(), {3, 4, 5});  // freed where it stood
  expect_near(offset(), {0, 0, 0});
  EXPECT_EQ(proxie().objects, nullptr);
  EXPECT_EQ(proxie().selection_count, 0);
  EXPECT_EQ(proxie().selection[0], nullptr);
  EXPECT_EQ(proxie().current_object, nullptr);
}

// Cells are 100 wide and the shift is cut toward zero: x 150 gives an offset of 100 and leaves 50,
// z -230 gives -200 and leaves -30. A height of 10 gives no shift.
TEST_F(SceneTest, CrossingACellShiftsTheWorldAndKeepsAbsolutePositions) {
  ASSERT_TRUE(scene().startup(platform));
  scene().populate();
  SceneObject* near_object = add_object(130, 2, -20);
  SceneObject* far_object = add_object(-480, 7, 260);
  Camera& camera = scene().camera;
  camera.set_position(150, 10, -230);
  std::vector<SceneObject*> things = {near_object, far_object, &camera};
  std::vector<Vector3> absolute;
  // The absolute places are taken before the frame, with the offset of that moment, and compared
  // afterwards with the new one. The camera is in the list because it has to shift along with the
  // objects.
  for (SceneObject* t : things) absolute.push_back(t->world_position() + offset());

  camera.frame_move(0.0f, 0.0f);
  expect_near(offset(), {100, 0, -200});
  expect_near(camera.world_position(), {50, 10, -30});
  for (size_t i = 0; i < things.size(); ++i)
    expect_near(things[i]->world_position() + offset(), absolute[i]);

  // Inside the cell nothing moves on the next frame.
  camera.frame_move(0.0f, 0.0f);
  expect_near(offset(), {100, 0, -200});
  // The camera now stands at (50, 10, -30), less than a cell from the origin on each axis, so the
  // frame reports that the origin stayed.
  EXPECT_EQ(proxie().origin_unmoved, 1);
}

TEST_F(SceneTest, MountedCameraMovesWithItsRobotWhenTheOriginShifts) {
  ASSERT_TRUE(scene().startup(platform));
  scene().populate();
  SceneObject* robot = add_object(-160, 0, 40);
  SceneObject* view = nullptr;
  ASSERT_EQ(create_node(robot, &view), RESULT_OK);
  view->set_position(0, 2, 0);
  scene().mount_camera(view);
  ASSERT_EQ(scene().camera.parent, view);
  EXPECT_STREQ(proxie().status_text, "Camera is mounted");

  // The camera gets its x of -160 from the view node on the robot. The offset becomes -100, which
  // moves the scene by +100 and the robot to -60; a camera shifted once more by itself would end
  // at x 40.
  scene().camera.frame_move(0.0f, 0.0f);
  expect_near(offset(), {-100, 0, 0});
  expect_near(robot->world_position(), {-60, 0, 40});
  // Moved once, with the robot, not a second time on its own.
  expect_near(scene().camera.world_position(), {-60, 2, 40});
  EXPECT_EQ(scene().camera.parent, view);
}

TEST_F(SceneTest, CameraModesChaseFreeAndMountAViewNode) {
  ASSERT_TRUE(scene().startup(platform));
  scene().populate();
  SceneObject* view = add_object(0, 3, 20);
  Camera& camera = scene().camera;

  scene().chase_camera(view);
  EXPECT_EQ(camera.target, view);
  EXPECT_TRUE(view->show_bounds);
  EXPECT_FLOAT_EQ(scene().input.view_pitch, 0.5f);
  EXPECT_FLOAT_EQ(camera.yaw, -0.5f);
  EXPECT_STREQ(proxie().status_text, "Camera is chasing");

  scene().free_camera(view);
  EXPECT_EQ(camera.target, nullptr);
  EXPECT_FALSE(view->show_bounds);
  // Row 2 of the world matrix is the camera's forward axis. Freeing the camera must leave it
  // looking at the object it chased, with yaw brought into line with that direction. Yaw is the
  // negated heading, so a forward axis leaning toward +x means a negative yaw.
  Vector3 f = matrix_row(camera.world, 2);
  expect_near(f, vec3_normalize(view->world_position() - camera.world_position()));
  EXPECT_FLOAT_EQ(camera.yaw, -std::atan2(f.x, f.z));
  EXPECT_STREQ(proxie().status_text, "Camera is free");

  // Without a selected robot the modes only store their number.
  scene().set_camera_mode(2);
  EXPECT_EQ(scene().camera_mode, 2);
  EXPECT_EQ(camera.parent, nullptr);
}

TEST_F(SceneTest, TextFocusKeepsTheCameraKeys) {
  ASSERT_TRUE(scene().startup(platform));
  // The speed gained from a key press depends on the frame time, so it is fixed here: 0.1 gives
  // the 0.2 expected below.
  proxie().frame_dt = 0.1f;
  Event home;
  home.kind = EventKind::key_down;
  home.key = 0x24;  // Home
  // The same event is sent twice and only the focus flag differs, so the flag alone decides
  // whether the camera takes the key.
  proxie().gui_edit_focus = 1;
  scene().on_message(home);
  EXPECT_EQ(scene().camera.speed[2], 0.0f);
  proxie().gui_edit_focus = 0;
  scene().on_message(home);
  EXPECT_NEAR(scene().camera.speed[2], 0.2f, 1e-6f);
}

TEST_F(SceneTest, ARobotWithAMountedCameraThroughAShiftAndAClear) {
  // The robot files have to be in the data folder before add_robot looks for "cart".
  std::filesystem::copy(QV_FIXTURES "/robot", data.path(),
                        std::filesystem::copy_options::recursive);
  ASSERT_TRUE(scene().startup(platform));
  ASSERT_TRUE(scene().populate());
  ASSERT_TRUE(scene().add_robot("cart", false));
  // Mode 2 mounts the camera on the view node of the selected robot, so the selection has to come
  // first. With none selected the mode would merely be stored.
  scene().select_robot(0);
  Robot* robot = scene().robots[0];
  ASSERT_NE(robot, nullptr);
  ASSERT_NE(robot->view, nullptr);
  scene().set_camera_mode(2);
  ASSERT_EQ(scene().camera.parent, robot->view);

  // Drive the robot over a cell boundary: the robot moves back by a cell, the camera with it.
  robot->move_by(250, 0, 0);
  // This is read after the move but before the frame, while the offset is still zero. The frame
  // then shifts by 200, two cells in one step, and the sum must stay the same.
  Vector3 view_absolute = robot->view->world_position() + offset();
  scene().camera.frame_move(0.0f, 0.0f);
  expect_near(offset(), {200, 0, 0});
  expect_near(robot->view->world_position() + offset(), view_absolute);
  expect_near(scene().camera.world_position(), robot->view->world_position());

  scene().clear(true);
  EXPECT_EQ(scene().robot_count, 0);
  EXPECT_EQ(scene().robots[0], nullptr);
  EXPECT_EQ(scene().selected_robot, nullptr);
  EXPECT_EQ(scene().camera.parent, nullptr);
  EXPECT_EQ(scene().camera_mode, 1);
  expect_near(offset(), {0, 0, 0});
  EXPECT_EQ(proxie().selection_count, 0);
  EXPECT_EQ(proxie().selection[0], nullptr);
}

TEST_F(SceneTest, LeavingTheSimulationEmptiesTheWorldForTheStartScreen) {
  ASSERT_TRUE(scene().startup(platform));
  ASSERT_TRUE(scene().populate());
  add_object(1, 2, 3);
  scene().camera.set_position(1, 2, 3);
  // No frame runs before leaving, so the world matrix is brought up to date by hand.
  scene().camera.update_world_matrix();
  // The saved z must be 3 + 500 = 503, which shows that the offset is added on saving. It is
  // cleared only after the save, or the file would hold 3.
  proxie().origin_offset[2] = 500.0f;
  proxie().leave_simulation();
  EXPECT_EQ(app->d3d_app->start_screen, 1);
  EXPECT_EQ(scene().world_root.child_count, 0);
  EXPECT_EQ(scene().objects, nullptr);
  EXPECT_EQ(app->physics->world, nullptr);
  expect_near(offset(), {0, 0, 0});
  // The world was saved first, at its absolute place, for "Start" to resume.
  std::string saved = data.read("situations/+Default.txt");
  EXPECT_NE(saved.find("[camera]\tfree\t1.00\t2.00\t503.00\t"), std::string::npos) << saved;
  EXPECT_NE(saved.find("@\nThis situation was saved by the program.\n"), std::string::npos);
}

// The program goes on after leaving: a world that cannot be saved is on the status line, not on
// standard error.
TEST_F(SceneTest, LeavingWhenTheWorldCannotBeSavedStillLeavesAndSaysWhy) {
  ASSERT_TRUE(scene().startup(platform));
  ASSERT_TRUE(scene().populate());
  // A directory takes the place of the save file, and the entry inside keeps it from being empty,
  // so it can neither be opened for writing nor removed as a plain file.
  std::filesystem::create_directories(data.path() / "situations" / "+Default.txt" / "in the way");
  testing::internal::CaptureStderr();
  proxie().leave_simulation();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(app->d3d_app->start_screen, 1);
  EXPECT_STREQ(proxie().status_text, "Could not write situations\\+Default.txt");
  EXPECT_EQ(err.find("Could not write"), std::string::npos) << err;
}

// Each round has one reason not to save: first the start screen with editor mode 0, then editor
// mode 256 with the start screen off. The world is populated anew each time, so there is something
// that could have been saved.
TEST_F(SceneTest, LeavingFromTheStartScreenOrAnEditorWritesNoAutosave) {
  ASSERT_TRUE(scene().startup(platform));
  for (int editor : {0, 256}) {
    ASSERT_TRUE(scene().populate());
    app->d3d_app->start_screen = editor == 0 ? 1 : 0;
    proxie().editor_mode = editor;
    proxie().leave_simulation();
    EXPECT_FALSE(std::filesystem::exists(data.path() / "situations" / "+Default.txt")) << editor;
  }
}

}  // namespace
