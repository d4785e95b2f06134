/*
 * Turns a tutorial script's requests into calls on the GUI; a request does nothing while the
 * global object it needs is missing. Messages and buttons share open_tutorial_pane, which shows
 * the pane before its controls are filled. A message empties the Continue caption, so a step's
 * button has to be asked for after its message. read_tutorial_pane goes the other way and works
 * the line count back out of the message's height, so both sides must keep the same 0.1 a line.
 */
#include "shell/script_gui.h"

#include "gui/gui_manager.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>

namespace {

ScreenId screen_id(ScriptScreen screen) {
  switch (screen) {
    case ScriptScreen::tools: return ScreenId::tools;
    case ScriptScreen::robot_axes: return ScreenId::robot_axes;
    case ScriptScreen::robot_program: return ScreenId::robot_program;
    case ScriptScreen::robot_structure: return ScreenId::robot_structure;
    case ScriptScreen::data: return ScreenId::data;
    case ScriptScreen::robot_log: return ScreenId::robot_log;
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return ScreenId::tools;
}

Control* slot_control(Window& pane, TutorialSlot slot) { return pane.slots[slot].control; }

// The message takes 0.1 a line under its top edge; Continue sits 0.05 below it and the other
// buttons of the row beside it; the pane's body ends with the row.
void lay_out_pane(Window& pane, int line_count) {
  Control* message = slot_control(pane, TUTORIAL_MESSAGE);
  Control* next = slot_control(pane, TUTORIAL_CONTINUE);
  Control* body = pane.control_count > 0 ? pane.controls[0] : nullptr;
  if (!message || !next || !body) return;
  float half_height = g_painter ? g_painter->gui_half_height : 1.0f;
  // y grows upward here, y2 being the top edge. With y2 = 0.5 and three lines, y1 becomes 0.2;
  // Continue then spans 0.15 down to 0.07 at a half height of 1.
  message->y1 = message->y2 - 0.1f * static_cast<float>(line_count);
  next->y2 = message->y1 - 0.05f;
  next->y1 = next->y2 - 0.08f * half_height;
  body->y1 = next->y1;
  for (TutorialSlot slot : {TUTORIAL_RESTART, TUTORIAL_QUIT, TUTORIAL_BACK}) {
    if (Control* button = slot_control(pane, slot)) {
      button->y1 = next->y1;
      button->y2 = next->y2;
    }
  }
}

// The pane on the root, opened afresh or shown again; null without one in the screen table.
Window* open_tutorial_pane() {
  WindowProcedure pane = screen_procedure(ScreenId::tutorial);
  if (!g_gui || !pane) return nullptr;
  // The pane is looked up after opening, so callers get the window now on the root and still have
  // to test for null.
  g_gui->open_dialog(pane, DIALOG_OPEN);
  return g_gui->find_dialog(pane);
}

}  // namespace

void ScriptGui::open_screen(ScriptScreen screen) {
  if (g_gui) g_gui->open_screen(screen_id(screen));
}

void ScriptGui::close_transient_dialogs() {
  if (g_gui) g_gui->close_transient_dialogs();
}

void ScriptGui::set_screen_layout(int layout) {
  if (g_scene_proxie) g_scene_proxie->set_screen_layout(layout);
}

void ScriptGui::open_program_editor() {
  if (g_scene_proxie) g_scene_proxie->open_program_editor();
}

void ScriptGui::show_tutorial_message(const char* title, const char* message, int line_count) {
  Window* pane = open_tutorial_pane();
  if (!pane) return;
  pane->set_title(title);
  if (Control* text = slot_control(*pane, TUTORIAL_MESSAGE)) text->set_text(message);
  if (Control* next = slot_control(*pane, TUTORIAL_CONTINUE)) next->set_text("");
  // A count below 1 would give the message no height or turn it upside down.
  lay_out_pane(*pane, line_count < 1 ? 1 : line_count);
}

void ScriptGui::show_tutorial_button(const char* caption) {
  Window* pane = open_tutorial_pane();
  if (!pane) return;
  if (Control* next = slot_control(*pane, TUTORIAL_CONTINUE)) next->set_text(caption);
}

bool read_tutorial_pane(TutorialPaneText& out) {
  Window* pane = g_gui ? g_gui->find_dialog(screen_procedure(ScreenId::tutorial)) : nullptr;
  if (!pane || !pane->visible) return false;
  Control* title = pane->first_control(CTRL_TITLE);
  Control* message = slot_control(*pane, TUTORIAL_MESSAGE);
  Control* next = slot_control(*pane, TUTORIAL_CONTINUE);
  // Nothing has been written yet, so a false return leaves out as it was.
  if (!title || !message || !next) return false;
  out.title = title->text;
  out.message = message->text;
  out.caption = next->text;
  // Rounding absorbs float error: a height of 0.29999 still reads as three lines, where truncation
  // would give two.
  out.line_count = std::max(1, static_cast<int>(std::lround((message->y2 - message->y1) / 0.1f)));
  return true;
}
