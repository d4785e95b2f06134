// Loads arbitrary bytes as a component file into a robot on a real physics world, measures its
// sensors, drives every input, previews it, and takes it down again.

#include "physics/physics_world.h"
#include "render/d3d_app.h"
#include "robot/component_preview.h"
#include "robot/robot.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A cube of side 1 made of six quads and one material; the same text is written for every part
// name World lists.
const char kCube[] =
    "xof 0303txt 0032\n"
    "Mesh Cube {\n 8;\n -0.5;-0.5;-0.5;,\n -0.5;0.5;-0.5;,\n 0.5;0.5;-0.5;,\n 0.5;-0.5;-0.5;,\n"
    " -0.5;-0.5;0.5;,\n -0.5;0.5;0.5;,\n 0.5;0.5;0.5;,\n 0.5;-0.5;0.5;;\n 6;\n 4;0,1,2,3;,\n"
    " 4;7,6,5,4;,\n 4;4,5,1,0;,\n 4;3,2,6,7;,\n 4;1,5,6,2;,\n 4;4,0,3,7;;\n"
    " MeshMaterialList {\n  1;\n  6;\n  0,0,0,0,0,0;;\n"
    "  Material Grey {\n   0.5;0.5;0.5;1.0;;\n   8.0;\n   1.0;1.0;1.0;;\n   0.0;0.0;0.0;;\n  }\n "
    "}\n}\n";

// The folder must stay declared before robots: members are built in that order, so the data root
// is set before the hubs and the physics world come up.
struct World {
  FuzzDataFolder folder{"component"};
  FuzzRobotWorld robots;

  World() {
    for (const char* model : {"box", "wheel", "prop", "rocket", "wing"})
      folder.write(std::string("parts/") + model + ".x", kCube);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for later ones, so each run overwrites both cfg files.
  static World* world = new World();
  world->folder.write("components/fuzz.cfg", fuzz_bytes(data, size));
  world->folder.write("robots/fuzz.cfg", "[comp] fuzz 0 0 0\n[comp] fuzz 1 0 2\n");
  Robot* robot = nullptr;
  if (create_robot(world->robots.objects, &robot) == RESULT_OK) {
    // The parity of the size picks the spelling: 11 bytes load "fuzz", 10 bytes load "fuzz.cfg".
    robot->load(size % 2 ? "fuzz" : "fuzz.cfg");
    robot->update_sensors();
    for (int i = 0; i < robot->input_count; ++i) {
      robot->set_input(i, 1.0f);
      robot->set_input_normalised(i, -0.5f);
      robot->get_input_normalised(i);
    }
    world->robots.physics->step(0.02f);
    destroy_object(robot);
  }
  // Runs even when create_robot failed, so the next input starts from a cleared physics world.
  world->robots.physics->clear();
  SceneObject preview;
  char text[512];
  describe_robot_file(&preview, "fuzz", text, sizeof text);
  return 0;
}
