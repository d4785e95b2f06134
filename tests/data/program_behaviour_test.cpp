// The bundled programs do what their comments say, run by the real interpreter against a host
// that plays the robot: sensor values, part properties and the nearest robot are set by the
// test, the clock advances 20 ms a step.

#include "program/program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class RobotStandIn : public ProgramHost {
 public:
  uint32_t now_ms() override { return clock; }
  void log_message(const char* text) override { messages.emplace_back(text); }
  float get_property(int output, int property) override {
    auto it = properties.find(std::string(program->variable_name(output)) + "." +
                              program->variable_name(property));
    return it == properties.end() ? 0.0f : it->second;
  }
  int nearest_robot(float* distance, float* bearing, float* elevation) override {
    if (!target_found) return 0;
    *distance = target[0];
    *bearing = target[1];
    *elevation = target[2];
    return 1;
  }

  Program* program = nullptr;
  uint32_t clock = 1000;
  std::vector<std::string> messages;
  std::map<std::string, float> properties;  // "robot.y" and the like
  bool target_found = false;
  float target[3] = {};
};

class ProgramRun : public ::testing::Test {
 protected:
  void load(const char* name) {
    std::ifstream in(std::string(QV_DATA) + "/programs/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    ASSERT_FALSE(source.empty()) << name;
    program = std::make_unique<Program>();
    program->allocate_buffers();
    host.program = program.get();
    program->host = &host;
    program->clear();
    program->set_source(source.c_str(), static_cast<int>(source.size()));
    program->compile();
    ASSERT_EQ(program->output_length, 0) << program->output;
    program->reset();
    ended = false;
  }
  void TearDown() override {
    if (program) program->release_buffers();
  }
  float get(const char* name) { return program->get_variable(program->find_variable(name)); }
  void set(const char* name, float v) { program->set_variable(program->find_variable(name), v); }
  // Runs simulation steps of 20 ms until done() holds; false when it never does.
  bool run_until(const std::function<bool()>& done, int steps) {
    for (int i = 0; i < steps; ++i) {
      if (done()) return true;
      host.clock += 20;
      if (!program->run_update()) {
        ended = true;
        return done();
      }
    }
    return done();
  }
  void run(int steps) {
    run_until([] { return false; }, steps);
  }
  bool logged(const std::string& text) const {
    for (const std::string& m : host.messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  RobotStandIn host;
  std::unique_ptr<Program> program;
  bool ended = false;
};

TEST_F(ProgramRun, CartDrivesBacksOffTurnsAndDrivesOn) {
  load("cart.txt");
  set("eye", 10);
  set("heading", 0.3f);
  ASSERT_TRUE(run_until([&] { return get("left") == 8 && get("right") == 8; }, 50));
  set("eye", 1);  // something ahead: back off first
  ASSERT_TRUE(run_until([&] { return get("left") == -8 && get("right") == -8; }, 50));
  EXPECT_EQ(get("chime"), -1);
  EXPECT_EQ(get("lamp"), -1);
  // Heading right of the middle: it turns left on the spot until the way is clear.
  ASSERT_TRUE(run_until([&] { return get("left") == -8 && get("right") == 8; }, 100));
  run(30);
  EXPECT_EQ(get("left"), -8);
  set("eye", 10);
  ASSERT_TRUE(run_until([&] { return get("left") == 8 && get("right") == 8; }, 50));
  EXPECT_EQ(get("lamp"), 1);
  EXPECT_TRUE(logged("turns = 1.00"));
  EXPECT_FALSE(ended);
}

TEST_F(ProgramRun, CarHoldsItsCourseBlinksWhileTouchingAndStopsAtTheEnd) {
  load("car.txt");
  set("heading", 0.5f);  // pointing right of the course: steer left
  ASSERT_TRUE(run_until([&] { return get("steer") < -0.3f; }, 50));
  EXPECT_EQ(get("drive"), 12);
  set("heading", -0.5f);
  ASSERT_TRUE(run_until([&] { return get("steer") > 0.3f; }, 20));
  set("hits", 1);
  ASSERT_TRUE(run_until([&] { return get("brake") == -1; }, 20));
  EXPECT_EQ(get("drive"), 12);  // it drives on
  set("hits", 0);
  ASSERT_TRUE(run_until([&] { return get("brake") == 0; }, 20));
  host.properties["robot.z"] = 90;
  ASSERT_TRUE(run_until([&] { return ended; }, 50));
  EXPECT_EQ(get("drive"), 0);
  EXPECT_EQ(get("brake"), 1);
  EXPECT_TRUE(logged("Car: course finished"));
}

TEST_F(ProgramRun, ArmReachesOutTriesTheMagnetTurnsAndComesHome) {
  load("arm.txt");
  ASSERT_TRUE(run_until([&] { return get("reach") > 0.29f; }, 300));
  EXPECT_NEAR(get("shoulder"), -0.15f, 1e-5);  // just above the crate, not pressing on it
  ASSERT_TRUE(run_until([&] { return ended; }, 2000));
  EXPECT_TRUE(logged("Arm: nothing in reach"));  // the stand-in's magnet holds nothing
  EXPECT_EQ(get("yaw"), 0);                      // back home
  EXPECT_EQ(get("reach"), 0);
  EXPECT_EQ(get("lamp"), 0);
}

TEST_F(ProgramRun, CopterClimbsHoversLevelAndLands) {
  load("copter.txt");
  // 5 below its height: more than hover, the right propeller turning the other way, both set
  // in the same step.
  ASSERT_TRUE(run_until([&] { return get("rotor_l") == 29; }, 50));
  EXPECT_EQ(get("rotor_r"), -29);
  // Far below or far above its height the lift stays between 0 and 36.
  host.properties["robot.y"] = -10;
  ASSERT_TRUE(run_until([&] { return get("rotor_l") == 36; }, 20));
  EXPECT_EQ(get("rotor_r"), -36);
  host.properties["robot.y"] = 20;
  ASSERT_TRUE(run_until([&] { return get("rotor_l") == 0; }, 20));
  EXPECT_EQ(get("lift"), 0);
  host.properties["robot.y"] = 5;
  ASSERT_TRUE(run_until([&] { return get("rotor_l") == 14; }, 20));
  host.properties["robot.vy"] = 3;  // climbing fast: less lift
  ASSERT_TRUE(run_until([&] { return get("rotor_l") == 8; }, 20));
  host.properties["robot.vy"] = 0;
  host.properties["robot.gama"] = -0.1f;  // right side down: more lift on the right
  ASSERT_TRUE(run_until([&] { return get("rotor_l") > 13 && get("rotor_l") < 14; }, 20));
  EXPECT_LT(get("rotor_r"), -14);
  host.properties["robot.gama"] = 0;
  run(30 * 50);  // still hovering after half a minute
  EXPECT_EQ(get("rotor_l"), 14);
  EXPECT_FALSE(ended);
  host.properties["robot.vy"] = -1;  // sinking after the hover, then down
  run(20 * 50);
  EXPECT_FALSE(ended);
  host.properties["robot.y"] = 0.2f;
  ASSERT_TRUE(run_until([&] { return ended; }, 100));
  EXPECT_EQ(get("rotor_l"), 0);
  EXPECT_TRUE(logged("Copter: landed"));
}

TEST_F(ProgramRun, TurretAimsAtTheNearestRobotAndFiresWhenInLine) {
  load("turret.txt");
  run(10);
  EXPECT_EQ(get("gun"), 0);  // nobody there: it scans
  host.target_found = true;
  host.target[0] = 8;
  host.target[1] = 0.5f;
  host.target[2] = 0.1f;
  run(20);
  EXPECT_NEAR(get("turn"), -0.5f, 1e-5);
  // The gun sits above the base the elevation is measured from: it aims that much lower.
  EXPECT_NEAR(get("tilt"), 0.1f - std::atan(0.84f / 8.0f), 1e-5);
  EXPECT_EQ(get("gun"), 0);  // the column has not turned yet
  set("aim", 0.5f);
  run(20);
  EXPECT_EQ(get("gun"), 1);
  EXPECT_EQ(get("warn"), -1);
  host.target_found = false;
  run(20);
  EXPECT_EQ(get("gun"), 0);
}

TEST_F(ProgramRun, RocketCartCountsDownDrivesAndBurns) {
  load("rocket_cart.txt");
  ASSERT_TRUE(run_until([&] { return get("thrust") == 20; }, 400));
  EXPECT_EQ(get("left"), 15);
  EXPECT_EQ(get("right"), 15);
  ASSERT_TRUE(run_until([&] { return get("flame") == 1; }, 3));
  for (const char* n : {"n = 3.00", "n = 2.00", "n = 1.00"}) EXPECT_TRUE(logged(n)) << n;
  EXPECT_FALSE(logged("n = 0.00"));
  ASSERT_TRUE(run_until([&] { return ended; }, 400));
  EXPECT_EQ(get("thrust"), 0);
  EXPECT_EQ(get("left"), 0);
}

}  // namespace
