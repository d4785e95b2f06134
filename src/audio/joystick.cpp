/*
 * Turns raw controller readings into axis values and timed actions that programs can query. Each
 * frame poll reads the devices, smooths their sources into source_value, fires button actions and
 * lets the hat turn the view; it then calls update_axes, which maps the smoothed values onto
 * axis_value. Axis and button codes share one form, device * 256 + number, with numbers from 1 so
 * that 0 can mean unmapped. The devices pointer has to be set before init, and the services read
 * whatever the last poll left in g_joystick.
 */
#include "audio/joystick.h"

#include "platform/no_index.h"
#include "render/d3d_app.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

Joystick* g_joystick = nullptr;

static const char* const kActionNames[6] = {"RUN/STOP      ", "STOP/RESET    ", "CHANGE LAYOUT ",
                                            "CLEAR SCREEN  ", "SHOW SCHEMATIC", "SHOW PROGRAM  "};

Joystick::Joystick() { reset_tables(); }

// The slider is source 7 but is stored at index 3, which moves the three rotations up to 4..6. Any
// other number gives kNoIndex, so callers check the range first.
int Joystick::storage_of_source(int source) {
  static const int storage[8] = {-1, 0, 1, 2, 4, 5, 6, 3};
  return source >= 1 && source <= 7 ? storage[source] : kNoIndex;
}

void Joystick::reset_tables() {
  std::fill(std::begin(device_axes), std::end(device_axes), 0);
  std::fill(std::begin(enabled_axes), std::end(enabled_axes), 0);
  std::fill(std::begin(axis_map), std::end(axis_map), 0);
  for (int i = 0; i < kJoystickActions; ++i) {
    // Action i starts on button i of device 0, whose code is i + 1.
    action_binding[i] = static_cast<uint16_t>(i + 1);
    action_repeat[i] = i < 6 ? 300 : 100;
    if (i < 6) std::snprintf(action_names[i], sizeof action_names[i], "%s", kActionNames[i]);
    else std::snprintf(action_names[i], sizeof action_names[i], "Button_%d", i - 6);
  }
  for (int i = 0; i < kJoystickAxes; ++i)
    std::snprintf(axis_names[i], sizeof axis_names[i], "Axis_%d", i);
  for (int s = 0; s < kJoystickSources; ++s)
    for (int d = 0; d < kMaxJoysticks; ++d) {
      source_value[s][d] = 0.0f;
      source_gain[s][d] = 1.0f;
    }
}

// With no device, it switches use_joystick off and fails before touching the enabled sources or
// the map, so those survive until a later init.
Result Joystick::init(bool keep_map) {
  device_count = 0;
  std::fill(std::begin(device_axes), std::end(device_axes), 0);
  device_count = devices ? std::min(devices->open_all(), kMaxJoysticks) : 0;
  if (device_count == 0) {
    if (g_d3d_app) g_d3d_app->use_joystick = 0;
    return E_FAIL_RESULT;
  }
  for (int i = 0; i < device_count; ++i) {
    enum_device = i;
    device_axes[i] = devices->source_mask(i);
  }
  if (!keep_map) {
    for (int i = 0; i < kMaxJoysticks; ++i) enabled_axes[i] = device_axes[i];
    map_default_axes();
  }
  acquire(true);
  return RESULT_OK;
}

void Joystick::map_default_axes() {
  uint16_t m = device_axes[0];
  if (m & 0x01) axis_map[0] = 1;
  if (m & 0x02) axis_map[1] = 2;
  if (m & 0x04) axis_map[2] = 3;
  else if (m & 0x40) axis_map[2] = 7;
  if (m & 0x20) axis_map[3] = 6;
  else if (m & 0x08) axis_map[3] = 4;
}

// The wanted state is remembered even without devices, because read_device applies it again after
// a failed read.
void Joystick::acquire(bool on) {
  if (devices) devices->acquire(on);
  acquired = on;
}

// Lets go of the devices before closing them. The enabled sources and the axis map stay, so
// init(true) can go on with them.
void Joystick::release() {
  acquire(false);
  if (devices) devices->close_all();
  device_count = 0;
  std::fill(std::begin(device_axes), std::end(device_axes), 0);
}

// An index out of range counts as success and leaves state untouched. After a failed read the
// device set is acquired again, and poll skips this device for the frame, keeping its last
// smoothed values.
Result Joystick::read_device(int i, JoystickState& state) {
  if (!devices || i < 0 || i >= device_count) return RESULT_OK;
  if (!devices->read(i, state)) {
    devices->acquire(acquired);
    return E_FAIL_RESULT;
  }
  return RESULT_OK;
}

void Joystick::poll(float& pitch, float& yaw) {
  if (acquired) {
    for (int i = 0; i < device_count; ++i) {
      JoystickState& state = device_states[i];
      if (read_device(i, state) != RESULT_OK) continue;
      for (int source = 1; source <= kJoystickSources; ++source) {
        if (!(enabled_axes[i] & (1u << (source - 1)))) continue;
        int raw = state.source[source - 1];
        // Up on the stick, the throttle and the slider read negative: turn them round.
        if (source == 2 || source == 3 || source == 7) raw = -raw;
        int s = storage_of_source(source);
        float& v = source_value[s][i];
        // A low-pass filter: a quarter of the way to raw / 1000 each poll. With gain 1 and raw
        // held at 1000, v goes 0, 0.25, 0.4375 and on towards 1.
        v = 0.75f * v + 0.00025f * static_cast<float>(raw) * source_gain[s][i];
      }
      bool any = false;
      for (int s = 0; s < kJoystickSources; ++s) {
        source_value[s][i] = std::clamp(source_value[s][i], -1.0f, 1.0f);
        any = any || source_value[s][i] != 0.0f;
      }
      // Once any source has left zero, moving stays set here. Until then buttons, hat and axes are
      // all ignored.
      moving = moving || any;
      if (!moving) continue;
      int now = g_scene_proxie ? g_scene_proxie->now_ms : 0;
      for (int b = 0; b < kJoystickButtons; ++b) {
        // Button 0 of device 1 has code 257. The time of the last action is shared by all buttons,
        // so one accepted press also holds back the others.
        if (state.button[b] && button_action(i * 256 + b + 1, now - last_action_time))
          last_action_time = now;
      }
      if ((enabled_axes[i] & 0x80) && state.pov <= 36000) {
        // The hat angle is in hundredths of a degree, and 5729.578 is 18000 / pi: 9000 becomes
        // about 1.571 radians, which turns only yaw. Readings above 36000 give no direction and
        // are skipped.
        float a = static_cast<float>(state.pov) / 5729.578f;
        float dt = g_scene_proxie ? g_scene_proxie->frame_dt : 0.0f;
        yaw -= dt * std::sin(a);
        pitch += dt * std::cos(a);
      }
    }
  }
  update_axes();
}

// An entry skipped for a bad or zero code keeps its old axis_value, but its cleared axis_active
// makes joystick_axis return 0.
void Joystick::update_axes() {
  std::fill(std::begin(axis_active), std::end(axis_active), false);
  if (!moving) return;
  float dt = g_scene_proxie ? g_scene_proxie->frame_dt : 0.0f;
  for (int i = 0; i < axis_count && i < kJoystickAxes; ++i) {
    int code = axis_map[i];
    // Code 258 is device 1, source 2.
    int device = code / 256, source = code % 256;
    if (code == 0 || device >= kMaxJoysticks || source < 1 || source > 7) continue;
    if (!(enabled_axes[device] & (1u << (source - 1)))) {
      axis_value[i] = 0.0f;
      continue;
    }
    axis_active[i] = true;
    float v = source_value[storage_of_source(source)][device];
    if (dead_zone > 0.01f) {
      // Rescales what lies beyond the dead zone so that the value grows from 0 without a jump and
      // still reaches 1: with a dead zone of 0.2, 0.6 becomes 0.5 and -0.6 becomes -0.5.
      float k = (std::fabs(v) - dead_zone) / (1.0f - dead_zone);
      v = k <= 0.0f ? 0.0f : std::copysign(k, v);
    }
    // In relative mode the stick sets a speed and the axis keeps its position when let go; the
    // slider, source 7, stays absolute.
    if (relative && source <= 6) axis_value[i] = std::clamp(axis_value[i] + v * dt, -1.0f, 1.0f);
    else axis_value[i] = v;
  }
}

bool Joystick::button_action(int code, int elapsed) {
  if ((g_scene_proxie && g_scene_proxie->editor_mode) || (g_d3d_app && g_d3d_app->start_screen))
    return false;
  for (int i = 0; i < kJoystickActions; ++i) {
    // The wait must be strictly longer than the repeat time: with 300, an elapsed time of 300 is
    // refused and 301 passes. A refused action does not end the search, so another one bound to
    // the same code may still fire.
    if (action_binding[i] != code || action_repeat[i] >= elapsed) continue;
    action_until[i] = (g_scene_proxie ? g_scene_proxie->now_ms : 0) + action_repeat[i];
    if (action_hook) action_hook(i);
    return true;
  }
  return false;
}

bool Joystick::device_name(char* out, int size, int i) const {
  if (!out || size <= 0) return false;
  out[0] = '\0';
  if (!devices || i < 0 || i >= device_count) return false;
  return devices->name(i, out, size);
}

float JoystickServices::joystick_axis(int n) const {
  if (!g_joystick || n < 0 || n >= kJoystickAxes || !g_joystick->axis_active[n]) return 0.0f;
  return g_joystick->axis_value[n];
}

float JoystickServices::joystick_button(int n) const {
  if (!g_joystick || n < 0 || n >= 10) return 0.0f;
  // Button 0 is action 6; it reads as held until the deadline button_action set.
  return g_scene_proxie->now_ms < g_joystick->action_until[6 + n] ? 1.0f : 0.0f;
}
