// The heart of the program without a window: each bundled situation loads, F5 starts its robots'
// programs, and ten simulated seconds later they have moved, the same way on every run.

#include "shell/scene.h"

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "shell/app.h"
#include "shell/scene_proxie.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

RenderSystem* make_null_system(Platform&) { return new NullRenderSystem; }

struct Pose {
  float x, y, z;
};

std::vector<Pose> poses_of_objects(const Scene& scene) {
  std::vector<Pose> out;
  for (int i = 0; i < scene.objects->child_count; ++i) {
    const Matrix& w = scene.objects->children[i]->world;
    out.push_back({w.m[3][0], w.m[3][1], w.m[3][2]});
  }
  return out;
}

// Loads a situation, presses F5 and runs ten simulated seconds; returns the position of every
// object of the world (robots, their parts, loose objects).
std::vector<Pose> run_situation(const std::string& name) {
  TempDataFolder data;
  fs::copy(fs::path(QV_DATA), data.path(), fs::copy_options::recursive);
  HeadlessPlatform platform;
  App app(platform);
  app.d3d_app->system_factory = make_null_system;
  EXPECT_TRUE(app.scene->startup(platform));
  Scene& scene = *app.scene;
  scene.load_situation(("situations\\" + name).c_str());
  EXPECT_GT(scene.robot_count, 0) << name;
  std::vector<Pose> start = poses_of_objects(scene);

  Event f5;
  f5.kind = EventKind::key_down;
  f5.key = VK_F5;
  window_procedure(f5);
  for (int i = 0; i < scene.robot_count; ++i) EXPECT_TRUE(scene.robots[i]->running) << name;

  SceneProxie& shared = *app.scene_proxie;
  shared.frame_dt = 0.02f;
  shared.step_dt = 0.02f;
  for (int step = 0; step < 500; ++step) {
    platform.advance(20);
    shared.now_ms = platform.now_ms();
    scene.step();
  }
  std::vector<Pose> end = poses_of_objects(scene);
  EXPECT_EQ(end.size(), start.size()) << name;
  float moved = 0.0f;
  for (size_t i = 0; i < end.size() && i < start.size(); ++i) {
    float dx = end[i].x - start[i].x, dy = end[i].y - start[i].y, dz = end[i].z - start[i].z;
    moved = std::max(moved, std::sqrt(dx * dx + dy * dy + dz * dz));
    EXPECT_TRUE(std::isfinite(end[i].x) && std::isfinite(end[i].y) && std::isfinite(end[i].z)) << name;
  }
  EXPECT_GT(moved, 0.5f) << name << ": nothing moved";
  scene.shutdown();
  return end;
}

class BundledSituation : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledSituation, RobotsMoveAsTheirProgramsSayAndTheRunRepeats) {
  std::vector<Pose> first = run_situation(GetParam());
  std::vector<Pose> second = run_situation(GetParam());
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Bit for bit: one thread, one random sequence, fixed steps.
    EXPECT_EQ(first[i].x, second[i].x) << GetParam() << " object " << i;
    EXPECT_EQ(first[i].y, second[i].y) << GetParam() << " object " << i;
    EXPECT_EQ(first[i].z, second[i].z) << GetParam() << " object " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Data, BundledSituation,
                         ::testing::Values("+default.txt", "ramp.txt", "obstacles.txt", "pickup.txt",
                                           "battle.txt", "flight.txt", "rocket.txt"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::string out;
                           for (char c : n) {
                             if (c == '.') break;
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           }
                           return out;
                         });

}  // namespace
