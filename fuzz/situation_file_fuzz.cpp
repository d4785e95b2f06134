// Loads arbitrary bytes as a situation on the whole program without a window (the bundled
// models, robots and programs, the null render system), runs ten steps, saves the world and
// loads what was saved again.

#include "robot/robot.h"
#include "shell/app.h"
#include "shell/scene.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Target {
  FuzzDataFolder folder{"situation", {"parts", "graphics", "components", "robots", "programs"}};
  FuzzWholeProgram whole;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target* target = new Target();
  Scene& scene = *target->whole.app.scene;
  SceneProxie& shared = *target->whole.app.scene_proxie;
  target->folder.write("situations/fuzz.txt", fuzz_bytes(data, size));
  scene.load_situation("situations\\fuzz.txt");
  for (int i = 0; i < scene.robot_count; ++i) scene.robots[i]->running = 1;
  shared.frame_dt = shared.step_dt = 0.02f;
  for (int step = 0; step < 10; ++step) {
    target->whole.platform.advance(20);
    shared.now_ms = target->whole.platform.now_ms();
    scene.step();
  }
  int robots = scene.robot_count;
  if (!scene.save_situation("situations\\again.txt", "")) __builtin_trap();
  scene.load_situation("situations\\again.txt");
  // What was saved loads again: every robot line names a robot file that loaded before.
  if (scene.robot_count != robots) __builtin_trap();
  return 0;
}
