// The Tools toolbar at the right edge of the simulation view.

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/resource_ids.h"
#include "program/program.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/toolbar.h"
#include "shell/scene.h"

namespace {

// Button 15 (graphic options) has no tooltip.
constexpr const char* kTooltips[kToolbarButtons] = {
    "Load Situation",
    "Load Robot",
    "Load Program",
    "Show Axes",
    "Show Structure",
    "Show Program",
    "Toggle Layout",
    "Toggle View",
    "Edit Scene",
    "Edit Robot",
    "Go",
    "Break",
    "Restart",
    "Reset Position",
    nullptr,
    "Help",
};

// There is room for one pending command, so posting again before it is taken replaces the earlier
// one.
void post(int command) {
  if (g_painter) g_painter->pending_command = command;
}

void toggle(ScreenId id) {
  if (g_gui) g_gui->toggle_dialog(screen_procedure(id));
}

// Changes just the running flag, so Break leaves axes and program position alone and Go can carry
// on from there.
void set_all_running(bool running) {
  if (!g_scene) return;
  for (int i = 0; i < g_scene->robot_count; ++i) g_scene->robots[i]->running = running ? 1 : 0;
}

// Puts each robot's axes back and rewinds its program if it has one, but leaves it stopped, so Go
// is needed to run again.
void restart_all() {
  if (!g_scene) return;
  for (int i = 0; i < g_scene->robot_count; ++i) {
    Robot& robot = *g_scene->robots[i];
    robot.reset_axes();
    robot.running = 0;
    if (robot.program) robot.program->reset();
  }
}

// Goes further than restart_all by also resetting the physics. The bodies are stopped first, and
// the rebuild comes last so that it sees the axes already reset.
void reset_position() {
  g_scene_proxie->play_sound(0, false);
  g_scene_proxie->clear_log();
  if (g_physics) g_physics->stop_all_bodies();
  restart_all();
  if (g_physics) g_physics->rebuild(true);
}

// Does nothing without a selected robot. The remainder wraps the last mode, kCameraKeyModes - 1,
// back to 0.
void next_camera_mode() {
  if (g_scene && g_scene->selected_robot)
    g_scene->set_camera_mode((g_scene->camera_mode + 1) % kCameraKeyModes);
}

// The case numbers are button positions and must stay in step with kTooltips and the icons. An
// index outside 0 to 15, such as for a click that hit no button, does nothing.
void run_button(Window& w, int index) {
  switch (index) {
    case 0: post(GUI_CMD_OPEN_LOAD_SITUATION); break;
    case 1: post(GUI_CMD_OPEN_LOAD_ROBOT); break;
    case 2: post(GUI_CMD_OPEN_LOAD_PROGRAM); break;
    case 3: toggle(ScreenId::robot_axes); break;
    case 4: toggle(ScreenId::robot_structure); break;
    case 5: toggle(ScreenId::robot_program); break;
    case 6: g_scene_proxie->set_screen_layout(kNextScreenLayout); break;
    case 7: next_camera_mode(); break;
    case 8:
      g_scene_proxie->clear_log();
      toggle(ScreenId::scene_edit);
      // Both edit buttons close this toolbar, after their request has been made.
      w.close();
      break;
    case 9:
      post(GUI_CMD_EDIT_ROBOT);
      w.close();
      break;
    case 10: set_all_running(true); break;
    case 11: set_all_running(false); break;
    case 12: restart_all(); break;
    case 13: reset_position(); break;
    case 14: toggle(ScreenId::graphic_options); break;
    case 15: toggle(ScreenId::keys); break;
    default: break;
  }
}

}  // namespace

int screen_tools(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: build_toolbar(w, kToolsIcons); break;
    case GM_CLICK: run_button(w, clicked_toolbar_button(w)); break;
    case GM_DRAW: draw_toolbar_tooltip(w, kTooltips); break;
    default: break;
  }
  return 0;
}
