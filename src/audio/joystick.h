#pragma once
// Up to eight game controllers: their analogue sources smoothed and mapped onto 16 program axes,
// their buttons turned into 16 actions, and the first hat turning the view.

#include "platform/joystick_devices.h"
#include "platform/result_codes.h"
#include "audio/sound_manager.h"
#include "scene/scene_proxie.h"

#include <cstdint>

constexpr int kJoystickAxes = 16;
constexpr int kJoystickActions = 16;

// Runs the effect of an action (0..5 are shell commands; 6..15 only mark the button held).
using JoystickActionHook = void (*)(int action);

class Joystick {
 public:
  Joystick();

  void reset_tables();
  // Opens the devices; keep_map keeps the enabled sources and the axis map as they are.
  Result init(bool keep_map);
  // The first device's X and Y to axes 0 and 1, Z (or else the slider) to axis 2, Z rotation
  // (or else X rotation) to axis 3; other entries are left as they are.
  void map_default_axes();
  void acquire(bool on);
  void release();
  Result read_device(int i, JoystickState& state);
  // The per-frame work; the hat may turn the two view angles.
  void poll(float& pitch, float& yaw);
  void update_axes();
  bool button_action(int code, int elapsed);
  bool device_name(char* out, int size, int i) const;

  // Storage index in source_value/source_gain of source number 1..7 (X, Y, Z, X rotation,
  // Y rotation, Z rotation, slider); they are stored X, Y, Z, slider, X rot, Y rot, Z rot.
  static int storage_of_source(int source);

  JoystickDevices* devices = nullptr;  // not owned; null means no joystick support
  JoystickActionHook action_hook = nullptr;

  int enum_device = 0;
  int device_count = 0;
  int axis_count = kJoystickAxes;
  int action_count = kJoystickActions;
  uint16_t device_axes[kMaxJoysticks] = {};
  uint16_t enabled_axes[kMaxJoysticks] = {};
  uint16_t axis_map[kJoystickAxes] = {};
  uint16_t action_binding[kJoystickActions] = {};
  JoystickState device_states[kMaxJoysticks];
  char action_names[kJoystickActions][40] = {};
  char axis_names[kJoystickAxes][40] = {};
  int action_repeat[kJoystickActions] = {};
  float source_value[kJoystickSources][kMaxJoysticks] = {};
  float source_gain[kJoystickSources][kMaxJoysticks] = {};
  bool moving = false;
  bool acquired = false;
  bool relative = false;
  float dead_zone = 0.0f;
  bool axis_active[kJoystickAxes] = {};
  float axis_value[kJoystickAxes] = {};
  int action_until[kJoystickActions] = {};
  int last_action_time = 0;
};

extern Joystick* g_joystick;

// The hub's joystick services for programs, read from g_joystick, over its sound services; the
// shell's services build on them.
class JoystickServices : public SoundServices {
 public:
  // The program's axis(n): the joystick axis value while it is active, else 0.
  float joystick_axis(int n) const override;
  // The program's button(n): 1 while joystick action 6 + n is held, else 0.
  float joystick_button(int n) const override;
};
