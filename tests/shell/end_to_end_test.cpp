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
#include "support/bundled_world_fixture.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

void press(int key, bool shift = false) { send_key(key, shift); }

// Steps the simulation the given number of 20 ms steps, the clock moving with it.
void run_steps(Scene& scene, HeadlessPlatform& platform, int steps) {
  SceneProxie& shared = *g_scene_proxie;
  shared.frame_dt = 0.02f;
  shared.step_dt = 0.02f;
  for (int step = 0; step < steps; ++step) {
    platform.advance(20);
    shared.now_ms = platform.now_ms();
    scene.step();
  }
}

// How one run went: where the situation's models and robots were at the end, the farthest any
// of them got from its start (looked at every second: a robot may well come back to where it
// began), and how many objects the world held after each step (sparks, smoke and explosions
// come and go).
struct SituationRun {
  std::vector<Pose> end;
  float moved = 0.0f;
  std::vector<int> object_counts;
};

// How a run is set up beyond loading its situation.
struct RunSetup {
  // Files written into the data folder first (relative path with '/', content).
  std::vector<std::pair<std::string, std::string>> files;
  // When not 0: F5, that many steps, then Shift+F8 puts the world back before the run.
  int rehearsal_steps = 0;
  // Runs on the world after the run, before it shuts down.
  std::function<void(Scene&)> then;
};

float farthest(const std::vector<Pose>& start, const std::vector<Pose>& now) {
  float moved = 0.0f;
  for (size_t i = 0; i < now.size() && i < start.size(); ++i) {
    float dx = now[i].x - start[i].x, dy = now[i].y - start[i].y, dz = now[i].z - start[i].z;
    moved = std::max(moved, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  return moved;
}

// Loads a situation, presses F5 and runs ten simulated seconds.
SituationRun run_situation(const std::string& name, const RunSetup& setup = {}) {
  TempDataFolder data;
  fs::copy(fs::path(QV_DATA), data.path(), fs::copy_options::recursive);
  for (const auto& [file, text] : setup.files) data.write(file, text);
  HeadlessPlatform platform;
  App app(platform);
  app.d3d_app->system_factory = make_null_render_system;
  EXPECT_TRUE(app.scene->startup(platform));
  Scene& scene = *app.scene;
  scene.load_situation(("situations\\" + name).c_str());
  EXPECT_GT(scene.robot_count, 0) << name;
  std::vector<Pose> start = poses_of_objects(scene);
  if (setup.rehearsal_steps > 0) {
    press(VK_F5);
    run_steps(scene, platform, setup.rehearsal_steps);
    press(VK_F8, true);
  }
  press(VK_F5);
  for (int i = 0; i < scene.robot_count; ++i) EXPECT_TRUE(scene.robots[i]->running) << name;
  SituationRun run;
  for (int step = 0; step < 500; ++step) {
    run_steps(scene, platform, 1);
    run.object_counts.push_back(scene.objects->child_count);
    if (step % 50 == 49) run.moved = std::max(run.moved, farthest(start, poses_of_objects(scene)));
  }
  run.end = poses_of_objects(scene);
  // Explosions and sparks add objects of their own after the situation's.
  EXPECT_GE(run.end.size(), start.size()) << name;
  run.end.resize(std::min(run.end.size(), start.size()));
  for (const Pose& p : run.end)
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << name;
  if (setup.then) setup.then(scene);
  scene.shutdown();
  return run;
}

// The same objects at every step, in the same places at the end.
void expect_same_runs(const SituationRun& a, const SituationRun& b, const char* name) {
  EXPECT_EQ(a.object_counts, b.object_counts) << name;
  ASSERT_EQ(a.end.size(), b.end.size()) << name;
  for (size_t i = 0; i < a.end.size(); ++i) {
    // Bit for bit: one thread, one random sequence, fixed steps.
    EXPECT_EQ(a.end[i].x, b.end[i].x) << name << " object " << i;
    EXPECT_EQ(a.end[i].y, b.end[i].y) << name << " object " << i;
    EXPECT_EQ(a.end[i].z, b.end[i].z) << name << " object " << i;
  }
}

class BundledSituation : public ::testing::TestWithParam<const char*> {};

TEST_P(BundledSituation, RobotsMoveAsTheirProgramsSayAndTheRunRepeats) {
  SituationRun first = run_situation(GetParam());
  EXPECT_GT(first.moved, 0.5f) << GetParam() << ": nothing moved";
  SituationRun second = run_situation(GetParam());
  expect_same_runs(first, second, GetParam());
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
  RunSetup setup;
  setup.then = [](Scene& scene) {
    ASSERT_TRUE(scene.save_situation("situations\\after_run.txt", ""));
    std::vector<Pose> lines = robot_lines(data_root() / "situations" / "after_run.txt");
    scene.load_situation("situations\\after_run.txt");
    ASSERT_EQ(static_cast<int>(lines.size()), scene.robot_count);
    for (int i = 0; i < scene.robot_count; ++i) {
      const Robot& robot = *scene.robots[i];
      if (robot.component_count == 0 || robot.components[0]->part_count == 0) continue;
      for (const SceneObject* o :
           {static_cast<const SceneObject*>(&robot),
            static_cast<const SceneObject*>(robot.components[0]->parts[0])}) {
        EXPECT_NEAR(o->world.m[3][0], lines[i].x, 1e-4f) << "robot " << i;
        EXPECT_NEAR(o->world.m[3][1], lines[i].y, 1e-4f) << "robot " << i;
        EXPECT_NEAR(o->world.m[3][2], lines[i].z, 1e-4f) << "robot " << i;
      }
    }
  };
  run_situation(GetParam(), setup);
}

INSTANTIATE_TEST_SUITE_P(Data, BundledSituation,
                         ::testing::Values("+default.txt", "ramp.txt", "obstacles.txt",
                                           "pickup.txt", "battle.txt", "flight.txt", "rocket.txt"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::string out;
                           for (char c : n) {
                             if (c == '.') break;
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           }
                           return out;
                         });

// A turret that fires at a wall straight ahead: its beam holds the wall for two seconds, then
// Shift+F8 puts everything back, and the run that follows burns the wall after its own three
// seconds, as a fresh run does.
TEST(BundledSituationAfterReset, RunsAsAFreshRunDoes) {
  RunSetup setup;
  setup.files = {
      {"situations/burn.txt",
       "wall.xf\t0.00\t0.00\t4.00\t1.00\t1.00\t1.00\t0.00\t0.00\t0.00\t0.00\t0.00\n"
       "[robot]\tturret.cfg\t0.00\t0.21\t0.00\t0.00\t0.00\t0.00\n[program]\tburn.txt\n"},
      {"programs/burn.txt", "fire\r\ngun = 1\r\ngoto fire\r\n"},
  };
  SituationRun fresh = run_situation("burn.txt", setup);
  // The spark, then the wall's explosion join the world.
  EXPECT_EQ(*std::max_element(fresh.object_counts.begin(), fresh.object_counts.end()),
            fresh.object_counts.front() + 2);
  setup.rehearsal_steps = 100;
  SituationRun after_reset = run_situation("burn.txt", setup);
  expect_same_runs(fresh, after_reset, "burn.txt");
}

}  // namespace
