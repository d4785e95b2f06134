// Loads arbitrary bytes as a robot file naming the bundled components into a real physics
// world, measures its sensors, drives every input, steps the world and takes the robot down.

#include "physics/physics_world.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"

#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

struct World {
  FuzzDataFolder folder{"robot", {"parts", "components"}};
  FuzzRobotWorld robots;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  world->folder.write("robots/fuzz.cfg", fuzz_bytes(data, size));
  Robot* robot = nullptr;
  if (create_robot(world->robots.objects, &robot) == RESULT_OK) {
    robot->load("fuzz.cfg");
    robot->update_sensors();
    for (int i = 0; i < robot->input_count; ++i) robot->set_input_normalised(i, 0.5f);
    for (int i = 0; i < 3; ++i) world->robots.physics->step(0.02f);
    robot->update_sensors();
    // Whatever the file said, the robot stays somewhere a number can name.
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(robot->world.m[3][i])) __builtin_trap();
    destroy_object(robot);
  }
  world->robots.physics->clear();
  return 0;
}
