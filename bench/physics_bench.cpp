// The physics step against ODE stepping the same bodies directly.
//
// Scene: 12 simple robots on the ground (a box and four wheels on hinge2 joints each, 60 objects)
// and 964 boxes resting on the ground, so that the 1024 objects of the table are all in use.
// Every object has a scene object as its owner (the robot parts a robot as theirs), so the step
// pulls every pose back into the scene as it does in the program. Each benchmark builds the scene
// afresh and lets it settle before it is timed; one iteration is one sub-step of 0.02 s, either by
// PhysicsWorld::step or by the plain loop of ODE calls (collide, world step, empty the contacts).
// The two are timed on their own, and then side by side for the ratio (BM_StepOverPlainRatio),
// which the program prints at the end. It must be at most 1.10.

#include "physics/physics_library.h"
#include "physics/physics_world.h"
#include "platform/paths.h"
#include "scene/scene_object.h"

#include <benchmark/benchmark.h>

#include "plain_ode_loop.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRobots = 12;
constexpr int kPartsPerRobot = 5;
constexpr int kRestingBoxes = kPhysicsObjects - kRobots * kPartsPerRobot;  // 964
constexpr float kStep = 0.02f;

struct BenchScene {
  std::unique_ptr<PhysicsWorld> physics = std::make_unique<PhysicsWorld>();
  std::vector<std::unique_ptr<SceneObject>> objects;

  SceneObject* make_object(SceneObject* owner, float x, float y, float z) {
    objects.push_back(std::make_unique<SceneObject>());
    SceneObject* o = objects.back().get();
    o->owner = owner;
    o->set_position(x, y, z);
    return o;
  }

  BenchScene() {
    PhysicsWorld& w = *physics;
    w.create();
    for (int r = 0; r < kRobots; ++r) {
      SceneObject* robot = make_object(nullptr, 0, 0, 0);
      const float x = -24.0f + 4.0f * r, z = -12.0f;
      int chassis = w.add_box(1.0f, 0.3f, 1.6f, 1.0f, make_object(robot, x, 0.45f, z));
      w.push_pose(chassis);
      for (int k = 0; k < 4; ++k) {
        const float wx = x + (k & 1 ? 0.65f : -0.65f), wz = z + (k & 2 ? 0.6f : -0.6f);
        int wheel = w.add_axis_cylinder(0.3f, 0.2f, 1.0f, make_object(robot, wx, 0.3f, wz), 2);
        w.push_pose(wheel);
        w.create_joint(chassis, wheel, wx, 0.3f, wz, "hinge2", "x1");
      }
    }
    for (int b = 0; b < kRestingBoxes; ++b) {
      const float x = -16.0f + (b % 32), z = (b / 32);
      int box = w.add_box(0.5f, 0.5f, 0.5f, 1.0f, make_object(nullptr, x, 0.25f, z));
      w.push_pose(box);
    }
    for (int k = 0; k < 50; ++k) w.step(kStep);  // settle
  }
};

void ignore_sound(int) {}
void ignore_sub_step(float) {}

void BM_PhysicsWorldStep(benchmark::State& state) {
  BenchScene scene;
  PhysicsWorld& w = *scene.physics;
  if (w.object_count != kPhysicsObjects || w.joint_count != 4 * kRobots) {
    state.SkipWithError("scene does not fill the tables");
    return;
  }
  // The shell fills both hooks; calls through them are part of the step.
  w.impact_sound_hook = ignore_sound;
  w.sub_step_hook = ignore_sub_step;
  for (auto _ : state) w.step(kStep);
}

void BM_PlainOdeLoop(benchmark::State& state) {
  BenchScene scene;
  PlainOdeLoop loop(*scene.physics);
  for (auto _ : state) loop.step(kStep);
}

double thread_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The ratio itself: two copies of the scene, one stepped by PhysicsWorld::step and one by the
// plain loop, one sub-step each per iteration, which one first alternating. Pairing the two this
// closely lets the load of other programs on the machine fall on both alike; the median of the
// pairs' ratios is kept.
void BM_StepOverPlainRatio(benchmark::State& state) {
  BenchScene ours, plain;
  ours.physics->impact_sound_hook = ignore_sound;
  ours.physics->sub_step_hook = ignore_sub_step;
  PlainOdeLoop loop(*plain.physics);
  std::vector<double> ratios;
  ratios.reserve(4096);
  bool ours_first = true;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (ours_first) {
      const double t0 = thread_seconds();
      ours.physics->step(kStep);
      const double t1 = thread_seconds();
      loop.step(kStep);
      a = t1 - t0, b = thread_seconds() - t1;
    } else {
      const double t0 = thread_seconds();
      loop.step(kStep);
      const double t1 = thread_seconds();
      ours.physics->step(kStep);
      b = t1 - t0, a = thread_seconds() - t1;
    }
    ours_first = !ours_first;
    if (b > 0) ratios.push_back(a / b);
  }
  if (ratios.empty()) return;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

// Prints as usual and keeps the measured ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("ratio");
      if (run.run_type == Run::RT_Iteration && it != run.counters.end()) ratio = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double ratio = 0;
};

}  // namespace

BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainOdeLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StepOverPlainRatio)->Unit(benchmark::kMillisecond)->MinTime(5.0);

int main(int argc, char** argv) {
  // ode.ini is read and written by the world; keep it out of the caller's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-physics-bench";
  std::filesystem::create_directories(folder);
  set_data_root(folder);
  open_physics_library();

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);

  if (reporter.ratio <= 0) {
    std::printf("ratio: not measured (run BM_StepOverPlainRatio)\n");
    return 0;
  }
  std::printf("PhysicsWorld::step / plain ODE loop = %.3f (limit 1.10)%s\n", reporter.ratio,
              reporter.ratio <= 1.10 ? "" : "  EXCEEDED");
  return reporter.ratio <= 1.10 ? 0 : 1;
}
