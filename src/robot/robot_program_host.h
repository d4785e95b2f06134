#pragma once
// How a robot's program reaches the world: its robot (part properties, beep, path trail, the
// next program to load, the nearest other robot) and the shell (clock, rate, log, status line,
// joystick).

#include "program/program_host.h"

class Robot;

class RobotProgramHost : public ProgramHost {
 public:
  explicit RobotProgramHost(Robot* robot) : robot_(robot) {}

  uint32_t now_ms() override;
  float sim_rate() override;
  void log_message(const char* text) override;
  void set_status(const char* text) override;
  void play_error_beep() override;

  void beep() override;
  void clear_path_trail() override;
  float get_property(int output_variable, int property_variable) override;
  void load_program(const char* file_name) override;
  int nearest_robot(float* distance, float* bearing, float* elevation) override;

  float joystick_axis(int axis) override;
  float joystick_button(int button) override;
  bool joystick_enabled() override;

 private:
  Robot* robot_;
};
