#pragma once
// Everything a program reaches outside itself: the clock, the simulation rate, the message log,
// the status line, sounds, and the services of its robot and the shell. The interpreter knows no
// other layer; the robot and the shell fill a host in, tests drive their own. Every operation has
// a harmless default, so a plain ProgramHost is a program with no robot, a clock stopped at 0 and
// a log nobody reads.

#include <cstdint>

class ProgramHost {
 public:
  virtual ~ProgramHost() = default;

  // The system millisecond tick.
  virtual uint32_t now_ms() { return 0; }
  // Simulation steps per tick; a wait lasts its seconds divided by this rate.
  virtual float sim_rate() { return 1.0f; }

  // One line of the user-visible message log (may hold colour bytes).
  virtual void log_message(const char* text) {}
  // The status line.
  virtual void set_status(const char* text) {}
  // The interface beep that follows a failed structure check.
  virtual void play_error_beep() {}

  // Robot services.
  virtual void beep() {}
  virtual void clear_path_trail() {}
  // The "." operator: property of the robot output bound to output_variable, named by
  // property_variable; 0 when there is no such output or property.
  virtual float get_property(int output_variable, int property_variable) { return 0.0f; }
  // Replace the running program by the named one at the robot's next update.
  virtual void load_program(const char* file_name) {}
  // Writes distance, bearing and elevation of the nearest other robot; returns whether one was
  // found, or -1 when the program has no robot (nothing is written then).
  virtual int nearest_robot(float* distance, float* bearing, float* elevation) { return -1; }

  // Shell services.
  virtual float joystick_axis(int axis) { return 0.0f; }
  virtual float joystick_button(int button) { return 0.0f; }
  virtual bool joystick_enabled() { return false; }
};

// The host of a program that nobody has given one.
ProgramHost* null_program_host();
