// The Robot Menu: the pop-up that a right click on the selected robot opens at the mouse. It
// hides itself at the first once-a-second check that finds the mouse off its buttons.

#include "screens/screens.h"

#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screen_controls.h"
#include "shell/scene.h"

namespace {

enum MenuSlot {
  SLOT_LOAD_PROGRAM,
  SLOT_EDIT_PROGRAM,
  SLOT_SHOW_AXES,
  SLOT_EDIT_ROBOT,
  SLOT_REMOVE_ROBOT,
  kMenuSlots
};

constexpr const char* kCaptions[kMenuSlots] = {"Load Program", "Edit Program", "Show Axes",
                                               "Edit Robot", "Remove Robot"};
constexpr int kHoverCheckMs = 1000;

// When the menu next checks whether the mouse is still on it.
int g_robot_menu_hide_time = 0;

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.build_frame(-0.1f, -0.5f, 0.3f, 0.1f, FRAME_PANEL);
  // A dialog to the toolkit: it comes to the top when clicked and Esc closes it.
  w.frame_type = FRAME_DIALOG_RESIZABLE;
  for (int i = 0; i < kMenuSlots; ++i) {
    float top = 0.1f - 0.1f * static_cast<float>(i);
    w.slots[i].control = &add_control(w, -0.1f, top - 0.1f, 0.3f, top, CTRL_BUTTON, kCaptions[i]);
  }
  if (Control* body = w.first_control(CTRL_BODY)) body->y1 = -0.4f;
  g_robot_menu_hide_time = g_scene_proxie->now_ms + kHoverCheckMs;
  w.wants_frame = 1;
}

// Removes the selected robot; false when it is not in the scene's list.
bool remove_selected_robot() {
  Scene* scene = g_scene;
  if (!scene || scene->robot_count == 0 || !scene->selected_robot) return false;
  for (int i = 0; i < scene->robot_count; ++i) {
    if (scene->robots[i] != scene->selected_robot) continue;
    SceneProxie& shared = *g_scene_proxie;
    shared.editor_clear_selection();
    scene->remove_robot(i);
    shared.set_screen_layout(0);
    play_click();
    return true;
  }
  return false;
}

void click(Window& w) {
  SceneProxie& shared = *g_scene_proxie;
  switch (clicked_slot(w, kMenuSlots)) {
    case SLOT_LOAD_PROGRAM:
      if (g_painter) g_painter->pending_command = GUI_CMD_OPEN_LOAD_PROGRAM;
      break;
    case SLOT_EDIT_PROGRAM: shared.set_screen_layout(2); break;
    case SLOT_SHOW_AXES: shared.set_screen_layout(1); break;
    case SLOT_EDIT_ROBOT:
      if (g_painter) g_painter->pending_command = GUI_CMD_EDIT_ROBOT;
      break;
    case SLOT_REMOVE_ROBOT:
      if (!remove_selected_robot()) return;  // nothing happened: the menu stays
      break;
    default: return;
  }
  w.visible = 0;
}

void check_hover(Window& w) {
  SceneProxie& shared = *g_scene_proxie;
  if (shared.now_ms <= g_robot_menu_hide_time) return;
  g_robot_menu_hide_time = shared.now_ms + kHoverCheckMs;
  w.visible = w.hovered_control > 0 ? 1 : 0;
  shared.editor_clear_selection();
  if (g_scene && g_scene->camera.target) g_scene->camera.target->show_bounds = true;
}

}  // namespace

int screen_robot_menu(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: build(w); break;
    case GM_CLICK: click(w); break;
    case GM_FRAME: check_hover(w); break;
    case GM_REOPEN: g_robot_menu_hide_time = g_scene_proxie->now_ms + kHoverCheckMs; break;
    default: break;
  }
  return 0;
}
