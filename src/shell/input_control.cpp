/*
 * Turns mouse and key events into the view angles and into picks, drags and rubber-band
 * selections. handle_message first updates the shared drag state (the held buttons, the press
 * point and the start angles) and then calls the press, move or release handler, which reads that
 * state instead of the event. Outside the editor a press selects robots, and a right press can
 * open the robot menu; in the editor the left button picks, drags or spans a rectangle. Press and
 * start values must be current before a drag begins, which is why moves without a button keep
 * refreshing them.
 */
#include "shell/input_control.h"

#include "gui/gui_manager.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "robot/robot.h"
#include "render/gui_painter.h"
#include "scene/camera.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr float kKeyTurn = 0.1f;  // radians per key press

// One whole turn off the angle and its two companions when it left -pi..pi.
void wrap_three(float& angle, float& start, float& look) {
  // All three move together, so their differences, and with them the turn still to make, stay the
  // same. For example 3.2 becomes about -3.08. One call removes a single turn.
  if (angle > kPi) {
    angle -= kTwoPi;
    start -= kTwoPi;
    look -= kTwoPi;
  } else if (angle < -kPi) {
    angle += kTwoPi;
    start += kTwoPi;
    look += kTwoPi;
  }
}

// Tests one bit, while right presses and drags test the whole editor_mode; a mode without this bit
// still blocks those two.
bool in_editor() { return (g_scene_proxie->editor_mode & kEditMode) != 0; }

// The component editor, while it shows, follows the part picked in the view.
void tell_component_editor() {
  Window* editor =
      g_gui ? g_gui->find_dialog(screen_procedure(ScreenId::edit_components)) : nullptr;
  if (editor && editor->visible) editor->send(GM_REFRESH);
}

}  // namespace

InputControl::InputControl(Scene& scene) : scene_(scene) {}

void InputControl::handle_message(const Event& event) {
  switch (event.kind) {
    case EventKind::mouse_move: {
      cursor_x = event.x;
      cursor_y = event.y;
      buttons = held_;
      drag_dx = static_cast<float>(cursor_x - press_x);
      drag_dy = static_cast<float>(cursor_y - press_y);
      if (buttons & MOUSE_RIGHT) {
        // A zoomed-in camera turns more slowly.
        float fov = scene_.camera.fov;
        // Computed from the start angles rather than added up, so returning to the press point
        // restores the view. With yaw_rate -0.005 and a fov of 1, dragging 100 pixels right adds
        // 0.5 to the yaw; a fov of 0.5 halves that.
        view_pitch = start_pitch - drag_dy * pitch_rate * fov;
        view_yaw = start_yaw - drag_dx * yaw_rate * fov;
      } else if (buttons & MOUSE_LEFT) {
        on_mouse_move(cursor_x, cursor_y);
      } else {
        on_mouse_move(cursor_x, cursor_y);
        // Without a button the press point and start angles follow along, so the next drag starts
        // from here.
        press_x = cursor_x;
        press_y = cursor_y;
        start_pitch = view_pitch;
        start_yaw = view_yaw;
      }
      break;
    }
    case EventKind::mouse_down: on_button_down(event); break;
    case EventKind::mouse_up:
      if (event.button == 0) held_ &= ~MOUSE_LEFT;
      else if (event.button == 1) held_ &= ~MOUSE_RIGHT;
      else break;
      cursor_x = event.x;
      cursor_y = event.y;
      // Cleared even if the other button is still down; held_ remembers that one, and the next
      // move copies it back.
      buttons = 0;
      // Must run before the press point moves below, because the rubber band still needs it as its
      // first corner.
      on_mouse_up();
      if (event.button == 0) {
        press_x = cursor_x;
        press_y = cursor_y;
      } else {
        // A right drag may run past half a turn; the angles are brought back into range when it
        // ends.
        wrap_angles();
      }
      break;
    case EventKind::key_down: on_key_down(event); break;
    default: break;
  }
}

void InputControl::on_button_down(const Event& event) {
  int bit = event.button == 0 ? MOUSE_LEFT : event.button == 1 ? MOUSE_RIGHT : 0;
  if (!bit) return;
  int now = g_platform ? g_platform->now_ms() : 0;
  // has_pressed_ keeps the first press from counting as a double click. The button is not
  // compared, so left then right within 299 ms counts too.
  double_click = has_pressed_ && now - last_press_ms_ < kDoubleClickMs;
  has_pressed_ = true;
  last_press_ms_ = now;
  start_pitch = view_pitch;
  start_yaw = view_yaw;
  cursor_x = press_x = event.x;
  cursor_y = press_y = event.y;
  drag_dx = drag_dy = 0.0f;
  held_ |= bit;
  // held_ may contain both buttons, while pressed_ names the one that just went down, and
  // on_mouse_down chooses by it.
  pressed_ = bit;
  buttons = held_;
  on_mouse_down(event.x, event.y);
}

void InputControl::on_key_down(const Event& event) {
  SceneProxie& shared = *g_scene_proxie;
  // Shift is left to other commands, and keys typed into a list or an edit field must not turn the
  // view.
  if (event.shift || shared.gui_list_focus || shared.gui_edit_focus) return;
  bool ctrl = key_held_now(VK_CONTROL);
  int key = event.key;
  if ((ctrl && key == VK_SPACE) || key == VK_NUMPAD5) {
    // The start angles are zeroed too, or a right drag in progress would bring the old view back
    // on its next move.
    view_pitch = view_yaw = start_pitch = start_yaw = 0.0f;
  } else if ((ctrl && key == VK_UP) || key == VK_NUMPAD8) {
    view_pitch += kKeyTurn;
  } else if ((ctrl && key == VK_DOWN) || key == VK_NUMPAD2) {
    view_pitch -= kKeyTurn;
  } else if ((ctrl && key == VK_LEFT) || key == VK_NUMPAD4) {
    view_yaw += kKeyTurn;
  } else if ((ctrl && key == VK_RIGHT) || key == VK_NUMPAD6) {
    view_yaw -= kKeyTurn;
  }
}

void InputControl::wrap_angles() {
  Camera& camera = scene_.camera;
  wrap_three(view_pitch, start_pitch, camera.pitch);
  wrap_three(view_yaw, start_yaw, camera.yaw);
}

void InputControl::on_mouse_down(int x, int y) {
  if (pressed_ == MOUSE_LEFT) on_left_down(x, y);
  else if (pressed_ == MOUSE_RIGHT) on_right_down(x, y);
}

void InputControl::on_left_down(int x, int y) {
  SceneProxie& shared = *g_scene_proxie;
  // A press the GUI took is its own until the button comes up.
  if (shared.gui_mouse_captured) return;
  if (in_editor()) {
    SceneObject* before = shared.current_object;
    shared.editor_pick(static_cast<float>(x), static_cast<float>(y));
    // The refresh is sent when the pick changed the current object; pressing the same part again
    // leaves the editor alone.
    if (shared.current_object != before) tell_component_editor();
    return;
  }
  SceneObject* picked = shared.pick_object(static_cast<float>(x), static_cast<float>(y));
  shared.current_object = picked;
  Robot* robot = scene_.robot_of(picked);
  // Pressing the robot already selected does nothing more, so the camera mode stays. A press on
  // anything else clears the selection.
  if (robot && robot != scene_.selected_robot) select_robot(*robot);
  else if (!robot) shared.editor_clear_selection();
  show_chase_target();
}

void InputControl::on_right_down(int x, int y) {
  SceneProxie& shared = *g_scene_proxie;
  // In any editor mode a right press just turns the view; the drag state for that is already set.
  if (shared.editor_mode != 0) return;
  SceneObject* picked = shared.pick_object(static_cast<float>(x), static_cast<float>(y));
  shared.current_object = picked;
  Robot* robot = scene_.robot_of(picked);
  if (robot) {
    if (robot != scene_.selected_robot) select_robot(*robot);
    if (scene_.selected_robot) open_robot_menu(x, y);
  } else {
    shared.editor_clear_selection();
  }
  show_chase_target();
}

void InputControl::open_robot_menu(int x, int y) {
  float ndc_x = 0.0f, ndc_y = 0.0f;
  if (!g_gui || !g_painter || !g_scene_proxie->pixel_to_ndc(ndc_x, ndc_y, x, y)) return;
  g_gui->open_screen(ScreenId::robot_menu);
  Window* menu = g_gui->find_dialog(screen_procedure(ScreenId::robot_menu));
  if (!menu) return;
  // Normalised coordinates times the half extents give GUI units: 0.5 with a half width of 400 is
  // 200.
  menu->set_position(ndc_x * g_painter->gui_half_width, ndc_y * g_painter->gui_half_height);
  // The mouse rests on the menu's first buttons: hovered from the start, so that the menu
  // stays open until the mouse leaves it.
  g_gui->update_tree_matrices();
  g_gui->mouse_move(x, y, 0);
}

void InputControl::select_robot(Robot& robot) {
  scene_.set_camera_mode(CAMERA_FREE);
  scene_.selected_robot = &robot;
  // The file name up to its first dot, in capitals.
  char name[sizeof robot.file_name];
  int n = 0;
  // Stops one short of the buffer to leave room for the terminator; "arm.v2.x" becomes "ARM". The
  // unsigned cast matters because toupper is undefined for negative characters.
  for (const char* c = robot.file_name; *c && *c != '.' && n + 1 < static_cast<int>(sizeof name);
       ++c)
    name[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  name[n] = '\0';
  g_scene_proxie->set_status("%s Selected", name);
  g_scene_proxie->play_sound(0, false);  // click
}

void InputControl::show_chase_target() {
  if (scene_.camera.target) scene_.camera.target->show_bounds = true;
}

void InputControl::on_mouse_move(int x, int y) {
  SceneProxie& shared = *g_scene_proxie;
  if (!(buttons & MOUSE_LEFT) || shared.gui_mouse_captured || shared.editor_mode == 0) return;
  if (key_held_now(VK_SHIFT)) {
    // The press point is left where it is, as the fixed corner of the rectangle. The flag lasts
    // until the release, even if Shift is let go earlier.
    shared.rubber_band = 1;
    return;
  }
  if (shared.selection_count == 0) return;
  // Each move drags by the distance since the one before.
  shared.editor_drag(static_cast<float>(x), static_cast<float>(y), static_cast<float>(press_x),
                     static_cast<float>(press_y));
  press_x = x;
  press_y = y;
}

// Runs for either button: it hands the mouse back from the GUI and turns a rubber band into a
// selection from the press point to the cursor.
void InputControl::on_mouse_up() {
  SceneProxie& shared = *g_scene_proxie;
  shared.gui_mouse_captured = 0;
  if (shared.rubber_band) {
    shared.editor_select_in_rect(static_cast<float>(press_x), static_cast<float>(press_y),
                                 static_cast<float>(cursor_x), static_cast<float>(cursor_y));
  }
  shared.rubber_band = 0;
}
