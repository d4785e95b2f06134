// The "." operator read from a program: properties of a moving robot's output parts, unknown
// names, and the magnet commands.

#include "robot_world.h"

#include <cmath>
#include <fstream>
#include <string>

namespace {

class PartProperties : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    robot = load_robot("grabber");
    ASSERT_NE(robot, nullptr);
    tip = output_row("tip");
    ASSERT_GE(tip, 0);
    arm = robot->outputs.part[tip];
    ASSERT_NE(arm, nullptr);
  }
  int output_row(const char* name) const {
    for (int i = 0; i < robot->output_count; ++i)
      if (std::strcmp(robot->outputs.name[i], name) == 0) return i;
    return -1;
  }
  // Runs text as the robot's program to its end.
  void run(const std::string& text) {
    std::filesystem::create_directories(data.path() / "programs");
    std::ofstream(data.path() / "programs" / "p.txt", std::ios::binary) << text;
    robot->load_program("p.txt");
    for (int i = 0; i < 100 && robot->program->step(false); ++i) {
    }
  }
  float value(const char* name) {
    return robot->program->get_variable(robot->program->find_variable(name));
  }

  Robot* robot = nullptr;
  int tip = -1;
  SceneObject* arm = nullptr;
};

TEST_F(PartProperties, TableReadFromAMovingPart) {
  constexpr float kPitch = 0.3f;
  constexpr float kRoll = 0.2f;
  arm->set_rotation_ypr(3.14159265f / 2, kPitch, kRoll);
  arm->set_position(3.0f, 0.5f, 1.5f);
  proxie->origin_offset[0] = 100.0f;
  proxie->origin_offset[1] = 10.0f;
  dReal v[3], w[3];
  scene_to_physics(1.0f, 0.0f, 3.0f, v);
  scene_to_physics(0.0f, 2.0f, 0.0f, w);
  dBodySetLinearVel(physics->bodies[robot->outputs.body[tip]], v[0], v[1], v[2]);
  dBodySetAngularVel(physics->bodies[robot->outputs.body[tip]], w[0], w[1], w[2]);
  robot->update_sensors();

  run("a = tip.x\r\nb = tip.y\r\nc = tip.vx\r\nd = tip.vz\r\ne = tip.ry\r\n"
      "f = tip.rvx\r\ng = tip.rvz\r\nh = tip.rry\r\n"
      "i = tip.m11\r\nj = tip.m23\r\nk = tip.m32\r\n"
      "l = tip.alfa\r\nm = tip.beta\r\nn = tip.nothing\r\no = lamp.x\r\np = tip.gama\r\n");
  const Vector3 ax = vec3_normalize(matrix_row(arm->world, 0));
  const Vector3 az = vec3_normalize(matrix_row(arm->world, 2));
  struct Case {
    const char* variable;
    float expected;
  } const cases[] = {
      {"a", 103.0f},  // world x plus the origin offset
      {"b", 10.5f},
      {"c", 1.0f},  // velocity in scene axes
      {"d", 3.0f},
      {"e", 2.0f},                              // spin in scene axes
      {"f", vec3_dot(ax, {1.0f, 0.0f, 3.0f})},  // velocity in the part's axes
      {"g", vec3_dot(az, {1.0f, 0.0f, 3.0f})},
      {"i", arm->local.m[0][0]},
      {"j", arm->local.m[1][2]},
      {"k", arm->local.m[2][1]},
      {"l", -kPitch},          // elevation: a nose-down pitch is below 0
      {"m", 3.14159265f / 2},  // yaw
      {"p", kRoll},            // roll
      {"n", 0.0f},             // no such property
      {"o", 0.0f},             // a light, not an output
  };
  for (const Case& c : cases) EXPECT_NEAR(value(c.variable), c.expected, 1e-4) << c.variable;
  // The part's axes are turned, so the two velocity frames differ.
  EXPECT_GT(std::fabs(value("f") - value("c")), 0.5f);
  EXPECT_NEAR(value("h"), vec3_dot(vec3_normalize(matrix_row(arm->world, 1)), {0.0f, 2.0f, 0.0f}),
              1e-4);
  EXPECT_NE(value("j"), value("k"));
}

TEST_F(PartProperties, AttachAndDetachWorkTheMagnet) {
  Mesh* crate = add_loose_box(0.0f, 0.5f, 2.6f, 0.5f);
  int grab = output_row("grab");
  run("z = grab.attach\r\n");
  EXPECT_FLOAT_EQ(value("z"), 0.0f);
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 1.0f);
  EXPECT_EQ(robot->outputs.magnet_object[grab], crate);
  run("z = grab.detach\r\n");
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 0.0f);
  EXPECT_EQ(robot->outputs.magnet_object[grab], nullptr);
  // A program without a robot reads 0 and works no magnet.
  Program lone;
  lone.allocate_buffers();
  std::string text = "z = grab.attach + 5\r\n";
  lone.set_source(text.data(), static_cast<int>(text.size()));
  lone.compile();
  lone.reset();
  for (int i = 0; i < 10 && lone.step(false); ++i) {
  }
  EXPECT_FLOAT_EQ(lone.get_variable(lone.find_variable("z")), 5.0f);
  EXPECT_FLOAT_EQ(robot->outputs.value[grab], 0.0f);
}

}  // namespace
