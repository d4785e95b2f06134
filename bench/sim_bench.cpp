// The whole simulation, headless: a situation of 12 bundled robots running their programs.
//
// Prints the real-time factor (simulated seconds per wall-clock second) at simulation rates 1
// and 12, and how the time of a step divides between physics, robots and their programs. One
// frame runs sim_rate steps of 0.02 s, as the main loop does; the real-time factor at rate 1
// must be at least 20 on one core.

#include "physics/physics_world.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/paths.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrameDt = 0.02f;
constexpr int kRobots = 12;

RenderSystem* make_null_system(Platform&) { return new NullRenderSystem; }

// A copy of the bundled data folder with a situation of twelve robots, loaded and running.
struct Simulation {
  fs::path folder;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;

  Simulation() {
    folder = fs::temp_directory_path() / ("qv-sim-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(fs::path(QV_BENCH_DATA), folder, fs::copy_options::recursive);
    set_data_root(folder);
    std::string text;
    const char* robots[4] = {"cart", "car", "copter", "rocket_cart"};
    for (int i = 0; i < kRobots; ++i) {
      char line[160];
      std::snprintf(line, sizeof line, "[robot]\t%s.cfg\t%d.00\t0.60\t%d.00\t0\t0\t0\n[program]\t%s.txt\n",
                    robots[i % 4], (i % 4) * 8 - 12, (i / 4) * 8, robots[i % 4]);
      text += line;
    }
    std::FILE* f = std::fopen((folder / "situations" / "twelve.txt").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_system;
    app->scene->startup(platform);
    app->scene->load_situation("situations\\twelve.txt");
    for (int i = 0; i < app->scene->robot_count; ++i) app->scene->robots[i]->running = 1;
    app->scene_proxie->frame_dt = kFrameDt;
  }
  ~Simulation() {
    app->scene->shutdown();
    app.reset();
    fs::remove_all(folder);
  }
  void frame(int rate) {
    SceneProxie& shared = *app->scene_proxie;
    shared.sim_rate = static_cast<float>(rate);
    shared.frame_dt = kFrameDt;
    shared.step_dt = kFrameDt * static_cast<float>(rate);
    for (int i = 0; i < rate; ++i) {
      platform.advance(20);
      shared.now_ms = platform.now_ms();
      app->scene->step();
    }
  }
};

double g_rtf[13] = {};

void BM_SimulationRate(benchmark::State& state) {
  int rate = static_cast<int>(state.range(0));
  Simulation sim;
  for (int i = 0; i < 50; ++i) sim.frame(rate);  // settle
  long long steps = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    sim.frame(rate);
    steps += rate;
  }
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  double simulated = static_cast<double>(steps) * kFrameDt;
  g_rtf[rate] = wall > 0 ? simulated / wall : 0;
  state.counters["robots"] = sim.app->scene->robot_count;
  state.counters["real_time_factor"] = g_rtf[rate];
}
BENCHMARK(BM_SimulationRate)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Where a step's time goes: the physics step alone, the world update with the programs stopped
// (robots: sensors, actuators, sounds), and the same with the programs running.
void BM_StepShares(benchmark::State& state) {
  Simulation sim;
  for (int i = 0; i < 50; ++i) sim.frame(1);
  Scene& scene = *sim.app->scene;
  double physics = 0, robots = 0, with_programs = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < scene.robot_count; ++i) scene.robots[i]->running = pass == 1;
      auto t0 = Clock::now();
      g_physics->step(kFrameDt);
      auto t1 = Clock::now();
      scene.world_root.update();
      auto t2 = Clock::now();
      physics += std::chrono::duration<double>(t1 - t0).count();
      (pass == 0 ? robots : with_programs) += std::chrono::duration<double>(t2 - t1).count();
    }
  }
  double programs = std::max(0.0, with_programs - robots);
  double total = physics / 2 + robots + programs;
  state.counters["physics_share"] = total > 0 ? physics / 2 / total : 0;
  state.counters["robots_share"] = total > 0 ? robots / total : 0;
  state.counters["programs_share"] = total > 0 ? programs / total : 0;
  std::printf("\nShare of a step: physics %.1f%%, robots %.1f%%, programs %.1f%%\n",
              100 * state.counters["physics_share"], 100 * state.counters["robots_share"],
              100 * state.counters["programs_share"]);
}
BENCHMARK(BM_StepShares)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nReal-time factor (simulated seconds per wall-clock second, 12 robots): "
              "rate 1: %.1f, rate 12: %.1f (rate 1 must be at least 20)\n",
              g_rtf[1], g_rtf[12]);
  return 0;
}
