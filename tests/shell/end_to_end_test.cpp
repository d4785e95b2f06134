// The heart of the program without a window: each bundled situation loads, F5 starts its robots'
// programs, and ten simulated seconds later they have moved, the same way on every run.

#include "shell/scene.h"

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

RenderSystem* make_null_system(Platform&) { return new NullRenderSystem; }

struct Pose {
  float x, y, z;
};

// Models and robots; the sparks and smoke that a laser hit adds come and go.
std::vector<Pose> poses_of_objects(const Scene& scene) {
  std::vector<Pose> out;
  for (int i = 0; i < scene.objects->child_count; ++i) {
    const SceneObject* child = scene.objects->children[i];
    if (child->type_code != OBJ_MESH && child->type_code != OBJ_ROBOT) continue;
    const Matrix& w = child->world;
    out.push_back({w.m[3][0], w.m[3][1], w.m[3][2]});
  }
  return out;
}

// Loads a situation, presses F5 and runs ten simulated seconds; returns the position of every
// object of the world (robots, their parts, loose objects). then, when given, runs on the world
// before it shuts down.
std::vector<Pose> run_situation(const std::string& name,
                                const std::function<void(Scene&)>& then = nullptr) {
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
  // The farthest any object of the situation got from its start, looked at every second:
  // a robot may well come back to where it began.
  float moved = 0.0f;
  auto measure = [&](const std::vector<Pose>& now) {
    for (size_t i = 0; i < now.size() && i < start.size(); ++i) {
      float dx = now[i].x - start[i].x, dy = now[i].y - start[i].y, dz = now[i].z - start[i].z;
      moved = std::max(moved, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  };
  for (int step = 0; step < 500; ++step) {
    platform.advance(20);
    shared.now_ms = platform.now_ms();
    scene.step();
    if (step % 50 == 49) measure(poses_of_objects(scene));
  }
  std::vector<Pose> end = poses_of_objects(scene);
  // Explosions and sparks add objects of their own after the situation's.
  EXPECT_GE(end.size(), start.size()) << name;
  end.resize(std::min(end.size(), start.size()));
  for (const Pose& p : end)
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << name;
  EXPECT_GT(moved, 0.5f) << name << ": nothing moved";
  if (then) then(scene);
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

// The [robot] poses of a situation file, in file order.
std::vector<Pose> robot_lines(const fs::path& file) {
  std::vector<Pose> out;
  std::FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return out;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    Pose p{};
    char name[128];
    if (std::sscanf(line, "[robot] %127s %f %f %f", name, &p.x, &p.y, &p.z) == 4) out.push_back(p);
  }
  std::fclose(f);
  return out;
}

TEST_P(BundledSituation, SavedAfterARunAndLoadedEveryRobotStandsWhereItsLineSays) {
  run_situation(GetParam(), [](Scene& scene) {
    ASSERT_TRUE(scene.save_situation("situations\\after_run.txt", "", false));
    std::vector<Pose> lines = robot_lines(data_root() / "situations" / "after_run.txt");
    scene.load_situation("situations\\after_run.txt");
    ASSERT_EQ(static_cast<int>(lines.size()), scene.robot_count);
    for (int i = 0; i < scene.robot_count; ++i) {
      const Robot& robot = *scene.robots[i];
      if (robot.component_count == 0 || robot.components[0]->part_count == 0) continue;
      for (const SceneObject* o : {static_cast<const SceneObject*>(&robot),
                                   static_cast<const SceneObject*>(robot.components[0]->parts[0])}) {
        EXPECT_NEAR(o->world.m[3][0], lines[i].x, 1e-4f) << "robot " << i;
        EXPECT_NEAR(o->world.m[3][1], lines[i].y, 1e-4f) << "robot " << i;
        EXPECT_NEAR(o->world.m[3][2], lines[i].z, 1e-4f) << "robot " << i;
      }
    }
  });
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
