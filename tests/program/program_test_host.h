#pragma once
// A host for program tests: a clock that moves only when told, a simulation rate, and a record
// of log lines, status texts, beeps and robot services.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "program/program.h"

class TestHost : public ProgramHost {
 public:
  uint32_t now_ms() override { return clock; }
  float sim_rate() override { return rate; }
  void log_message(const char* text) override {
    if (record_log) log.emplace_back(text);
  }
  void set_status(const char* text) override { status = text; }
  void play_error_beep() override { ++error_beeps; }
  void beep() override { ++robot_beeps; }
  void clear_path_trail() override { ++path_clears; }
  void load_program(const char* file_name) override { loaded = file_name; }
  float get_property(int output_variable, int property_variable) override { return property_value; }

  uint32_t clock = 0;
  float rate = 1.0f;
  bool record_log = true;
  std::vector<std::string> log;
  std::string status;
  std::string loaded;
  int error_beeps = 0;
  int robot_beeps = 0;
  int path_clears = 0;
  float property_value = 0.0f;
};

// A program on the heap with its buffers, bound to a test host.
inline std::unique_ptr<Program> make_program(TestHost* host) {
  auto program = std::make_unique<Program>();
  program->allocate_buffers();
  program->host = host;
  return program;
}

// clear, source, compile, reset: what loading a program does.
inline void load_text(Program& program, const std::string& text) {
  program.clear();
  program.set_source(text.data(), static_cast<int>(text.size()));
  program.compile();
  program.reset();
}

// Runs until the program ends or max_steps; returns the number of steps that returned true.
inline int run_to_end(Program& program, int max_steps = 100000) {
  int steps = 0;
  while (steps < max_steps && program.step(false)) ++steps;
  return steps;
}

inline float value_of(Program& program, const char* name) {
  for (int v = 0; v < program.variable_count; ++v) {
    if (std::strcmp(program.variable_names[v], name) == 0) return program.variable_values[v];
  }
  return -12345.0f;  // no such variable
}
