/*
 * Builds the parts the settings dialogs share and turns a click on a tab into a change of dialog.
 * The tab is recognised by its caption, looked up in a table of commands; the command goes into
 * the painter's pending slot and the current window hides itself.
 */
#include "screens/settings_dialog.h"

#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "screens/screen_helpers.h"

#include <cmath>
#include <cstring>

void begin_settings_dialog(Window& w, float x1, float y1, float x2, float y2, const char* title) {
  w.clear();
  w.visible = 1;
  w.build_frame(x1, y1, x2, y2, FRAME_DIALOG_RESIZABLE);
  w.set_title(title);
}

Control& add_check_box(Window& w, float x1, float y1, float x2, float y2, const char* text,
                       bool ticked) {
  Control& box = add_control(w, x1, y1, x2, y2, CTRL_CHECK_BOX, text);
  box.state = ticked ? 1 : 0;
  return box;
}

namespace {

struct SettingsTab {
  const char* text;
  int command;
};

// Matched by exact text, so a caption changed in add_settings_tabs has to change here too.
constexpr SettingsTab kTabs[] = {
    {"Graphics", GUI_CMD_OPEN_GRAPHIC_OPTIONS},
    {"Video", GUI_CMD_OPEN_VIDEO},
    {"Sound", GUI_CMD_OPEN_SOUND},
    {"Axes", GUI_CMD_OPEN_JOYSTICK},
    {"Buttons", GUI_CMD_OPEN_JOYSTICK_BUTTONS},
};

}  // namespace

void add_settings_tabs(Window& w, const float (&x)[8], float y1, float y2, bool graphics_first) {
  const char* texts[4] = {graphics_first ? "Graphics" : "Video", "Sound", "Axes", "Buttons"};
  for (int i = 0; i < 4; ++i) add_control(w, x[2 * i], y1, x[2 * i + 1], y2, CTRL_TAB, texts[i]);
}

bool follow_settings_tab(Window& w) {
  Control* control = clicked_control(w);
  if (!control || control->type != CTRL_TAB || !control->text) return false;
  for (const SettingsTab& tab : kTabs) {
    if (std::strcmp(control->text, tab.text) != 0) continue;
    post_gui_command(tab.command);
    w.visible = 0;
    return true;
  }
  return false;
}

// There is one pending slot: a command posted before the last one is taken replaces it, and
// without a painter it is dropped.
void post_gui_command(int command) {
  if (g_painter) g_painter->pending_command = command;
}

// The array holds red, green, blue, alpha: {255, 128, 0, 255} gives 0xFFFF8000. Values outside 0
// to 255 would spill into neighbouring channels.
uint32_t text_colour_of(const Control& control) {
  const int* c = control.text_colour;
  return static_cast<uint32_t>(c[3]) << 24 | static_cast<uint32_t>(c[0]) << 16 |
         static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]);
}

const char* selected_item_text(const Window& list) {
  int index = list.list_selected_index();
  if (index < 0) return nullptr;
  const Control* item = list.controls[list.first_item_index() + index];
  // An item without text gives an empty string, which keeps null for "nothing selected".
  return item->text ? item->text : "";
}

float slider_position(const Window& slider) { return std::round(slider.slider_get()); }
