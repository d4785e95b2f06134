// The whole simulation, headless: situations of bundled robots running their programs.
//
// Every figure is a ratio to a baseline measured in the same run, side by side, because the
// machine is shared and absolute times move by a third from run to run; each is the median over
// many paired samples, and each benchmark repeats (--benchmark_repetitions) with the median of
// the repetitions printed at the end.
//
// - Whole step against plain ODE, on the thread's own processor time: one simulation step
//   (physics with its pose copies and hooks, then the world update with robots, sensors and
//   programs) against collide and dWorldStep alone on the same world, for the same sub-steps;
//   twelve robots, on open ground and before
//   the scenery of a bundled course; frames of 0.02 s and of 0.03 s (two sub-steps, the frame
//   length the program really runs with).
// - Threaded against single-threaded: the same step with ODE's thread pool and without, and
//   whether the poses stay bit for bit the same.
// - Carts in a line: the world update of 1, 4 and 12 carts that all see each other, against
//   that many times one cart's, also with the update of the world without robots taken off.
// - Start-up: loading the twelve-robot situation with the model cache and without.
// - The share of physics, robots and programs in a step, and the real-time factor.
// With --reference the ray queries test every triangle, as they did before they skipped any.

#include "physics/physics_world.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/paths.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/model_cache.h"
#include "scene/ray_bounds.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/bench_situations.h"

#include "plain_ode_loop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSettleFrames = 50;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Every repetition's median of a figure, by name; main prints the median of them.
std::map<std::string, std::vector<double>> g_figures;
void keep(benchmark::State& state, const std::string& name, double value) {
  g_figures[name].push_back(value);
  state.counters[name] = value;
}

// A copy of the bundled data folder with the benchmark situations written into it.
struct DataFolder {
  fs::path path;
  DataFolder() {
    path = fs::temp_directory_path() / ("qv-sim-bench-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::copy(fs::path(QV_BENCH_DATA), path, fs::copy_options::recursive);
    std::string course = static_lines_of(std::string(QV_BENCH_DATA) + "/situations/+default.txt");
    write("twelve.txt", twelve_robots_situation());
    write("twelve_on_the_course.txt", twelve_robots_situation(course));
    for (int n : {0, 1, 4, 12})
      write("carts_" + std::to_string(n) + ".txt", carts_in_a_line_situation(n));
    set_data_root(path);
  }
  ~DataFolder() { fs::remove_all(path); }
  void write(const std::string& name, const std::string& text) const {
    std::FILE* f = std::fopen((path / "situations" / name).c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
};

DataFolder& data_folder() {
  static DataFolder folder;
  return folder;
}

// One situation loaded and running, frames of frame_dt.
struct Simulation {
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
  float frame_dt;

  Simulation(const char* situation, float frame_length) : frame_dt(frame_length) {
    data_folder();
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
    app->scene->startup(platform);
    app->scene->load_situation((std::string("situations\\") + situation).c_str());
    for (int i = 0; i < app->scene->robot_count; ++i) app->scene->robots[i]->running = 1;
    for (int i = 0; i < kSettleFrames; ++i) step();
  }
  ~Simulation() {
    app->scene->shutdown();
    app.reset();
  }
  void step() {
    SceneProxie& shared = *app->scene_proxie;
    shared.sim_rate = 1;
    shared.frame_dt = frame_dt;
    shared.step_dt = frame_dt;
    platform.advance(static_cast<int64_t>(std::lround(frame_dt * 1000)));
    shared.now_ms = platform.now_ms();
    app->scene->step();
  }
  PhysicsWorld& physics() { return *app->physics; }
};

double clock_seconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The calling thread's own processor time: a sample that the scheduler interrupts (the machine
// is shared) does not count the other programs' time. Only for work done on this thread.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times a and b alternately, which one first switching every sample, on the given clock; the
// median of a / b.
template <typename A, typename B>
double paired_ratio(benchmark::State& state, A a, B b, double (*clock)() = clock_seconds) {
  std::vector<double> ratios;
  bool a_first = true;
  for (auto _ : state) {
    double ta, tb;
    double t0 = clock();
    if (a_first) a();
    else b();
    double first = clock() - t0;
    double t1 = clock();
    if (a_first) b();
    else a();
    double second = clock() - t1;
    ta = a_first ? first : second;
    tb = a_first ? second : first;
    if (tb > 0) ratios.push_back(ta / tb);
    a_first = !a_first;
  }
  return median(ratios);
}

const char* world_name(int64_t world) { return world ? "twelve_on_the_course.txt" : "twelve.txt"; }

// Whole step / plain ODE. Args: world (0 open ground, 1 the course), frame length in ms.
void BM_WholeStepOverPlainOde(benchmark::State& state) {
  float dt = static_cast<float>(state.range(1)) / 1000.0f;
  Simulation sim(world_name(state.range(0)), dt);
  PlainOdeLoop plain(sim.physics());
  double ratio = paired_ratio(
      state, [&] { sim.step(); }, [&] { plain.step(dt); }, thread_seconds);
  keep(state,
       std::string("whole/plain ") + (state.range(0) ? "course " : "open ") +
           std::to_string(state.range(1)) + " ms",
       ratio);
}
BENCHMARK(BM_WholeStepOverPlainOde)
    ->Args({0, 20})
    ->Args({0, 30})
    ->Args({1, 20})
    ->Args({1, 30})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

int step_thread_count() {
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 2u, 8u));
}

// The world's poses after steps of the twelve-robot situation, for the identity check.
std::vector<double> poses_after(int threads, int steps) {
  Simulation sim("twelve_on_the_course.txt", 0.03f);
  sim.physics().set_step_threads(threads);
  for (int i = 0; i < steps; ++i) sim.step();
  std::vector<double> out;
  PhysicsWorld& w = sim.physics();
  for (int i = 0; i < w.object_count; ++i) {
    if (!w.bodies[i]) continue;
    const dReal* p = dBodyGetPosition(w.bodies[i]);
    const dReal* q = dBodyGetQuaternion(w.bodies[i]);
    out.insert(out.end(), {p[0], p[1], p[2], q[0], q[1], q[2], q[3]});
  }
  return out;
}

// Threaded whole step / single-threaded whole step on the twelve robots before the course.
void BM_ThreadedOverSingleStep(benchmark::State& state) {
  Simulation sim("twelve_on_the_course.txt", 0.03f);
  PhysicsWorld& w = sim.physics();
  int threads = step_thread_count();
  double ratio = paired_ratio(
      state,
      [&] {
        w.set_step_threads(threads);
        sim.step();
      },
      [&] {
        w.set_step_threads(1);
        sim.step();
      });
  w.set_step_threads(1);
  keep(state, "threaded/single step", ratio);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_ThreadedOverSingleStep)->Iterations(600)->Unit(benchmark::kMillisecond);

// What reading the wall clock costs (measured once), taken off timings of a few microseconds.
double clock_cost() {
  static double cost = [] {
    std::vector<double> gaps;
    for (int i = 0; i < 1000; ++i) {
      double a = clock_seconds();
      gaps.push_back(clock_seconds() - a);
    }
    return median(gaps);
  }();
  return cost;
}

struct LineTimes {
  double update = 0;  // the world update of one step (robots, sensors, programs)
  double step = 0;    // the whole step
};

// The medians over samples of steps of n carts in a line.
LineTimes line_times(int carts, int samples) {
  Simulation sim(("carts_" + std::to_string(carts) + ".txt").c_str(), 0.03f);
  std::vector<double> updates, steps;
  for (int i = 0; i < samples; ++i) {
    double t0 = clock_seconds();
    sim.physics().step(sim.frame_dt);
    double t1 = clock_seconds();
    sim.app->scene->world_root.update();
    double t2 = clock_seconds();
    updates.push_back(t2 - t1 - clock_cost());
    steps.push_back(t2 - t0 - 2 * clock_cost());
  }
  return {median(updates), median(steps)};
}

// Each iteration measures 1, 4 and 12 carts one after the other, so that the ratios pair
// measurements taken close together.
void BM_CartsInALine(benchmark::State& state) {
  std::vector<double> none, one, four, twelve, update_ratio, robots_ratio, step_ratio;
  for (auto _ : state) {
    LineTimes e = line_times(0, 300);
    LineTimes a = line_times(1, 300), b = line_times(4, 300), c = line_times(12, 300);
    none.push_back(e.update);
    one.push_back(a.update);
    four.push_back(b.update);
    twelve.push_back(c.update);
    update_ratio.push_back(c.update / (12 * a.update));
    // Without the world's own update (the birds and the rest that do not depend on robots).
    robots_ratio.push_back((c.update - e.update) / (12 * (a.update - e.update)));
    step_ratio.push_back(c.step / (12 * a.step));
  }
  keep(state, "update 0 carts (us)", median(none) * 1e6);
  keep(state, "update 1 cart (us)", median(one) * 1e6);
  keep(state, "robots' update 12 / 12 x 1", median(robots_ratio));
  keep(state, "update 4 carts (us)", median(four) * 1e6);
  keep(state, "update 12 carts (us)", median(twelve) * 1e6);
  keep(state, "update 12 carts / 12 x 1", median(update_ratio));
  keep(state, "step 12 carts / 12 x 1", median(step_ratio));
}
BENCHMARK(BM_CartsInALine)->Iterations(5)->Unit(benchmark::kMillisecond);

// Loading the twelve-robot situation (the robots, their models, the physics rebuild).
double load_seconds(bool cache) {
  set_model_cache_enabled(cache);
  HeadlessPlatform platform;
  App app(platform);
  app.d3d_app->system_factory = make_null_render_system;
  app.scene->startup(platform);
  auto t0 = Clock::now();
  app.scene->load_situation("situations\\twelve.txt");
  double t = seconds_since(t0);
  app.scene->shutdown();
  set_model_cache_enabled(true);
  return t;
}

void BM_LoadWithCacheOverWithout(benchmark::State& state) {
  data_folder();
  std::vector<double> cached, uncached;
  double ratio = paired_ratio(
      state, [&] { cached.push_back(load_seconds(true)); },
      [&] { uncached.push_back(load_seconds(false)); });
  keep(state, "load cached/uncached", ratio);
  keep(state, "load cached (ms)", median(cached) * 1e3);
  keep(state, "load uncached (ms)", median(uncached) * 1e3);
}
BENCHMARK(BM_LoadWithCacheOverWithout)->Iterations(20)->Unit(benchmark::kMillisecond);

// Shares of a step and the real-time factor at the program's frame length.
void BM_StepShares(benchmark::State& state) {
  Simulation sim("twelve.txt", 0.03f);
  Scene& scene = *sim.app->scene;
  std::vector<double> physics, robots, programs, whole;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < scene.robot_count; ++i) scene.robots[i]->running = pass == 1;
      auto t0 = Clock::now();
      g_physics->step(sim.frame_dt);
      double p = seconds_since(t0);
      auto t1 = Clock::now();
      scene.world_root.update();
      double u = seconds_since(t1);
      if (pass == 0) {
        physics.push_back(p);
        robots.push_back(u);
      } else {
        programs.push_back(u);
        whole.push_back(p + u);
      }
    }
  }
  double p = median(physics), r = median(robots), u = median(programs);
  double prog = std::max(0.0, u - r), total = p + r + prog;
  keep(state, "physics share", p / total);
  keep(state, "robots share", r / total);
  keep(state, "programs share", prog / total);
  keep(state, "real-time factor", sim.frame_dt / median(whole));
}
BENCHMARK(BM_StepShares)->Iterations(400)->Unit(benchmark::kMillisecond);

void print_figures() {
  std::printf("\nMedians over the repetitions (each a median of paired samples):\n");
  for (auto& [name, values] : g_figures) {
    std::printf("  %-28s %8.3f   (", name.c_str(), median(values));
    for (size_t i = 0; i < values.size(); ++i) std::printf("%s%.3f", i ? " " : "", values[i]);
    std::printf(")\n");
  }
  std::printf(
      "Bars: whole/plain at most 1.08; threaded/single at most 0.6 if the poses stay the "
      "same; 12 carts at most 1.5 times 12 single carts.\n");
  std::vector<double> single = poses_after(1, 300),
                      threaded = poses_after(step_thread_count(), 300);
  bool same = single.size() == threaded.size() &&
              std::memcmp(single.data(), threaded.data(), single.size() * sizeof(double)) == 0;
  std::printf("Threaded poses after 300 frames bit for bit those of one thread: %s\n",
              same ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  // --reference: the exhaustive ray queries, for the figures the pruning is measured against.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reference") != 0) continue;
    set_exhaustive_ray_queries(true);
    std::printf("Exhaustive ray queries (the reference)\n");
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_figures();
  return 0;
}
