// Runs arbitrary bytes as a tutorial script on the whole program without a window (the bundled
// models, robots and programs, the null render system): frame by frame for a bounded number of
// frames, the pane's button answered, going back now and then, a running program stopped.

#include "robot/robot.h"
#include "shell/app.h"
#include "shell/scene.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

struct Target {
  FuzzDataFolder folder{"script", {"parts", "graphics", "components", "robots", "programs"}};
  FuzzWholeProgram whole;
};

constexpr int kFrames = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target* target = new Target();
  Scene& scene = *target->whole.app.scene;
  target->folder.write("scripts/fuzz.txt", fuzz_bytes(data, size));
  scene.clear(true);
  scene.populate();
  std::snprintf(scene.script_name, sizeof scene.script_name, "fuzz.txt");
  scene.script_active = true;
  for (int frame = 0; frame < kFrames && scene.script_active; ++frame) {
    target->whole.platform.advance(20);
    scene.tick();
    if (scene.script_waiting) {
      scene.script_waiting = false;
      scene.script_step_back = frame % 7 == 0;
    }
    if (scene.selected_robot && frame % 50 == 49) scene.selected_robot->running = 0;
    if (scene.step_count < 0 || scene.step_count >= Scene::kScriptSteps) __builtin_trap();
  }
  return 0;
}
