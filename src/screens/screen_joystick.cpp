// Joystick properties (the "Axes" tab): the attached controllers and, for the chosen one, which
// of its sources are read, their gain and direction and the program axis each one feeds; the
// joystick switch, relative control and the dead zone; a live bar for every active axis.
// Without a controller the device's parts do nothing; the switches still work.

#include "screens/screens.h"

#include "audio/joystick.h"
#include "render/d3d_app.h"
#include "render/d3d_font.h"
#include "render/gui_painter.h"
#include "screens/screen_helpers.h"
#include "screens/settings_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSources = kJoystickSources;  // X, Y, Z, X rotation, Y rotation, Z rotation, slider
constexpr int kPovBit = 0x80;
constexpr float kGainSteps = 150.0f;  // slider steps for a gain of 1
constexpr uint32_t kBarColour = 0xC0FF0000u;
constexpr float kTabX[8] = {-0.75f, -0.45f, -0.4f, -0.1f, -0.05f, 0.25f, 0.3f, 0.6f};
constexpr const char* kSourceNames[kSources] = {"X Axis",     "Y Axis",     "Z Axis",  "X Rotation",
                                                "Y Rotation", "Z Rotation", "Slider 1"};

// Slots: per source (0-based s) a box, a "Reverse" box, a gain slider and an axis combo.
enum JoystickSlot {
  SLOT_SOURCE = 0,
  SLOT_REVERSE = SLOT_SOURCE + kSources,
  SLOT_GAIN = SLOT_REVERSE + kSources,
  SLOT_COMBO = SLOT_GAIN + kSources,
  SLOT_POV = SLOT_COMBO + kSources,
  SLOT_DEVICES,
  SLOT_ENABLED,
  SLOT_DEFAULTS,
  SLOT_RELATIVE,
  SLOT_DEAD_ZONE,
  SLOT_DEAD_ZONE_SLIDER,
  SLOT_BODY,
};
static_assert(SLOT_BODY < kWindowSlots);

int g_current_device = 0;

Joystick& joystick() { return *g_joystick; }
bool has_device() { return joystick().device_count > 0; }
float& gain_of(int source, int device) {
  return joystick().source_gain[Joystick::storage_of_source(source)][device];
}
uint16_t code_of(int device, int source) { return static_cast<uint16_t>(device * 256 + source); }

// A combo's drop-down list: the 16 axis names, then "[Empty]".
Window& combo_list(const Window& combo) { return *combo.children[combo.child_count - 1]; }

void show_combo_choice(Window& combo, int index) {
  Window& list = combo_list(combo);
  list.list_select_index(index);
  if (const char* text = selected_item_text(list))
    combo.first_control(CTRL_COMBO_FIELD)->set_text(text);
}

// Each combo shows the axis its source feeds, or "[Empty]".
void show_combos(const Window& w) {
  const Joystick& j = joystick();
  for (int s = 1; s <= kSources; ++s) {
    int chosen = kJoystickAxes;
    for (int a = 0; a < kJoystickAxes; ++a)
      if (j.axis_map[a] == code_of(g_current_device, s)) chosen = a;
    show_combo_choice(slot_window(w, SLOT_COMBO + s - 1), chosen);
  }
}

void show_device(const Window& w, int device) {
  if (!has_device()) return;
  g_current_device = std::clamp(device, 0, joystick().device_count - 1);
  uint16_t enabled = joystick().enabled_axes[g_current_device];
  for (int s = 1; s <= kSources; ++s) {
    slot_control(w, SLOT_SOURCE + s - 1).state = (enabled >> (s - 1)) & 1;
    float gain = gain_of(s, g_current_device);
    slot_window(w, SLOT_GAIN + s - 1).slider_set(std::fabs(gain) * kGainSteps);
    slot_control(w, SLOT_REVERSE + s - 1).state = gain < 0.0f;
  }
  slot_control(w, SLOT_POV).state = (enabled & kPovBit) != 0;
  show_combos(w);
}

float row_top(int s) { return 0.7f - 0.24f * static_cast<float>(s - 1); }

void build_source_row(Window& w, int s) {
  float top = row_top(s);
  w.slots[SLOT_SOURCE + s - 1].control =
      &add_check_box(w, -0.61f, top - 0.1f, -0.25f, top, kSourceNames[s - 1], false);
  w.slots[SLOT_REVERSE + s - 1].control =
      &add_check_box(w, 0.25f, top - 0.1f, 0.61f, top, "Reverse", false);
  w.slots[SLOT_GAIN + s - 1].window =
      &add_framed_child(w, -0.61f, top - 0.22f, 0.25f, top - 0.12f, FRAME_HSLIDER);
}

// The combos come after every row and from the bottom up: an open drop-down list lies over the
// rows below its own, and the later child is the one the mouse reaches first.
void build_combos(Window& w) {
  for (int s = kSources; s >= 1; --s) {
    float top = row_top(s);
    Window& combo = add_framed_child(w, -0.1f, top - 0.1f, 0.25f, top, FRAME_COMBO);
    for (int a = 0; a < kJoystickAxes; ++a) combo_list(combo).list_add(joystick().axis_names[a]);
    combo_list(combo).list_add("[Empty]");
    w.slots[SLOT_COMBO + s - 1].window = &combo;
  }
}

void build_switches(Window& w) {
  const Joystick& j = joystick();
  w.slots[SLOT_RELATIVE].control =
      &add_check_box(w, -0.75f, 1.03f, -0.3f, 1.13f, "Relative Control", j.relative);
  w.slots[SLOT_DEAD_ZONE].control =
      &add_check_box(w, -0.75f, 0.88f, -0.3f, 0.98f, "Dead Zone", j.dead_zone > 0.0f);
  Window& dead_zone = add_framed_child(w, -0.75f, 0.75f, -0.3f, 0.85f, FRAME_HSLIDER);
  dead_zone.slider_set(j.dead_zone * 255.0f);
  w.slots[SLOT_DEAD_ZONE_SLIDER].window = &dead_zone;
  add_control(w, -0.25f, 1.05f, 0.25f, 1.13f, CTRL_CAPTION, "Connected Devices");
  Window& devices = add_framed_child(w, -0.25f, 0.75f, 0.25f, 1.05f, FRAME_LIST);
  for (int i = 0; i < j.device_count; ++i) {
    char name[kControlTextBytes] = {};
    if (joystick().device_name(name, sizeof name, i)) devices.list_add(name);
  }
  devices.list_select_index(0);
  w.slots[SLOT_DEVICES].window = &devices;
  w.slots[SLOT_POV].control = &add_check_box(w, -0.61f, -1.1f, -0.25f, -1.0f, "POV Hat", false);
  Control& enabled = add_control(w, -0.1f, -1.12f, 0.3f, -1.0f, CTRL_BUTTON, "Enabled");
  enabled.toggle = 1;
  enabled.state = g_d3d_app->use_joystick;
  w.slots[SLOT_ENABLED].control = &enabled;
  w.slots[SLOT_DEFAULTS].control =
      &add_control(w, 0.35f, -1.12f, 0.7f, -1.0f, CTRL_BUTTON, "Set Defaults");
}

void build(Window& w) {
  begin_settings_dialog(w, -0.8f, -1.2f, 0.8f, 1.28f, "Joystick properties");
  w.wants_draw = 1;
  w.slots[SLOT_BODY].control = w.first_control(CTRL_BODY);
  build_switches(w);
  for (int s = 1; s <= kSources; ++s) build_source_row(w, s);
  build_combos(w);
  add_settings_tabs(w, kTabX, -1.3f, -1.2f, false);
  g_current_device = 0;
  show_device(w, 0);
}

void store_gains(const Window& w) {
  for (int s = 1; s <= kSources; ++s) {
    float gain = slider_position(slot_window(w, SLOT_GAIN + s - 1)) / kGainSteps;
    gain_of(s, g_current_device) = slot_control(w, SLOT_REVERSE + s - 1).state ? -gain : gain;
  }
}

void store(const Window& w) {
  Joystick& j = joystick();
  if (has_device()) {
    uint16_t enabled = slot_control(w, SLOT_POV).state ? kPovBit : 0;
    for (int s = 1; s <= kSources; ++s)
      if (slot_control(w, SLOT_SOURCE + s - 1).state)
        enabled |= static_cast<uint16_t>(1u << (s - 1));
    j.enabled_axes[g_current_device] = enabled;
    store_gains(w);
  }
  j.relative = slot_control(w, SLOT_RELATIVE).state != 0;
  float zone = slider_position(slot_window(w, SLOT_DEAD_ZONE_SLIDER)) / 255.0f;
  j.dead_zone = slot_control(w, SLOT_DEAD_ZONE).state ? zone : 0.0f;
}

// Every source read, the usual axes from the first device's sources, gains of 1.
void set_defaults(const Window& w) {
  Joystick& j = joystick();
  if (!has_device()) return;
  std::copy(std::begin(j.device_axes), std::end(j.device_axes), std::begin(j.enabled_axes));
  std::fill(std::begin(j.axis_map), std::end(j.axis_map), 0);
  j.map_default_axes();
  for (int s = 1; s <= kSources; ++s) gain_of(s, g_current_device) = 1.0f;
  show_device(w, g_current_device);
}

void on_click(Window& w) {
  if (follow_settings_tab(w)) return;
  Control* control = clicked_control(w);
  if (!control) return;
  if (control == &slot_control(w, SLOT_ENABLED)) g_d3d_app->use_joystick = control->state;
  else if (control == &slot_control(w, SLOT_DEFAULTS)) set_defaults(w);
  else store(w);
}

// A source feeds at most one axis: the axis chosen takes it from any other; "[Empty]" takes it
// from all.
void map_source(const Window& w, int source, int axis) {
  Joystick& j = joystick();
  uint16_t code = code_of(g_current_device, source);
  for (int a = 0; a < kJoystickAxes; ++a)
    if (j.axis_map[a] == code) j.axis_map[a] = 0;
  if (axis >= 0 && axis < kJoystickAxes) j.axis_map[axis] = code;
  show_combos(w);
}

void on_select(const Window& w) {
  Window* child = selecting_child(w);
  if (!child || !has_device()) return;
  if (child == &slot_window(w, SLOT_DEVICES)) {
    int index = child->list_selected_index();
    if (index >= 0) show_device(w, index);
    return;
  }
  for (int s = 1; s <= kSources; ++s)
    if (child == &slot_window(w, SLOT_COMBO + s - 1))
      map_source(w, s, combo_list(*child).list_selected_index());
}

void on_slider(const Window& w) {
  if (has_device()) store_gains(w);
  Joystick& j = joystick();
  j.dead_zone = slider_position(slot_window(w, SLOT_DEAD_ZONE_SLIDER)) / 255.0f;
  slot_control(w, SLOT_DEAD_ZONE).state = j.dead_zone > 0.0f;
}

void draw_bars(const Window& w) {
  const Joystick& j = joystick();
  Control* body = w.slots[SLOT_BODY].control;
  if (!g_painter || !body) return;
  uint32_t text = text_colour_of(*body);
  float top = 1.13f;
  for (int a = 0; a < j.axis_count && a < kJoystickAxes; ++a) {
    if (!j.axis_active[a]) continue;
    float low = top - 0.06f;
    g_painter->fill_rect(0.3f, low, 0.5f + 0.2f * j.axis_value[a], top, kBarColour);
    g_painter->frame_rect(0.3f, low, 0.7f, top, text);
    g_painter->draw_text_font(0.3f, low, 0.7f, top, j.axis_names[a], text, 1, 1, FONT_SMALL,
                              TEXT_CENTRE);
    top -= 0.1f;
  }
}

}  // namespace

int screen_joystick_properties(Window* window, int message) {
  Window& w = *window;
  if (!g_joystick) return 0;  // a GUI without the joystick has nothing to show
  switch (message) {
    case GM_CREATE:
    case GM_REOPEN: build(w); break;
    case GM_CLICK: on_click(w); break;
    case GM_DRAW: draw_bars(w); break;
    case GM_CHILD_SELECT: on_select(w); break;
    case GM_CHILD_CHANGE: on_slider(w); break;
    default: break;
  }
  return 0;
}
