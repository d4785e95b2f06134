// The per-step update on a headless world with a fixed frame time: a program drives the cart's
// wheels, a block runs its lines in one update, edit mode stops the program.

#include "robot_world.h"

#include <cmath>
#include <string>

namespace {

// Runs short programs on a headless cart and checks how much of a program one robot->update()
// carries out and how the cart moves as a result. run_program puts text directly into the robot's
// program and sets it running. Tests that count lines then call update() themselves, while the
// motion tests use simulate, which advances physics, the clock and the robot together at this
// fixed frame time.
constexpr float kFrameDt = 0.02f;

class RobotUpdate : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    proxie->frame_dt = kFrameDt;
    robot = load_robot("cart");
    ASSERT_NE(robot, nullptr);
  }
  // What loading a program does: clear, bind the robot's variables, compile, reset.
  void run_program(const std::string& text) {
    // Binding comes before compiling so that a name such as "left" in the text meets the variable
    // the input reads. Without running set at the end, update() would not execute a line.
    Program& p = *robot->program;
    p.clear();
    robot->bind_variables();
    p.set_source(text.data(), static_cast<int>(text.size()));
    p.compile();
    p.reset();
    robot->running = 1;
  }
  // One simulation step: physics, then the robot's update.
  void simulate(float seconds) {
    // Rounding matters because the float division may land just below a whole number, and
    // truncation would then lose a step; 3 seconds are 150 steps.
    int steps = static_cast<int>(std::lround(seconds / kFrameDt));
    for (int i = 0; i < steps; ++i) {
      physics->step(kFrameDt);
      proxie->now_ms += static_cast<int>(kFrameDt * 1000);
      robot->update();
    }
  }
  float variable(const char* name) {
    // The name must already be a variable of the program, as the index goes straight on to
    // get_variable.
    int v = robot->program->find_variable(name);
    return robot->program->get_variable(v);
  }
  float heading() const {
    // Row 2 is the forward axis, so the heading is 0 along +z and grows towards +x, in radians.
    Vector3 z = matrix_row(robot->world, 2);
    return std::atan2(z.x, z.z);
  }

  Robot* robot = nullptr;
};

TEST_F(RobotUpdate, BothWheelsForwardMoveTheCartAlongItsForwardAxis) {
  // The robot's frame follows its first part only in update(), so one is needed before the start
  // is measured.
  robot->update();
  Vector3 start = robot->world_position();
  Vector3 forward = vec3_normalize(matrix_row(robot->world, 2));
  run_program("left = 6\r\nright = 6\r\n");
  simulate(3.0f);
  EXPECT_FALSE(robot->running);  // the program ended; the motors keep turning
  EXPECT_FLOAT_EQ(robot->inputs.value[0], 6.0f);
  Vector3 moved = robot->world_position() - start;
  EXPECT_GT(vec3_dot(moved, forward), 2.0f);
  EXPECT_NEAR(heading(), 0.0f, 0.1f);
  // The robot's frame follows its first part.
  Vector3 box = robot->components[0]->parts[0]->world_position();
  EXPECT_NEAR(vec3_length(box - robot->world_position()), 0.0f, 1e-4f);
}

TEST_F(RobotUpdate, OppositeWheelsTurnTheCart) {
  robot->update();
  float start = heading();
  run_program("left = 6\r\nright = -6\r\n");
  simulate(1.0f);
  EXPECT_GT(std::fabs(heading() - start), 0.5f);
}

TEST_F(RobotUpdate, BlockRunsItsLinesInOneUpdate) {
  run_program(">>>\r\na = 1\r\nb = 2\r\nc = 3\r\n<<<\r\nd = 4\r\n");
  robot->update();
  EXPECT_EQ(variable("a"), 1.0f);
  EXPECT_EQ(variable("b"), 2.0f);
  EXPECT_EQ(variable("c"), 3.0f);
  // The line after "<<<" waits for the next update.
  EXPECT_EQ(variable("d"), 0.0f);
  EXPECT_TRUE(robot->values_changed);
}

TEST_F(RobotUpdate, OneLinePerUpdateOutsideBlocksAndSingleStepStops) {
  run_program("a = 1\r\nb = 2\r\nc = 3\r\n");
  robot->update();
  EXPECT_EQ(variable("a"), 1.0f);
  EXPECT_EQ(variable("b"), 0.0f);
  // A single step runs one more line, then clears both itself and running, which is why c is still
  // 0 after a further update.
  robot->single_step = 1;
  robot->update();
  EXPECT_EQ(variable("b"), 2.0f);
  EXPECT_FALSE(robot->running);
  EXPECT_FALSE(robot->single_step);
  robot->update();
  EXPECT_EQ(variable("c"), 0.0f);
}

TEST_F(RobotUpdate, DebugRunTakesOneLineEvenInsideABlock) {
  run_program(">>>\r\na = 1\r\nb = 2\r\n<<<\r\n");
  proxie->debug_run = 1;
  robot->update();  // the ">>>" line
  robot->update();
  EXPECT_EQ(variable("a"), 1.0f);
  EXPECT_EQ(variable("b"), 0.0f);
  // Unlike a single step, a debug run leaves the program running.
  EXPECT_TRUE(robot->running);
}

TEST_F(RobotUpdate, EditModeStopsTheProgramAndRecordsNoPath) {
  run_program("a = 1\r\n");
  proxie->editor_mode = 256;
  // At this time a path point is due, so its absence comes from edit mode; the same time yields a
  // point once edit mode ends.
  proxie->now_ms = 1000;
  robot->update();
  EXPECT_FALSE(robot->running);
  EXPECT_EQ(variable("a"), 0.0f);
  EXPECT_EQ(robot->path_count, 0);
  proxie->editor_mode = 0;
  robot->update();
  EXPECT_EQ(robot->path_count, 1);
}

TEST_F(RobotUpdate, DisabledRobotIsNotUpdated) {
  run_program("a = 1\r\n");
  robot->enabled = false;
  robot->update();
  EXPECT_EQ(variable("a"), 0.0f);
  // Disabling only skips the update, whereas edit mode also clears running.
  EXPECT_TRUE(robot->running);
}

}  // namespace
