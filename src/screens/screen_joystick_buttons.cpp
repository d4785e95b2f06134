// Joystick buttons (the "Buttons" tab): the sixteen actions and the button each is bound to.
// Select an action, press a button: it is bound, and taken from any other action. Buttons held
// all the time can be ignored.

#include "screens/screens.h"

#include "audio/joystick.h"
#include "render/d3d_font.h"
#include "render/gui_painter.h"
#include "screens/screen_helpers.h"
#include "screens/settings_dialog.h"

#include <algorithm>
#include <cstdio>

namespace {

// SLOT_ACTIONS keeps a child window and is read through .window; the other slots keep controls and
// are read through .control.
enum ButtonsSlot {
  SLOT_ACTIONS = 0,
  SLOT_CLEAR_ALL,
  SLOT_DEFAULTS,
  SLOT_IGNORE,
  SLOT_CLEAR,
  SLOT_BODY
};

constexpr uint32_t kHeldColour = 0xC0FF0000u;
constexpr float kTabX[8] = {-0.75f, -0.45f, -0.4f, -0.1f, -0.05f, 0.25f, 0.3f, 0.6f};

// Buttons held when "Ignore Pressed" was clicked; they bind nothing.
bool g_ignored[kMaxJoysticks][kJoystickButtons] = {};

Joystick& joystick() { return *g_joystick; }
Window& actions(const Window& w) { return *w.slots[SLOT_ACTIONS].window; }

// Runs when the tab is built, on "Defaults" and "Clear Selected", and before a new "Ignore
// Pressed" snapshot, so buttons ignored earlier can bind again from then on.
void clear_ignored() {
  for (auto& device : g_ignored)
    for (bool& button : device) button = false;
}

bool held(int device, int button) { return joystick().device_states[device].button[button]; }
// The cap keeps device numbers inside g_ignored, which has kMaxJoysticks rows; loops over devices
// here use this and not the raw count.
int device_count() { return std::min(joystick().device_count, kMaxJoysticks); }

// Rebuilding drops the selection, so that one press binds once.
void fill_actions(const Window& w) {
  Window& list = actions(w);
  list.list_clear();
  const Joystick& j = joystick();
  for (int i = 0; i < j.action_count && i < kJoystickActions; ++i) {
    char text[80];
    // A binding packs the device in the high byte, from 0, and the button in the low byte, from 1,
    // so that 0 is free to mean unbound. For example 259 is 1 * 256 + 3 and shows as "Btn 3 - Joy
    // 2".
    int binding = j.action_binding[i];
    if (binding)
      std::snprintf(text, sizeof text, "%s - Btn %d - Joy %d", j.action_names[i], binding & 0xFF,
                    binding / 256 + 1);
    else std::snprintf(text, sizeof text, "%s", j.action_names[i]);
    list.list_add(text);
  }
}

void build(Window& w) {
  begin_settings_dialog(w, -0.8f, -1.0f, 0.8f, 1.08f, "Joystick buttons");
  w.wants_draw = 1;
  // Binding works by polling: bind_pressed runs on each GM_FRAME, so the window has to ask for
  // frame messages.
  w.wants_frame = 1;
  w.slots[SLOT_BODY].control = w.first_control(CTRL_BODY);
  w.slots[SLOT_CLEAR_ALL].control =
      &add_control(w, 0.3f, 0.76f, 0.7f, 0.88f, CTRL_BUTTON, "Clear All");
  w.slots[SLOT_DEFAULTS].control =
      &add_control(w, 0.3f, 0.6f, 0.7f, 0.72f, CTRL_BUTTON, "Defaults");
  w.slots[SLOT_IGNORE].control =
      &add_control(w, 0.3f, -0.9f, 0.7f, -0.78f, CTRL_BUTTON, "Ignore Pressed");
  w.slots[SLOT_CLEAR].control =
      &add_control(w, 0.3f, -0.74f, 0.7f, -0.62f, CTRL_BUTTON, "Clear Selected");
  add_control(w, -0.7f, -0.9f, 0.25f, -0.8f, CTRL_LABEL,
              "Select action and then press Joystick button.")
      .outlined = 1;
  add_control(w, -0.7f, 0.8f, 0.25f, 0.88f, CTRL_CAPTION, "Button Assignments");
  w.slots[SLOT_ACTIONS].window = &add_framed_child(w, -0.7f, -0.75f, 0.25f, 0.8f, FRAME_LIST);
  add_settings_tabs(w, kTabX, -1.1f, -1.0f, false);
  clear_ignored();
  fill_actions(w);
}

void on_click(Window& w) {
  // A click that follows a tab ends here, before any of this tab's own buttons are looked at.
  if (follow_settings_tab(w)) return;
  Control* control = clicked_control(w);
  Joystick& j = joystick();
  if (!control) return;
  if (control == w.slots[SLOT_CLEAR_ALL].control) {
    for (uint16_t& binding : j.action_binding) binding = 0;
  } else if (control == w.slots[SLOT_DEFAULTS].control) {
    clear_ignored();
    // Action i gets button i + 1 of the first device: action 0 gets code 1, "Btn 1 - Joy 1".
    for (int i = 0; i < kJoystickActions; ++i) j.action_binding[i] = static_cast<uint16_t>(i + 1);
  } else if (control == w.slots[SLOT_IGNORE].control) {
    clear_ignored();
    // Takes a snapshot of every button, so one that is up now is stored as false and can still
    // bind. The return skips fill_actions, which keeps the selected action waiting for its press.
    for (int d = 0; d < device_count(); ++d)
      for (int b = 0; b < kJoystickButtons; ++b) g_ignored[d][b] = held(d, b);
    return;
  } else if (control == w.slots[SLOT_CLEAR].control) {
    clear_ignored();
    // The row has to be read before fill_actions below, which clears the list and the selection
    // with it.
    int selected = actions(w).list_selected_index();
    if (selected >= 0 && selected < kJoystickActions) j.action_binding[selected] = 0;
  } else {
    return;
  }
  fill_actions(w);
}

// The first held button that is not ignored binds the selected action; a button serves one
// action.
void bind_pressed(const Window& w) {
  int selected = actions(w).list_selected_index();
  // No selected action means nothing to bind. This is also what stops a button that stays down
  // from binding again on the next frame, since fill_actions has dropped the selection.
  if (selected < 0 || selected >= kJoystickActions) return;
  Joystick& j = joystick();
  for (int d = 0; d < device_count(); ++d) {
    for (int b = 0; b < kJoystickButtons; ++b) {
      if (!held(d, b) || g_ignored[d][b]) continue;
      // The same packing that fill_actions takes apart: d = 1 and b = 2 give 259, the third button
      // of the second device.
      uint16_t code = static_cast<uint16_t>(d * 256 + b + 1);
      // Other holders of the code are cleared before the selected action gets it; in the opposite
      // order the loop would wipe the new binding too.
      for (uint16_t& binding : j.action_binding)
        if (binding == code) binding = 0;
      j.action_binding[selected] = code;
      fill_actions(w);
      // Leaves both loops after one binding. A second held button would otherwise overwrite the
      // one just stored, as selected still holds the old row.
      return;
    }
  }
}

void draw_held(const Window& w) {
  Control* body = w.slots[SLOT_BODY].control;
  if (!g_painter || !body) return;
  uint32_t text = text_colour_of(*body);
  float top = 0.53f;
  for (int d = 0; d < device_count(); ++d) {
    for (int b = 0; b < kJoystickButtons; ++b) {
      // Only held buttons take a row, each 0.1 below the last: the first has its top at 0.53, the
      // third at 0.33.
      if (!held(d, b)) continue;
      char label[40];
      std::snprintf(label, sizeof label, "Btn %d - Joy %d", b + 1, d + 1);
      float low = top - 0.06f;
      g_painter->draw_text_font(0.35f, low, 0.7f, top, label, text, 1, 1, FONT_SMALL,
                                TEXT_CENTRE_VERTICAL);
      // An ignored button keeps its label but gets no coloured box, which shows that it is seen
      // and will not bind.
      if (!g_ignored[d][b]) {
        g_painter->fill_rect(0.3f, low, 0.35f, top, kHeldColour);
        g_painter->frame_rect(0.3f, low, 0.35f, top, text);
      }
      top -= 0.1f;
    }
  }
}

}  // namespace

int screen_joystick_buttons(Window* window, int message) {
  Window& w = *window;
  if (!g_joystick) return 0;  // a GUI without the joystick has nothing to show
  switch (message) {
    case GM_CREATE:
    case GM_REOPEN: build(w); break;
    case GM_CLICK: on_click(w); break;
    case GM_FRAME: bind_pressed(w); break;
    case GM_DRAW: draw_held(w); break;
    default: break;
  }
  return 0;
}
