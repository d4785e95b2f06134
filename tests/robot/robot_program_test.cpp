// Loading a robot's program from the programs folder and putting its axes back to 0.

#include "robot_world.h"

#include <fstream>
#include <string>

namespace {

// Each test gets a loaded "grabber" and an existing programs folder, writes program files there
// and steps the program itself or through the robot's update.
class RobotProgram : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    // An ofstream does not create folders, and write_program does not check that the file opened.
    std::filesystem::create_directories(data.path() / "programs");
    robot = load_robot("grabber");
    ASSERT_NE(robot, nullptr);
    ASSERT_NE(robot->program, nullptr);
  }
  void write_program(const char* name, const std::string& text) {
    // Binary mode keeps \r\n and the length as written, which the tests of the 32767 byte limit
    // need.
    std::ofstream(data.path() / "programs" / name, std::ios::binary) << text;
  }
  int variable(const char* name) { return robot->program->find_variable(name); }
  float value(const char* name) { return robot->program->get_variable(variable(name)); }
  int input_row(const char* name) const {
    for (int i = 0; i < robot->input_count; ++i)
      if (std::strcmp(robot->inputs.name[i], name) == 0) return i;
    return -1;
  }
  void run_to_end() {
    // step returns false once the program has ended. The limit of 100 steps keeps a program that
    // never ends from hanging the test.
    for (int i = 0; i < 100 && robot->program->step(false); ++i) {
    }
  }

  Robot* robot = nullptr;
};

TEST_F(RobotProgram, GoodFileIsBoundCompiledAndReset) {
  write_program("count.txt", "x = lift + 3\r\n");
  // The robot starts out running, with its flags down and a path of 7 points, so every value
  // checked below must have been changed by the load.
  robot->running = 1;
  robot->listing_changed = robot->axes_changed = robot->values_changed = 0;
  robot->path_count = 7;
  robot->load_program("count.txt");
  EXPECT_STREQ(robot->program_name, "count.txt");
  EXPECT_EQ(robot->running, 0);
  EXPECT_EQ(robot->listing_changed, 1);
  EXPECT_EQ(robot->axes_changed, 1);
  EXPECT_EQ(robot->values_changed, 1);
  EXPECT_EQ(robot->path_count, 0);
  EXPECT_STREQ(proxie->status_text, "program reset");
  // The robot's rows are the first variables, ahead of the program's own.
  EXPECT_EQ(robot->inputs.variable[0], 0);
  EXPECT_GE(robot->program->robot_variable_count, robot->input_count + robot->output_count);
  EXPECT_GT(robot->program->token_count, 0);
  EXPECT_EQ(robot->program->compile_errors, 0);
  // The program reads "lift" through the variable its input row is bound to: 2 + 3 gives 5.
  robot->program->set_variable(robot->inputs.variable[input_row("lift")], 2.0f);
  run_to_end();
  EXPECT_FLOAT_EQ(value("x"), 5.0f);
}

// The editor's upload: the same as a file, with the name left as it is.
TEST_F(RobotProgram, TextIsBoundCompiledAndResetAsAFileIs) {
  write_program("count.txt", "x = lift + 3\r\n");
  robot->load_program("count.txt");
  // The source is copied out first, because loading the text writes to the program's own source
  // again.
  const std::string file_source = robot->program->source;
  const int file_tokens = robot->program->token_count;
  robot->running = 1;
  robot->listing_changed = robot->axes_changed = robot->values_changed = 0;
  robot->load_program_text(file_source.data(), static_cast<int>(file_source.size()));
  EXPECT_STREQ(robot->program_name, "count.txt");
  EXPECT_EQ(robot->running, 0);
  EXPECT_EQ(robot->listing_changed + robot->axes_changed + robot->values_changed, 3);
  EXPECT_EQ(robot->program->token_count, file_tokens);
  EXPECT_EQ(robot->inputs.variable[0], 0);
  robot->program->set_variable(robot->inputs.variable[input_row("lift")], 2.0f);
  run_to_end();
  EXPECT_FLOAT_EQ(value("x"), 5.0f);

  // 7 bytes of statement, 3 of comment start and 40000 letters make 40010. The cut at 32767 falls
  // inside the comment, so y = 2 stays whole and still runs.
  std::string text = "y = 2\r\n// " + std::string(40000, 'c');
  robot->load_program_text(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(std::strlen(robot->program->source), 32767u);
  run_to_end();
  EXPECT_FLOAT_EQ(value("y"), 2.0f);
}

TEST_F(RobotProgram, MissingOrRefusedNamesLeaveAnEmptyBoundProgram) {
  // The file really exists, so an empty source for "../programs/secret.txt" shows that the name
  // was refused and not just that nothing was found.
  write_program("secret.txt", "x = 1\r\n");
  const char* const names[] = {"missing.txt", "../programs/secret.txt", "a/../secret.txt",
                               "/etc/passwd", ""};
  // One robot goes through all the names, so each load must leave the program empty and the rows
  // bound whatever the load before it did.
  for (const char* name : names) {
    robot->load_program(name);
    EXPECT_EQ(robot->program->source[0], 0) << name;
    EXPECT_EQ(robot->program->token_count, 0) << name;
    // The rows are still bound, and running ends at once.
    EXPECT_EQ(robot->inputs.variable[0], 0) << name;
    EXPECT_STREQ(robot->program->variable_name(robot->outputs.variable[0]), robot->outputs.name[0]);
    EXPECT_FALSE(robot->program->step(false)) << name;
  }
  EXPECT_NE(log_text().find("program name refused"), std::string::npos);
}

TEST_F(RobotProgram, LongFileIsCutAt32767Bytes) {
  std::string text = "x = 1\r\n";
  text += "// " + std::string(40000, 'c');
  write_program("long.txt", text);
  robot->load_program("long.txt");
  EXPECT_EQ(std::strlen(robot->program->source), 32767u);
  run_to_end();
  EXPECT_FLOAT_EQ(value("x"), 1.0f);
  EXPECT_NE(log_text().find("Robot: program cut to 32767 bytes: long.txt"), std::string::npos);

  // A file that just fits is not reported.
  write_program("full.txt", text.substr(0, 32767));
  robot->load_program("full.txt");
  EXPECT_EQ(std::strlen(robot->program->source), 32767u);
  // The log still holds the report on long.txt, so the search is for this file's own name.
  EXPECT_EQ(log_text().find("full.txt"), std::string::npos);
}

TEST_F(RobotProgram, ResetAxesPutsEveryRowAndVariableToZero) {
  // No such file is written, so the program is empty and the variables are those of the robot's
  // rows.
  robot->load_program("none.txt");
  int lift = input_row("lift");
  robot->set_by_variable(robot->inputs.variable[lift], 4.0f);
  robot->set_input(lift, 4.0f);
  // Rows and variables are all moved off 0 first, otherwise the zeros after the reset would prove
  // nothing.
  for (int row = 0; row < robot->output_count; ++row)
    robot->set_by_variable(robot->outputs.variable[row], 1.0f);
  robot->set_by_variable(robot->sounds.variable[0], 1.0f);
  robot->set_by_variable(robot->lights.variable[0], 1.0f);
  robot->damage = 2.0f;
  robot->values_changed = 0;

  robot->reset_axes();
  // An input of range 2..5 holds its joint at 2 while its variable reads 0.
  EXPECT_FLOAT_EQ(robot->inputs.value[lift], 2.0f);
  EXPECT_FLOAT_EQ(robot->program->get_variable(robot->inputs.variable[lift]), 0.0f);
  for (int row = 0; row < robot->output_count; ++row) {
    EXPECT_FLOAT_EQ(robot->outputs.value[row], 0.0f) << robot->outputs.name[row];
    EXPECT_FLOAT_EQ(robot->program->get_variable(robot->outputs.variable[row]), 0.0f);
  }
  EXPECT_FLOAT_EQ(robot->sounds.value[0], 0.0f);
  EXPECT_FLOAT_EQ(robot->program->get_variable(robot->sounds.variable[0]), 0.0f);
  EXPECT_FLOAT_EQ(robot->lights.value[0], 0.0f);
  EXPECT_FLOAT_EQ(robot->program->get_variable(robot->lights.variable[0]), 0.0f);
  // Damage is a value of the robot itself and not of a row, so resetting the axes leaves it at 2.
  EXPECT_FLOAT_EQ(robot->damage, 2.0f);
  EXPECT_EQ(robot->values_changed, 1);
  EXPECT_STREQ(proxie->status_text, "Axes Reset");
}

TEST_F(RobotProgram, LoadStatementSwitchesProgramsAtTheNextUpdate) {
  write_program("first.txt", "load \"second.txt\"\r\n");
  write_program("second.txt", "y = 7\r\n");
  robot->load_program("first.txt");
  robot->running = 1;
  // This one update runs the load statement and also swaps the program, so the name is already the
  // new one. load_program by itself stops the robot, but a switch made by a running program must
  // leave it running. The new program's first statement runs in the update after.
  robot->update();
  EXPECT_STREQ(proxie->log_lines[0], "Loading second.txt");
  EXPECT_EQ(robot->reload_program, 0);
  EXPECT_EQ(robot->running, 1);
  EXPECT_STREQ(robot->program_name, "second.txt");
  robot->update();
  EXPECT_FLOAT_EQ(value("y"), 7.0f);
}

}  // namespace
