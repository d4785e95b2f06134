// The physics step against ODE stepping the same bodies directly.
//
// Scene: 12 simple robots on the ground (a box and four wheels on hinge2 joints each, 60 objects)
// and 964 boxes resting on the ground, so that the 1024 objects of the table are all in use.
// Every object has a scene object as its owner (the robot parts a robot as theirs), so the step
// pulls every pose back into the scene as it does in the program. Each benchmark builds the scene
// afresh and lets it settle before it is timed; one iteration is one sub-step of 0.02 s, either by
// PhysicsWorld::step or by the plain loop of ODE calls (collide, world step, empty the contacts).
// The two run in alternation, several times each, so that load from elsewhere on the machine falls
// on both alike; the program prints the ratio of the fastest run of each (CPU time per
// iteration). It must be at most 1.10.

#include "physics/physics_library.h"
#include "physics/physics_world.h"
#include "platform/paths.h"
#include "scene/scene_object.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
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

struct PlainLoop {
  dWorldID world;
  dJointGroupID group;
  dSurfaceParameters surface;
};

void plain_near_callback(void* data, dGeomID g1, dGeomID g2) {
  auto* loop = static_cast<PlainLoop*>(data);
  dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
  if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
  dContact contacts[kContactsPerPair];
  int n = dCollide(g1, g2, kContactsPerPair, &contacts[0].geom, sizeof(dContact));
  for (int k = 0; k < n; ++k) {
    contacts[k].surface = loop->surface;
    dJointID c = dJointCreateContact(loop->world, loop->group, &contacts[k]);
    dJointAttach(c, b1, b2);
  }
}

void BM_PlainOdeLoop(benchmark::State& state) {
  BenchScene scene;
  PhysicsWorld& w = *scene.physics;
  PlainLoop loop = {w.world, w.contact_group, {}};
  loop.surface.mode = ode_contact_mode(w.surface.mode);
  loop.surface.mu = w.surface.mu;
  loop.surface.soft_erp = w.surface.soft_erp;
  loop.surface.soft_cfm = w.surface.soft_cfm;
  loop.surface.slip1 = w.surface.slip1;
  loop.surface.slip2 = w.surface.slip2;
  for (auto _ : state) {
    dSpaceCollide(w.space, &loop, plain_near_callback);
    dWorldStep(w.world, kStep);
    dJointGroupEmpty(w.contact_group);
  }
}

// Keeps the fastest run of each benchmark while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double per_iteration = run.cpu_accumulated_time / run.iterations;
      auto [it, fresh] = fastest.emplace(run.run_name.function_name, per_iteration);
      if (!fresh && per_iteration < it->second) it->second = per_iteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> fastest;
};

}  // namespace

constexpr int kRounds = 10;

int main(int argc, char** argv) {
  // ode.ini is read and written by the world; keep it out of the caller's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "qv-physics-bench";
  std::filesystem::create_directories(folder);
  set_data_root(folder);
  open_physics_library();

  for (int k = 0; k < kRounds; ++k) {
    benchmark::RegisterBenchmark("BM_PhysicsWorldStep", BM_PhysicsWorldStep)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark("BM_PlainOdeLoop", BM_PlainOdeLoop)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto ours = reporter.fastest.find("BM_PhysicsWorldStep");
  auto plain = reporter.fastest.find("BM_PlainOdeLoop");
  std::filesystem::remove_all(folder);
  if (ours == reporter.fastest.end() || plain == reporter.fastest.end() || plain->second <= 0) {
    std::printf("ratio: not measured (run both benchmarks)\n");
    return 0;
  }
  const double ratio = ours->second / plain->second;
  std::printf("PhysicsWorld::step / plain ODE loop = %.3f (limit 1.10)%s\n", ratio,
              ratio <= 1.10 ? "" : "  EXCEEDED");
  return ratio <= 1.10 ? 0 : 1;
}
