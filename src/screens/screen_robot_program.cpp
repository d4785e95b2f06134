// The program debugger: the selected robot's listing with the line that runs, breakpoints, and
// nine buttons that run, stop, step, move, restart and reload the program or open its source.

#include "screens/screen_helpers.h"
#include "screens/screens.h"

#include "platform/atomic_file.h"
#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "platform/shell_open.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "render/d3d_font.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

// Shows the selected robot's program as a list and steers its run. Each GM_FRAME goes through
// follow, which refills the list when the robot or its listing changed and then moves the mark to
// the program's current line. Buttons act on the robot, its program or the breakpoint table, and
// the next frame brings the list into line. A breakpoint lives twice: as a line number in the
// table, which outlasts the list, and as the bold flag of its item, which stops the robot.
ShownRobot g_program_view_robot;
// The line whose item is filled as the current one. kNoIndex makes the next follow_current_line
// mark the line afresh even if the program has not moved.
int g_program_view_line = kNoIndex;
int g_breakpoints[kMaxBreakpoints] = {};
int g_breakpoint_count = 0;
int g_help_line = 0;
int g_help_token = 0;

namespace {

enum DebuggerSlot { SLOT_LIST = 0, SLOT_FIRST_BUTTON = 1 };
enum DebuggerButton {
  BUTTON_GO,
  BUTTON_BREAK,
  BUTTON_STEP,
  BUTTON_SET_LINE,
  BUTTON_RESTART,
  BUTTON_BREAKPOINT,
  BUTTON_REMOVE_BREAKPOINTS,
  BUTTON_RELOAD,
  BUTTON_EDIT,
  kDebuggerButtons,
};

// Indexed by DebuggerButton, as kDebuggerIcons is, so a new button needs its entry at the same
// position in both.
constexpr const char* kTooltips[kDebuggerButtons] = {
    "Go",
    "Break",
    "Step",
    "Set Line",
    "Restart",
    "BreakPoint",
    "Remove BreakPoints",
    "Reload Program",
    "Edit Program",
};

constexpr int kRed[3] = {255, 0, 0};
constexpr int kBlack[3] = {0, 0, 0};

Window* list_of(const Window& w) { return w.slots[SLOT_LIST].window; }

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.has_maximise = 1;
  w.wants_draw = 1;
  w.wants_frame = 1;
  float W = gui_half_width(), H = gui_half_height();
  PanelRect r =
      build_panel_frame(w, 0.25f * W, (w.maximised ? 0.7f : 0.4f) * H, -0.45f * W + 0.002f, H);
  w.set_title("Robot Program");
  Window& list = *w.add_child();
  list.build_frame(r.x1 + 0.05f, r.y1 + 0.2f, r.x2 - 0.05f, r.y2 - 0.15f, FRAME_LIST);
  w.slots[SLOT_LIST].window = &list;
  float width = 0.5f * W;
  for (int k = 0; k < kDebuggerButtons; ++k) {
    Control& button = *w.add_control();
    button.set(r.x1 + (0.05f + 0.1f * k) * width, r.y1 + 0.05f, r.x1 + (0.14f + 0.1f * k) * width,
               r.y1 + 0.15f, CTRL_BUTTON);
    if (g_painter) g_painter->load_texture_resource(kDebuggerIcons[k], &button.image, true);
    w.slots[SLOT_FIRST_BUTTON + k].control = &button;
  }
}

void set_line_title(Window& w, const Robot& robot, int line) {
  char title[kRobotFileNameChars + 40];  // set_title cuts it to the control's size
  std::snprintf(title, sizeof title, "Program - %s - line %d", robot.program_name, line);
  w.set_title(title);
}

// Null for a negative line or one past the end, so callers may pass a line that the present
// listing does not have.
Control* item_of(Window& list, int line) {
  if (line < 0 || line >= list.list_count()) return nullptr;
  return list.controls[list.first_item_index() + line];
}

void set_text_colour(Control& item, const int (&rgb)[3]) {
  for (int c = 0; c < 3; ++c) item.text_colour[c] = item.text_active[c] = rgb[c];
  item.text_colour[3] = 255;
}

// The listing of the robot's program with the breakpoints marked again.
void fill_listing(Window& list, Robot& robot) {
  list.list_clear();
  const int* body = list.controls[0]->fill_colour;
  // The sum of red, green and blue decides: 128 each gives 384 and counts as light, 100 each gives
  // 300 and counts as dark.
  bool light = body[0] + body[1] + body[2] > 360;
  set_text_palette(light);
  constexpr int kLightFill[3] = {255, 255, 128}, kDarkFill[3] = {128, 128, 128};
  const int* item_fill = light ? kLightFill : kDarkFill;
  Program& program = *robot.program;
  char text[kControlTextBytes];
  for (int line = 0; line < program.line_count; ++line) {
    program.format_line(line, text, sizeof text, true);
    list.list_add(text);
    Control& item = *list.controls[list.control_count - 1];
    for (int c = 0; c < 3; ++c) item.fill_colour[c] = item.fill_active[c] = item_fill[c];
    item.fill_colour[3] = 255;
  }
  robot.listing_changed = 0;
  // The new items carry no current-line mark. Without this reset follow_current_line would see no
  // change and leave the line unmarked.
  g_program_view_line = kNoIndex;
  for (int i = 0; i < g_breakpoint_count; ++i) {
    Control* item = item_of(list, g_breakpoints[i]);
    if (!item) continue;
    item->bold = 1;
    set_text_colour(*item, kRed);
  }
}

// Marks the robot's current line in the list; stops the robot on a breakpoint line.
void follow_current_line(Window& w, Window& list, Robot& robot) {
  int line = robot.program->current_line;
  if (line == g_program_view_line) return;
  if (Control* old = item_of(list, g_program_view_line)) old->filled = 0;
  g_program_view_line = line;
  list.list_select_index(line);
  Control* item = item_of(list, line);
  if (item) item->filled = 1;
  set_line_title(w, robot, line);
  // The item's bold flag is the test here, not the table, so the marks must be in place before a
  // line is followed.
  if (item && item->bold) robot.running = 0;
  g_help_line = line;
  g_help_token = 0;
}

void follow(Window& w) {
  Window& list = *list_of(w);
  Robot* robot = selected_robot();
  // The robot is remembered at once, so the clearing and the title run once per change of robot
  // and not in each frame.
  if (!is_shown(g_program_view_robot, robot)) {
    list.list_clear();
    remember(g_program_view_robot, robot);
    if (robot) robot->listing_changed = 1;
    else w.set_title("No Robot - DoubleClick robot to select it");
  }
  if (!robot || !robot->program) return;
  if (robot->listing_changed) fill_listing(list, *robot);
  follow_current_line(w, list, *robot);
}

// Inverts the mark of the selected line and collects the marked lines again.
void toggle_breakpoint(Window& list) {
  int line = list.list_selected_index();
  Control* item = item_of(list, line);
  if (!item || !item->text || item->text[0] == '\0') return;
  item->bold = !item->bold;
  set_text_colour(*item, item->bold ? kRed : kBlack);
  g_breakpoint_count = 0;
  bool refused = false;
  for (int i = 0; i < list.list_count(); ++i) {
    if (!item_of(list, i)->bold) continue;
    if (g_breakpoint_count < kMaxBreakpoints) g_breakpoints[g_breakpoint_count++] = i;
    else refused = true;
  }
  if (!refused) return;
  // The table is full: the new mark does not stay.
  item->bold = 0;
  set_text_colour(*item, kBlack);
  g_scene_proxie->set_status("No more than %d breakpoints", kMaxBreakpoints);
}

// The program's source in the internal editor or in the user's own; a missing source becomes
// an empty "new_program.txt".
void edit_program(Robot& robot) {
  play_click();
  char path[kRobotFileNameChars + 16];
  std::snprintf(path, sizeof path, "programs\\%s", robot.program_name);
  if (!g_file_util.file_exists(path, sizeof path)) {
    // The new name is set on the robot itself, so a later reload asks for this file too. A
    // "new_program.txt" that already exists is opened as it is, not emptied.
    robot.set_program_name("new_program.txt");
    std::snprintf(path, sizeof path, "programs\\%s", robot.program_name);
    if (!g_file_util.file_exists(path, sizeof path) && !write_data_file(path, ""))
      g_scene_proxie->set_status("Could not write %s", path);
  }
  if (g_d3d_app->use_editor) {
    g_scene_proxie->open_program_editor();
    return;
  }
  std::filesystem::path real;
  if (resolve_data_path(path, real)) shell_open(real.string());
}

void run_button(Window& w, Robot& robot, int button) {
  Window& list = *list_of(w);
  switch (button) {
    case BUTTON_GO: robot.running = 1; break;
    case BUTTON_BREAK: robot.running = 0; break;
    case BUTTON_STEP:
      // A step is a run with single_step set as well; running alone would be a plain Go.
      robot.single_step = 1;
      robot.running = 1;
      break;
    case BUTTON_SET_LINE:
      if (robot.program && !robot.running && list.list_selected_index() >= 0)
        robot.program->go_to_line(list.list_selected_index());
      break;
    case BUTTON_RESTART:
      robot.reset_axes();
      robot.running = 0;
      if (robot.program) robot.program->reset();
      break;
    case BUTTON_BREAKPOINT: toggle_breakpoint(list); break;
    case BUTTON_REMOVE_BREAKPOINTS:
      // Emptying the table alone would leave the bold marks, which still stop the robot; the
      // refill in the next frame replaces the marked items.
      g_breakpoint_count = 0;
      robot.listing_changed = 1;
      play_click();
      break;
    case BUTTON_RELOAD:
      g_breakpoint_count = 0;
      robot.load_program(robot.program_name);
      play_click();
      break;
    case BUTTON_EDIT: edit_program(robot); break;
    default: break;
  }
}

void click(Window& w) {
  // The result is a slot number, not a button, so SLOT_FIRST_BUTTON comes off before run_button. A
  // negative one means that the press was not on a debugger button.
  int button = slot_of_control(w, w.pressed_control, SLOT_FIRST_BUTTON, kDebuggerButtons);
  if (button < 0) return;
  Robot* robot = selected_robot();
  if (!robot) {
    tell_no_robot_selected(w);
    return;
  }
  run_button(w, *robot, button - SLOT_FIRST_BUTTON);
}

// Selecting a line changes the title and the help position only; the program goes there when Set
// Line is pressed.
void select_line(Window& w) {
  Robot* robot = selected_robot();
  if (!robot) return;
  int line = list_of(w)->list_selected_index();
  g_help_token = 0;
  g_help_line = line;
  set_line_title(w, *robot, line);
}

void draw_tooltip(const Window& w) {
  int button = slot_of_control(w, w.hovered_control, SLOT_FIRST_BUTTON, kDebuggerButtons);
  if (!g_painter || button < 0) return;
  const Control& c = *w.slots[button].control;
  const char* text = kTooltips[button - SLOT_FIRST_BUTTON];
  // The box allows 0.02 for each character and two more as a margin: "Go" gives 0.08, "Remove
  // BreakPoints" with its 18 characters 0.40.
  float length = static_cast<float>(std::strlen(text));
  g_painter->draw_tooltip(c.x1, c.y1 - 0.12f, c.x1 + (length + 2) * 0.02f, c.y1 - 0.05f, text);
}

void mark_listing_changed() {
  if (Robot* robot = selected_robot()) robot->listing_changed = 1;
}

}  // namespace

int screen_robot_program(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      // build has made an empty list, while g_program_view_robot may still name the same robot;
      // without this mark follow could see no change and leave the list empty.
      mark_listing_changed();
      break;
    case GM_REOPEN: mark_listing_changed(); break;
    case GM_CLICK: click(w); break;
    case GM_DRAW: draw_tooltip(w); break;
    case GM_FRAME: follow(w); break;
    case GM_CHILD_SELECT: select_line(w); break;
    default: break;
  }
  return 0;
}
