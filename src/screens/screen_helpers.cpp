/*
 * Gives the screens their shared steps on a Window: framing it, adding controls, finding a
 * control's slot or index, and holding a pause. Control indexes are 1-based with 0 for none, while
 * slots are 0-based with kNoIndex for none. A pause lives in g_d3d_app->paused, and the screen's
 * claim to it in the integer of one of its slots. hold_pause sets both, forget_lifted_pause drops
 * a claim whose pause has gone, and release_pause lifts the pause only while the claim stands.
 */
#include "screens/screen_helpers.h"

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cmath>

float gui_half_width() { return g_painter ? g_painter->gui_half_width : 1.0f; }
float gui_half_height() { return g_painter ? g_painter->gui_half_height : 1.0f; }

// The serial is compared as well as the pointer, because a new robot can be allocated at a deleted
// one's address. Two nulls match without looking at the serial.
bool is_shown(const ShownRobot& shown, const Robot* robot) {
  return shown.robot == robot && (!robot || shown.serial == robot->serial);
}

void remember(ShownRobot& shown, Robot* robot) {
  shown.robot = robot;
  shown.serial = robot ? robot->serial : 0;
}

Robot* selected_robot() { return g_scene ? g_scene->selected_robot : nullptr; }

void play_click() { g_scene_proxie->play_sound(0, false); }

PanelRect build_panel_frame(Window& w, float half_w, float half_h, float centre_x, float top) {
  float cx = centre_x, cy = top - half_h;
  if (w.use_stored_rect) {
    // Corners x1, y1, x2, y2: {0.2, -0.5, 1.0, 0.5} gives half extents 0.4 and 0.5 and the middle
    // (0.6, 0), so the window moves there.
    const float* r = w.frame_rect;
    half_w = 0.5f * (r[2] - r[0]);
    half_h = 0.5f * (r[3] - r[1]);
    float mx = 0.5f * (r[0] + r[2]), my = 0.5f * (r[1] + r[3]);
    bool own_frame = std::fabs(mx) < 1e-4f && std::fabs(my) < 1e-4f;
    cx = own_frame ? w.position_x() : mx;
    cy = own_frame ? w.position_y() : my;
  }
  w.build_frame(-half_w, -half_h, half_w, half_h, FRAME_DIALOG_RESIZABLE);
  w.set_position(cx, cy);
  return {-half_w, -half_h, half_w, half_h};
}

Control& add_control(Window& w, float x1, float y1, float x2, float y2, int type,
                     const char* text) {
  Control& control = *w.add_control();
  control.set(x1, y1, x2, y2, type);
  control.set_text(text);
  return control;
}

int slot_of_control(const Window& w, int index, int first, int count) {
  if (index <= 0 || index > w.control_count) return kNoIndex;
  for (int i = first; i < first + count && i < kWindowSlots; ++i)
    if (w.slots[i].control == w.controls[index - 1]) return i;
  return kNoIndex;
}

int control_index(const Window& w, const Control* control) {
  for (int i = 0; i < w.control_count; ++i)
    if (w.controls[i] == control) return i + 1;
  return 0;
}

void hold_pause(Window& w, int slot) {
  g_d3d_app->paused = 1;
  w.slots[slot].integer = 1;
}

void release_pause(Window& w, int slot) {
  if (!w.slots[slot].integer) return;
  g_d3d_app->paused = 0;
  w.slots[slot].integer = 0;
}

void forget_lifted_pause(Window& w, int slot) {
  if (!g_d3d_app->paused) w.slots[slot].integer = 0;
}

void tell_no_robot_selected(Window& owner) {
  bool robots = g_scene && g_scene->robot_count > 0;
  if (g_gui)
    g_gui->message_box(&owner, "No Robot Selected",
                       robots ? "You need to select your robot" : "You need to load a robot first",
                       MSGBOX_INFO, 0, nullptr);
}
