// The data window: every variable of the selected robot's program with its value, and one
// variable set by hand (with every input, output, light and sound bound to it).

#include "screens/screen_helpers.h"
#include "screens/screens.h"

#include "program/program.h"
#include "robot/robot.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

ShownRobot g_data_view_robot;
int g_data_variable = 0;

namespace {

enum DataSlot { SLOT_LIST = 0, SLOT_SET = 1, SLOT_VALUE = 2 };

Window* list_of(const Window& w) { return w.slots[SLOT_LIST].window; }

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.has_maximise = 1;
  w.wants_frame = 1;
  float W = gui_half_width(), H = gui_half_height();
  PanelRect r = build_panel_frame(w, 0.15f * W, (w.maximised ? 0.6f : 0.4f) * H, -0.85f * W, H);
  w.set_title("Data");
  Window& list = *w.add_child();
  list.build_frame(r.x1 + 0.05f, r.y1 + 0.2f, r.x2 - 0.05f, r.y2 - 0.15f, FRAME_LIST);
  w.slots[SLOT_LIST].window = &list;
  float width = 0.5f * W;
  float y1 = r.y1 + 0.05f, y2 = r.y1 + 0.15f;
  w.slots[SLOT_SET].control =
      &add_control(w, r.x1 + 0.05f * width, y1, r.x1 + 0.25f * width, y2, CTRL_BUTTON, "Set");
  w.slots[SLOT_VALUE].control =
      &add_control(w, r.x1 + 0.3f * width, y1, r.x1 + 0.55f * width, y2, CTRL_EDIT, "");
}

Program* shown_program() {
  Robot* robot = selected_robot();
  return robot ? robot->program : nullptr;
}

// The longest leading decimal number of a text (sign, digits, point, exponent), 0 without one;
// words such as "nan" or "inf" and hexadecimal are no decimal numbers, and a value beyond a
// float's range is none either.
float leading_number(const char* text) {
  const char* c = text ? text : "";
  while (*c == ' ' || *c == '\t') ++c;
  const char* digits = c + (*c == '+' || *c == '-');
  bool starts = std::isdigit(static_cast<unsigned char>(digits[0])) ||
                (digits[0] == '.' && std::isdigit(static_cast<unsigned char>(digits[1])));
  if (!starts || (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) return 0.0f;
  double value = std::strtod(c, nullptr);
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX ? static_cast<float>(value) : 0.0f;
}

void ask_for_values() {
  if (Robot* robot = selected_robot()) robot->values_changed = 1;
}

void fill_list(Window& list, Robot& robot) {
  list.list_clear();
  robot.values_changed = 0;
  const Program& program = *robot.program;
  char line[kControlTextBytes];
  for (int i = 0; i < program.get_variable_count(); ++i) {
    std::snprintf(line, sizeof line, "%s = %6.4f", program.variable_name(i),
                  program.get_variable(i));
    list.list_add(line);
  }
}

void follow(Window& w) {
  Window& list = *list_of(w);
  Robot* robot = selected_robot();
  if (!is_shown(g_data_view_robot, robot)) {
    list.list_clear();
    remember(g_data_view_robot, robot);
    ask_for_values();
    return;
  }
  if (robot && robot->program && robot->values_changed) fill_list(list, *robot);
}

void choose_variable(Window& w) {
  Program* program = shown_program();
  if (!program) return;
  g_data_variable = list_of(w)->list_selected_index();
  if (g_data_variable < 0) return;
  char text[kControlTextBytes];
  std::snprintf(text, sizeof text, "%6.4f", program->get_variable(g_data_variable));
  w.slots[SLOT_VALUE].control->set_text(text);
  std::snprintf(text, sizeof text, "Data - var %d", g_data_variable);
  w.set_title(text);
}

// "Set": the chosen variable takes the number at the start of the edit box (0 without one).
void set_variable(Window& w) {
  if (slot_of_control(w, w.pressed_control, SLOT_SET, 1) != SLOT_SET || !shown_program()) return;
  Robot& robot = *selected_robot();
  g_data_variable = list_of(w)->list_selected_index();
  if (g_data_variable < 0) return;
  robot.set_by_variable(g_data_variable, leading_number(w.slots[SLOT_VALUE].control->text));
  robot.values_changed = 1;
}

}  // namespace

int screen_data(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      g_data_variable = 0;
      ask_for_values();
      break;
    case GM_REOPEN: ask_for_values(); break;
    case GM_CLICK: set_variable(w); break;
    case GM_FRAME: follow(w); break;
    case GM_CHILD_SELECT: choose_variable(w); break;
    default: break;
  }
  return 0;
}
