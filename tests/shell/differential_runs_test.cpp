// The ray queries skip what cannot hold a nearer hit; that must never change what they find.
// Every bundled situation (and the benchmarks' crowded ones) runs its programs for 1,000 steps with
// the fast queries and again with the exhaustive reference, from the same random state, and every
// sensor value, laser hit and pose must come out bit for bit the same at every step.

#include "shell/scene.h"

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/random.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/ray_bounds.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "support/bench_situations.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 1000;

// One step's record: every robot's output values and laser distances, the index of what each
// laser hit, and the world matrix of every object of the world.
void record_step(const Scene& scene, std::vector<float>& out) {
  for (int r = 0; r < scene.robot_count; ++r) {
    const Robot& robot = *scene.robots[r];
    out.insert(out.end(), robot.outputs.value, robot.outputs.value + robot.output_count);
    out.insert(out.end(), robot.outputs.laser_distance,
               robot.outputs.laser_distance + robot.output_count);
    int target = -1;
    for (int i = 0; i < scene.objects->child_count; ++i)
      if (scene.objects->children[i] == robot.laser_target) target = i;
    out.push_back(static_cast<float>(target));
  }
  for (int i = 0; i < scene.objects->child_count; ++i) {
    const float* m = &scene.objects->children[i]->world.m[0][0];
    out.insert(out.end(), m, m + 16);
  }
}

// How often the fast run saw something: distance sensors short of their limit, laser hits; and
// the steps after which some node's table of its children's spheres had fallen behind them.
struct Sightings {
  int sensor = 0;
  int laser = 0;
  int stale_spheres = 0;
};

void count_sightings(const Scene& scene, Sightings& seen) {
  for (int r = 0; r < scene.robot_count; ++r) {
    const Robot& robot = *scene.robots[r];
    for (int row = 0; row < robot.output_count; ++row) {
      if (robot.outputs.kind[row] == OUTPUT_DISTANCE && robot.outputs.value[row] < kNoHitDistance)
        ++seen.sensor;
      if (robot.outputs.kind[row] == OUTPUT_LASER && robot.outputs.laser_distance[row] > 0 &&
          robot.outputs.laser_distance[row] < kNoHitDistance)
        ++seen.laser;
    }
  }
}

// Runs one situation with its robots' programs started; one record per step.
struct RunOptions {
  bool exhaustive_queries = false;
};

std::vector<std::vector<float>> run(const std::string& name, RunOptions options, uint32_t seed,
                                    Sightings& seen) {
  TempDataFolder data;
  fs::copy(fs::path(QV_DATA), data.path(), fs::copy_options::recursive);
  std::string course = static_lines_of(std::string(QV_DATA) + "/situations/+default.txt");
  data.write("situations/twelve_on_the_course.txt", twelve_robots_situation(course));
  data.write("situations/carts_in_a_line.txt", carts_in_a_line_situation(12));
  HeadlessPlatform platform;
  qv_set_rand_state(seed);
  set_exhaustive_ray_queries(options.exhaustive_queries);
  App app(platform);
  app.d3d_app->system_factory = make_null_render_system;
  EXPECT_TRUE(app.scene->startup(platform));
  Scene& scene = *app.scene;
  scene.load_situation(("situations\\" + name).c_str());
  for (int i = 0; i < scene.robot_count; ++i) scene.robots[i]->running = 1;
  SceneProxie& shared = *app.scene_proxie;
  shared.frame_dt = 0.02f;
  shared.step_dt = 0.02f;
  std::vector<std::vector<float>> records(kSteps);
  for (int step = 0; step < kSteps; ++step) {
    platform.advance(20);
    shared.now_ms = platform.now_ms();
    scene.step();
    record_step(scene, records[step]);
    count_sightings(scene, seen);
    if (!scene.world_root.child_spheres_hold_the_children()) ++seen.stale_spheres;
  }
  scene.shutdown();
  set_exhaustive_ray_queries(false);
  return records;
}

std::vector<std::string> bundled_situations() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(QV_DATA) / "situations"))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // And the benchmarks' crowded worlds.
  names.push_back("twelve_on_the_course.txt");
  names.push_back("carts_in_a_line.txt");
  return names;
}

// Runs every situation with both options from the same random state; the first difference fails.
void expect_same_runs(RunOptions first, RunOptions second, Sightings& seen) {
  std::vector<std::string> names = bundled_situations();
  ASSERT_GE(names.size(), 9u);
  Sightings second_seen;
  for (const std::string& name : names) {
    uint32_t seed = qv_rand_state();
    std::vector<std::vector<float>> fast = run(name, first, seed, seen);
    std::vector<std::vector<float>> reference = run(name, second, seed, second_seen);
    for (int step = 0; step < kSteps; ++step) {
      const std::vector<float>& a = fast[step];
      const std::vector<float>& b = reference[step];
      ASSERT_EQ(a.size(), b.size()) << name << " step " << step;
      // Bit for bit, so that a NaN or a signed zero counts as well.
      auto differs = std::mismatch(a.begin(), a.end(), b.begin(), [](float x, float y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
      });
      ASSERT_TRUE(differs.first == a.end())
          << name << " step " << step << " value " << (differs.first - a.begin()) << ": "
          << *differs.first << " against " << *differs.second;
    }
  }
}

TEST(DifferentialRuns, EveryRayQueryFindsWhatTheExhaustiveQueryFinds) {
  Sightings fast_seen;
  expect_same_runs({}, {.exhaustive_queries = true}, fast_seen);
  // The comparison means something only if the sensors and lasers saw things on the way.
  EXPECT_GT(fast_seen.sensor, 100);
  EXPECT_GT(fast_seen.laser, 10);
  // The fast queries read the children's positions from their parents' tables.
  EXPECT_EQ(fast_seen.stale_spheres, 0);
  std::printf("distance readings short of the limit: %d, laser hits: %d\n", fast_seen.sensor,
              fast_seen.laser);
}

}  // namespace
