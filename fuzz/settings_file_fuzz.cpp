// Reads arbitrary bytes as qvn.ini on the whole program without a window, checks that the
// values the program runs on stay in their ranges, writes the settings back and reads them again.

#include "shell/app.h"
#include "shell/scene.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Target {
  FuzzDataFolder folder{"settings"};
  FuzzWholeProgram whole;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target* target = new Target();
  Scene& scene = *target->whole.app.scene;
  target->folder.write("qvn.ini", fuzz_bytes(data, size));
  const D3DApp& d3d = *target->whole.app.d3d_app;
  for (int round = 0; round < 2; ++round) {
    scene.load_settings();
    if (d3d.sleep_time < 0 || d3d.sleep_time > 1000 || d3d.window_mode < 0 || d3d.window_mode > 2 ||
        d3d.window_width < 64 || d3d.window_height < 64 || !(scene.camera.fov >= 0.1f))
      __builtin_trap();
    if (!scene.save_settings()) __builtin_trap();
  }
  return 0;
}
