// The robot axes panel: the selected robot by hand. A slider per bound input drives its joint at
// once; check boxes switch the components' sounds, the lights, magnets and lasers. The panel
// follows what the program or the joystick sets, at most every 100 ms.

#include "screens/screen_helpers.h"
#include "screens/screens.h"

#include "platform/platform.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/input_control.h"

#include <cstdio>
#include <initializer_list>

// Gives the selected robot one row of controls per shown input, sound, light and switchable
// output, and turns clicks and slider moves back into that robot's row numbers. The link between
// the two is g_axes, whose entries point at controls of the window last built. Each frame goes to
// follow, which rebuilds the panel when the selection differs from the robot remembered here or
// when axes_changed is set, and otherwise rewrites the values once axes_refresh_time has passed.
// User input reaches the robot through drive_input and click_box; drive_input also moves that time
// on, so that the refresh does not work against the hand.
ShownRobot g_axes_view_robot;

namespace {

constexpr int kRefreshMs = 100;
constexpr float kRowHeight = 0.1f;
// The middle of a slider that runs from 0 to 255. A normalised input v stands at (v + 1) * 127.5,
// so -1 is 0, 0 is 127.5 and 1 is 255.
constexpr float kSliderCentre = 127.5f;

// The panel's controls per robot row, indexed like the robot's tables.
struct AxesTables {
  // A null entry marks a robot row without a control. Label and slider of an input are set
  // together, so testing the slider is enough for both.
  Control* input_labels[kRobotRows];
  Window* input_sliders[kRobotRows];
  Control* sound_boxes[kRobotRows];
  Control* light_boxes[kRobotRows];
  Control* output_boxes[kRobotRows];
};
AxesTables g_axes = {};

enum AxesSlot {
  SLOT_RESET = 0,
  SLOT_JOYSTICK = 1,
  SLOT_SCROLL_SLIDER = 2,
  SLOT_SCROLL_FIRST = 3,  // the controls that scroll: first and one past the last
  SLOT_SCROLL_END = 4,
  // How far the rows have moved up when the scroll slider stands at 255.
  SLOT_SCROLL_RANGE = 5,
  SLOT_LAST_PRESS_MS = 6,  // the last press on an input slider, for the double click
  SLOT_PRESSED_BEFORE = 7,
};

int now_ms() { return g_scene_proxie->now_ms; }

// Rows from the top; row n spans y from top - 0.1 (n + 1) to top - 0.1 n.
struct RowCursor {
  float x1, x2, top;
  int next = 0;
  // The lower edge of the next free row, so it must be read before next is advanced. With top 0.9
  // and two rows taken it gives 0.9 - 0.3 = 0.6.
  float lower() const { return top - kRowHeight * static_cast<float>(next + 1); }
};

Control& add_row(Window& w, RowCursor& rows, int type, const char* text) {
  float y1 = rows.lower();
  ++rows.next;
  return add_control(w, rows.x1, y1, rows.x2, y1 + kRowHeight, type, text);
}

Window& add_slider_row(Window& w, RowCursor& rows) {
  Window& slider = *w.add_child();
  float y1 = rows.lower();
  slider.build_frame(rows.x1, y1, rows.x2, y1 + kRowHeight, FRAME_HSLIDER_TWO_TONE);
  slider.slider_set(kSliderCentre);
  ++rows.next;
  return slider;
}

bool switchable_output(const Robot& robot, int row) {
  OutputKind kind = robot.outputs.kind[row];
  return kind == OUTPUT_MAGNET || kind == OUTPUT_LASER;
}

void add_robot_rows(Window& w, RowCursor& rows, Robot& robot) {
  for (int i = 0; i < robot.input_count; ++i) {
    // A skipped row keeps its null entries and takes no space: i stays the robot's row number,
    // while the cursor packs the visible rows without gaps.
    if (!robot.inputs.first_of_variable[i]) continue;
    g_axes.input_labels[i] = &add_row(w, rows, CTRL_LABEL, robot.inputs.name[i]);
    g_axes.input_sliders[i] = &add_slider_row(w, rows);
  }
  for (int i = 0; i < robot.component_sound_count; ++i)
    if (robot.sounds.first_of_variable[i])
      g_axes.sound_boxes[i] = &add_row(w, rows, CTRL_CHECK_BOX, robot.sounds.name[i]);
  for (int i = 0; i < robot.light_count; ++i)
    if (robot.lights.first_of_variable[i])
      g_axes.light_boxes[i] = &add_row(w, rows, CTRL_CHECK_BOX, robot.lights.name[i]);
  for (int i = 0; i < robot.output_count; ++i)
    if (switchable_output(robot, i))
      g_axes.output_boxes[i] = &add_row(w, rows, CTRL_CHECK_BOX, robot.outputs.name[i]);
  // A newly built panel shows bare names and centred sliders until this time has passed, except
  // after axes_changed, where follow refreshes at once.
  robot.axes_refresh_time = now_ms() + kRefreshMs;
}

// The strip left of the panel with a slider that scrolls the rows, when they do not fit.
void add_scroll_strip(Window& w, float lowest) {
  float W = gui_half_width(), H = gui_half_height();
  Control& strip = *w.add_control();
  strip.set(0.6f * W - 0.105f, -H, 0.6f * W - 0.005f, 0.7f - H, CTRL_BODY);
  Window& slider = *w.add_child();
  slider.build_frame(0.6f * W - 0.085f, 0.05f - H, 0.6f * W - 0.025f, 0.65f - H, FRAME_VSLIDER);
  w.slots[SLOT_SCROLL_SLIDER].window = &slider;
  // lowest lies below the view's bottom edge -H, and the range lifts it to 0.1 above that edge.
  // With H = 1 and lowest = -1.3 it is 0.1 + 0.3 = 0.4, which brings the last button's edge to
  // -0.9.
  w.slots[SLOT_SCROLL_RANGE].real = 0.1f - (lowest + H);
  // Rows scrolled up pass under the title bar, not over it.
  for (int type : {CTRL_TITLE, CTRL_CLOSE})
    if (Control* bar = w.first_control(type)) bar->on_top = 1;
}

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.wants_frame = 1;
  float W = gui_half_width(), H = gui_half_height();
  w.set_position(0, 0);
  w.build_frame(0.6f * W, -H, 0.9f * W - 0.002f, H, FRAME_DIALOG);
  w.set_title("Robot Axes");
  // Must go with the window's old controls: a row the new robot lacks would otherwise keep a
  // pointer from the previous build.
  g_axes = {};
  RowCursor rows = {0.61f * W, 0.89f * W, H - 0.1f};
  // Taken after the frame is built, so that the controls of the frame itself stay in place when
  // the rows scroll.
  w.slots[SLOT_SCROLL_FIRST].integer = w.control_count;
  w.slots[SLOT_SCROLL_SLIDER].window = nullptr;
  Robot* robot = selected_robot();
  remember(g_axes_view_robot, robot);
  if (robot) {
    char title[kRobotFileNameChars + 40];  // set_title cuts it to the control's size
    std::snprintf(title, sizeof title, "Axes - %s", robot->file_name);
    w.set_title(title);
    add_robot_rows(w, rows, *robot);
  }
  float L = rows.lower();
  w.slots[SLOT_RESET].control =
      &add_control(w, 0.63f * W, L - 0.06f, 0.87f * W, L + 0.06f, CTRL_BUTTON, "Reset Axes");
  Control& joystick =
      add_control(w, 0.63f * W, L - 0.21f, 0.87f * W, L - 0.09f, CTRL_BUTTON, "Enable Joystick");
  joystick.toggle = 1;
  joystick.state = g_d3d_app->use_joystick ? 1 : 0;
  w.slots[SLOT_JOYSTICK].control = &joystick;
  if (Control* body = w.first_control(CTRL_BODY)) body->y1 = joystick.y1 - 0.05f;
  // Taken before the strip is added, so that the strip does not scroll with the rows.
  w.slots[SLOT_SCROLL_END].integer = w.control_count;
  // With H = 1 and n rows the button ends at 0.59 - 0.1 n. Fifteen rows end at -0.91 and fit;
  // sixteen, which is eight inputs at two rows each, end at -1.01 and need the strip.
  if (joystick.y1 < -H) add_scroll_strip(w, joystick.y1);
}

void show_value(Control* control, const char* name, float value) {
  // Null for a row without a control, which lets refresh_values pass every row of the robot.
  if (!control) return;
  char text[kControlTextBytes];
  std::snprintf(text, sizeof text, "%s = %4.2f", name, value);
  control->set_text(text);
}

void show_switch(Control* box, const char* name, float value) {
  if (!box) return;
  box->state = value != 0.0f;
  show_value(box, name, value);
}

void refresh_values(Robot& robot) {
  char text[kControlTextBytes];
  for (int i = 0; i < robot.input_count; ++i) {
    if (!g_axes.input_sliders[i]) continue;
    g_axes.input_sliders[i]->slider_set((robot.get_input_normalised(i) + 1.0f) * kSliderCentre);
    // The number is the robot's row counted from 1, so it jumps where a row has no slider.
    std::snprintf(text, sizeof text, "%d - %s = %4.2f", i + 1, robot.inputs.name[i],
                  robot.inputs.value[i]);
    g_axes.input_labels[i]->set_text(text);
  }
  for (int i = 0; i < robot.component_sound_count; ++i)
    show_switch(g_axes.sound_boxes[i], robot.sounds.name[i], robot.sounds.value[i]);
  for (int i = 0; i < robot.light_count; ++i)
    show_switch(g_axes.light_boxes[i], robot.lights.name[i], robot.lights.value[i]);
  for (int i = 0; i < robot.output_count; ++i)
    show_switch(g_axes.output_boxes[i], robot.outputs.name[i], robot.outputs.value[i]);
}

void follow(Window& w) {
  Robot* robot = selected_robot();
  if (!is_shown(g_axes_view_robot, robot)) {
    build(w);
    return;
  }
  // No robot here means that the panel already shows none, so nothing is left to refresh.
  if (!robot || now_ms() <= robot->axes_refresh_time) return;
  if (robot->axes_changed) {
    robot->axes_changed = 0;
    build(w);
  }
  refresh_values(*robot);
  robot->axes_refresh_time = now_ms() + kRefreshMs;
  // Ends the highlight set by drive_input, which therefore outlasts the last slider move by at
  // least the refresh interval.
  robot->highlighted_input = kNoIndex;
}

int input_of_slider(const Window* slider) {
  // The null test matters because unused entries are null too: a null slider would match the first
  // of them.
  for (int i = 0; i < kRobotRows; ++i)
    if (slider && g_axes.input_sliders[i] == slider) return i;
  return kNoIndex;
}

Window* hit_child_of(const Window& w) {
  // hit_child counts from 1, so child k is children[k - 1] and 0 means none.
  return w.hit_child > 0 && w.hit_child <= w.child_count ? w.children[w.hit_child - 1] : nullptr;
}

// Input row takes v (-1..1 over its range); the label shows it until the refresh resumes.
void drive_input(Robot& robot, int row, float v) {
  // The input is set first because the label below reads its value from the robot.
  robot.set_input_normalised(row, v);
  show_value(g_axes.input_labels[row], robot.inputs.name[row], robot.inputs.value[row]);
  // Moves closer together than 100 ms keep pushing the refresh back, so it does not reset the
  // slider during a steady drag.
  robot.axes_refresh_time = now_ms() + kRefreshMs;
  robot.highlighted_input = row;
  robot.values_changed = 1;
}

void scroll(Window& w, float slider_value) {
  // With a range of 0.4 the slider at 127.5 moves the rows up by 0.2. Child windows and controls
  // get the same offset by different means, which keeps each label above its slider.
  float offset = slider_value * w.slots[SLOT_SCROLL_RANGE].real / 255.0f;
  Window* scroller = w.slots[SLOT_SCROLL_SLIDER].window;
  for (int i = 0; i < w.child_count; ++i)
    if (w.children[i] != scroller) w.children[i]->set_position(0, offset);
  int end = w.slots[SLOT_SCROLL_END].integer;
  // Only upwards: an offset across as well would push the rows out of the panel sideways.
  for (int i = w.slots[SLOT_SCROLL_FIRST].integer; i < end && i < w.control_count; ++i) {
    Control& c = *w.controls[i];
    c.offset_both = 1;
    c.offset_x = 0.0f;
    c.offset_y = offset;
  }
  w.dirty = 1;
  w.relayout();
}

void child_changed(Window& w) {
  Window* child = hit_child_of(w);
  if (!child) return;
  if (child == w.slots[SLOT_SCROLL_SLIDER].window) {
    scroll(w, child->slider_get());
    return;
  }
  Robot* robot = selected_robot();
  int row = input_of_slider(child);
  // The inverse of the mapping in refresh_values: 255 gives 1 and 63.75 gives -0.5.
  if (robot && row != kNoIndex)
    drive_input(*robot, row, (child->slider_get() - kSliderCentre) / kSliderCentre);
}

// A second press on an input slider within the double-click time centres it.
void child_pressed(Window& w) {
  int now = g_platform ? g_platform->now_ms() : now_ms();
  bool twice = w.slots[SLOT_PRESSED_BEFORE].integer &&
               now - w.slots[SLOT_LAST_PRESS_MS].integer < kDoubleClickMs;
  w.slots[SLOT_PRESSED_BEFORE].integer = 1;
  w.slots[SLOT_LAST_PRESS_MS].integer = now;
  Window* child = hit_child_of(w);
  Robot* robot = selected_robot();
  int row = input_of_slider(child);
  if (!twice || !robot || row == kNoIndex) return;
  // The slider's centre and the normalised value 0 are the same position, so both calls must
  // change together.
  child->slider_set(kSliderCentre);
  drive_input(*robot, row, 0.0f);
}

int row_of_box(Control* const (&boxes)[kRobotRows], const Control* clicked) {
  for (int i = 0; i < kRobotRows; ++i)
    if (clicked && boxes[i] == clicked) return i;
  return kNoIndex;
}

// A switch of the robot's; false when the control is none of its check boxes.
bool click_box(Robot& robot, const Control* box) {
  // A box stands in at most one of the three tables, so the order of the searches does not affect
  // the result.
  int row = row_of_box(g_axes.sound_boxes, box);
  float on = box && box->state ? 1.0f : 0.0f;
  if (row != kNoIndex) {
    robot.set_by_variable(robot.sounds.variable[row], on);
    return true;
  }
  if ((row = row_of_box(g_axes.light_boxes, box)) != kNoIndex) {
    robot.set_by_variable(robot.lights.variable[row], on);
    return true;
  }
  if ((row = row_of_box(g_axes.output_boxes, box)) == kNoIndex) return false;
  // A laser is switched through its variable, a magnet by attach and release calls that take the
  // output's row instead.
  if (robot.outputs.kind[row] == OUTPUT_LASER)
    robot.set_by_variable(robot.outputs.variable[row], on);
  else if (on != 0.0f) robot.magnet_attach(row);
  else robot.magnet_release(row);
  return true;
}

void click(Window& w) {
  if (w.pressed_control <= 0 || w.pressed_control > w.control_count) return;
  Control* clicked = w.controls[w.pressed_control - 1];
  Robot* robot = selected_robot();
  // Stays true for the two buttons, so Reset Axes clicks audibly even without a robot; anything
  // else does so only when it is one of the robot's boxes.
  bool known = true;
  if (clicked == w.slots[SLOT_RESET].control) {
    if (robot) robot->reset_axes();
  } else if (clicked == w.slots[SLOT_JOYSTICK].control) {
    g_d3d_app->use_joystick = clicked->state;
  } else {
    known = robot && click_box(*robot, clicked);
  }
  if (known) play_click();
}

}  // namespace

int screen_robot_axes(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    // Reopening builds anew as well, so the rows match the robot selected at that moment.
    case GM_CREATE:
    case GM_REOPEN: build(w); break;
    case GM_CLICK: click(w); break;
    case GM_FRAME: follow(w); break;
    case GM_CHILD_PRESS: child_pressed(w); break;
    case GM_CHILD_CHANGE: child_changed(w); break;
    default: break;
  }
  return 0;
}
