// Whole frames of the program at 1024 x 768 on the OpenGL device (in a window of the display
// when there is one, as under xvfb-run, where frames go straight into the window; otherwise
// through SDL's offscreen driver, drawn off screen; Mesa's software renderer with 8 threads
// unless LP_NUM_THREADS says otherwise): the bundled default situation's scenery with 1, 4 and 12
// robots running their programs, drawn plain (no shaders, no shadows), with shaders, and with
// shaders and shadows.
//
// Prints frames per second (tick and frame, as the main loop runs them with sleep_time 0), the
// draw calls and the bytes of vertices and indices handed to the device per frame, and the ratio
// of the shadowed frame's time to the plain one's. Bar: 12 robots with shaders and shadows at 40
// frames per second or more.

#include "platform/paths.h"
#include "platform/render_device.h"
#include "platform/sdl_platform.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

enum Look : int { LOOK_PLAIN = 0, LOOK_SHADERS = 1, LOOK_SHADOWS = 2 };
const char* const kLookNames[3] = {"plain", "shaders", "shaders+shadows"};

SdlPlatform& offscreen_platform() {
  static SdlPlatform* platform = [] {
    if (!getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "8", 0);
    auto* p = new SdlPlatform;
    WindowSpec request;
    request.width = kWidth;
    request.height = kHeight;
    if (p->ok()) p->open_window(request);
    return p;
  }();
  return *platform;
}

// The default situation's scenery and camera with n robots in rows in front of it.
std::string situation_with_robots(const fs::path& folder, int robots) {
  std::ifstream in(folder / "situations" / "+default.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string scenery, line;
  while (std::getline(text, line)) {
    if (line.find('@') != std::string::npos) break;
    if (line.rfind("[robot]", 0) == 0 || line.rfind("[program]", 0) == 0) continue;
    scenery += line + "\n";
  }
  const char* kinds[4] = {"cart", "car", "copter", "rocket_cart"};
  for (int i = 0; i < robots; ++i) {
    char robot[200];
    std::snprintf(robot, sizeof robot,
                  "[robot]\t%s.cfg\t%d.00\t0.60\t%d.00\t0\t0\t0\n[program]\t%s.txt\n", kinds[i % 4],
                  (i % 4) * 6 - 9, (i / 4) * 6 - 6, kinds[i % 4]);
    scenery += robot;
  }
  return scenery;
}

struct FrameWorld {
  fs::path folder;
  std::unique_ptr<App> app;

  explicit FrameWorld(int robots) {
    folder = fs::temp_directory_path() / ("qv-frame-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(fs::path(QV_BENCH_DATA), folder, fs::copy_options::recursive);
    set_data_root(folder);
    std::ofstream(folder / "situations" / "bench.txt", std::ios::binary)
        << situation_with_robots(folder, robots);
    SdlPlatform& platform = offscreen_platform();
    app = std::make_unique<App>(platform);
    app->d3d_app->log_written = true;
    app->d3d_app->system_factory = create_gl_render_system;
    app->d3d_app->sleep_time = 0;
    if (!platform.ok() || !app->scene->startup(platform)) {
      std::fprintf(stderr, "frame_bench: no OpenGL device: %s\n", platform.error());
      std::exit(1);
    }
    app->scene->load_situation("situations\\bench.txt");
    for (int i = 0; i < app->scene->robot_count; ++i) app->scene->robots[i]->running = 1;
  }
  ~FrameWorld() {
    app->scene->shutdown();
    app.reset();
    fs::remove_all(folder);
  }
  void look(Look look) {
    app->d3d_app->use_shaders = look != LOOK_PLAIN;
    app->d3d_app->use_shadow = look == LOOK_SHADOWS;
  }
  // One pass of the main loop without its sleep.
  void frame() {
    app->scene->tick();
    app->scene->render();
  }
};

struct Measured {
  double fps = 0, draws = 0, kilobytes = 0;
};
Measured g_measured[13][3];

void BM_Frame(benchmark::State& state) {
  int robots = static_cast<int>(state.range(0));
  Look look = static_cast<Look>(state.range(1));
  FrameWorld world(robots);
  world.look(look);
  for (int i = 0; i < 10; ++i) world.frame();  // settle: caches, the ground's first builds
  RenderDevice& device = *world.app->d3d_app->device;
  long long frames = 0, draws = 0, bytes = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    device.counters = {};
    world.frame();
    draws += device.counters.draws;
    bytes += device.counters.bytes;
    ++frames;
  }
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  Measured& m = g_measured[robots][look];
  m.fps = wall > 0 ? static_cast<double>(frames) / wall : 0;
  m.draws = frames ? static_cast<double>(draws) / frames : 0;
  m.kilobytes = frames ? static_cast<double>(bytes) / frames / 1024.0 : 0;
  state.counters["robots"] = world.app->scene->robot_count;
  state.counters["fps"] = m.fps;
  state.counters["draws"] = m.draws;
  state.counters["kB_per_frame"] = m.kilobytes;
  state.SetLabel(kLookNames[look]);
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{1, 4, 12}, {LOOK_PLAIN, LOOK_SHADERS, LOOK_SHADOWS}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nFrames at %d x %d (frames per second, draw calls and kB sent per frame):\n",
              kWidth, kHeight);
  for (int robots : {1, 4, 12}) {
    std::printf("  %2d robots:", robots);
    for (int look = 0; look < 3; ++look) {
      const Measured& m = g_measured[robots][look];
      std::printf("  %s %.1f fps, %.0f draws, %.0f kB;", kLookNames[look], m.fps, m.draws,
                  m.kilobytes);
    }
    const Measured& plain = g_measured[robots][LOOK_PLAIN];
    const Measured& shadowed = g_measured[robots][LOOK_SHADOWS];
    std::printf("  shadowed / plain frame time %.2f\n",
                shadowed.fps > 0 ? plain.fps / shadowed.fps : 0.0);
  }
  std::printf("Bar: 12 robots with shaders and shadows at 40 frames per second or more: %.1f\n",
              g_measured[12][LOOK_SHADOWS].fps);
  return 0;
}
