#pragma once
// Game controllers as the program reads them: per device seven analogue sources in -1000..1000
// (X, Y, Z, X rotation, Y rotation, Z rotation, slider), 16 buttons, the first hat in hundredths
// of degrees (above 36000 when centred) and the product name.

#include <cstdint>

constexpr int kMaxJoysticks = 8;
constexpr int kJoystickSources = 7;
constexpr int kJoystickButtons = 16;
constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

struct JoystickState {
  int source[kJoystickSources] = {};  // X, Y, Z, X rotation, Y rotation, Z rotation, slider
  bool button[kJoystickButtons] = {};
  uint32_t pov = kPovCentred;
};

class JoystickDevices {
 public:
  virtual ~JoystickDevices() = default;
  // Opens the attached controllers, at most kMaxJoysticks; returns how many.
  virtual int open_all() = 0;
  virtual void close_all() = 0;
  // Reads device i; false when it cannot be read now (unplugged, not acquired).
  virtual bool read(int i, JoystickState& out) = 0;
  // Bit k-1 for each source k the device has, and 0x80 when it has a hat.
  virtual uint16_t source_mask(int i) const = 0;
  // Copies the product name with its buffer size; false when there is no device i.
  virtual bool name(int i, char* out, int size) const = 0;
  // Window focus stands in for acquisition: without it nothing is read.
  virtual void acquire(bool on) = 0;
};

// Controllers through SDL's joystick support.
JoystickDevices* create_sdl_joystick_devices();
