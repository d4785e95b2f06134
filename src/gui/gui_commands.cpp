// The deferred command: the one GuiCommand a screen left for the next GUI update.

#include "gui/gui_manager.h"

#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

namespace {

// The commands that only open one screen.
struct OpeningCommand {
  int command;
  ScreenId screen;
};

constexpr OpeningCommand kOpenings[] = {
    {GUI_CMD_OPEN_VIDEO, ScreenId::video},
    {GUI_CMD_OPEN_SOUND, ScreenId::sound},
    {GUI_CMD_OPEN_JOYSTICK, ScreenId::joystick},
    {GUI_CMD_OPEN_JOYSTICK_BUTTONS, ScreenId::joystick_buttons},
    {GUI_CMD_OPEN_GRAPHIC_OPTIONS, ScreenId::graphic_options},
    {GUI_CMD_OPEN_KEYS, ScreenId::keys},
    {GUI_CMD_OPEN_ABOUT, ScreenId::about},
    {GUI_CMD_OPEN_PROGRAM_INDEX, ScreenId::program_index},
    {GUI_CMD_OPEN_ROBOT_AXES, ScreenId::robot_axes},
    {GUI_CMD_OPEN_ROBOT_STRUCTURE, ScreenId::robot_structure},
    {GUI_CMD_OPEN_ROBOT_PROGRAM, ScreenId::robot_program},
    {GUI_CMD_OPEN_DATA, ScreenId::data},
    {GUI_CMD_OPEN_ROBOT_LOG, ScreenId::robot_log},
};

// The commands that first close the dialogs on top, then open one screen.
constexpr OpeningCommand kReplacements[] = {
    {GUI_CMD_SHOW_TOOLS, ScreenId::tools},
    {GUI_CMD_EDIT_SCENE, ScreenId::scene_edit},
    {GUI_CMD_EDIT_ROBOT, ScreenId::edit_robot},
    {GUI_CMD_EDIT_COMPONENTS, ScreenId::edit_components},
};

// The three loading screens replace each other.
struct LoadingCommand {
  int command;
  ScreenId opened, closed_a, closed_b;
};

constexpr LoadingCommand kLoadings[] = {
    {GUI_CMD_OPEN_LOAD_SITUATION, ScreenId::load_situation, ScreenId::load_program,
     ScreenId::load_robot},
    {GUI_CMD_OPEN_LOAD_ROBOT, ScreenId::load_robot, ScreenId::load_situation,
     ScreenId::load_program},
    {GUI_CMD_OPEN_LOAD_PROGRAM, ScreenId::load_program, ScreenId::load_situation,
     ScreenId::load_robot},
};

}  // namespace

void Window::notify_parent_selection() {
  if (!parent || !parent->procedure) return;
  parent->hit_child = parent->child_index(this);
  parent->send(GM_CHILD_PRESS);
  parent->send(GM_CHILD_SELECT);
}

void GuiManager::idle_upkeep() {
  SceneProxie& shared = *g_scene_proxie;
  if (shared.gui_typeahead_pending && shared.now_ms - shared.gui_typeahead_time > 500) {
    if (shared.gui_focus_window) shared.gui_focus_window->notify_parent_selection();
    shared.gui_typeahead_pending = 0;
  } else if (shared.gui_list_focus) {
    // Hiding the screen that holds a list takes the keyboard away from the list.
    Window* focus = shared.gui_focus_window;
    shared.gui_list_focus = focus && focus->parent ? focus->parent->visible : 0;
  }
}

void GuiManager::enter_start_screen() {
  frame_type = FRAME_PANEL;
  rebuild_root(ScreenId::start);
}

// The whole GUI in the current colours, the graphic options open again. The scene editor is
// closed with the rest (its world rebuilt) and, when it was open, opens again in edit mode in
// place of the Tools toolbar.
void GuiManager::rebuild_gui() {
  Window* editor = find_dialog(screen_procedure(ScreenId::scene_edit));
  bool editing = editor && editor->visible && in_simulation();
  if (in_simulation()) enter_simulation();
  else enter_start_screen();
  if (editing) {
    close_screen(ScreenId::tools);
    open_screen(ScreenId::scene_edit);
  }
  open_screen(ScreenId::graphic_options);
  g_scene_proxie->console_visible = 1;
}

void GuiManager::process_pending_command() {
  if (!g_painter || !g_scene_proxie) return;
  // Taken before it runs: a command stored while it runs waits for the next update.
  int command = g_painter->pending_command;
  g_painter->pending_command = GUI_CMD_NONE;
  run_command(command);
}

void GuiManager::run_command(int command) {
  SceneProxie& shared = *g_scene_proxie;
  for (const OpeningCommand& opening : kOpenings)
    if (opening.command == command) open_screen(opening.screen);
  for (const OpeningCommand& replacement : kReplacements) {
    if (replacement.command != command) continue;
    close_transient_dialogs();
    open_screen(replacement.screen);
  }
  for (const LoadingCommand& loading : kLoadings) {
    if (loading.command != command) continue;
    shared.set_screen_layout(0);
    close_screen(loading.closed_a);
    close_screen(loading.closed_b);
    open_screen(loading.opened);
  }
  switch (command) {
    case GUI_CMD_NONE: idle_upkeep(); break;
    case GUI_CMD_ENTER_SIMULATION:
      enter_simulation();
      shared.console_visible = 1;
      break;
    case GUI_CMD_ENTER_START_SCREEN: enter_start_screen(); break;
    case GUI_CMD_APPLY_DISPLAY_MODE:
      if (g_d3d_app) g_d3d_app->apply_window_style();
      break;
    case GUI_CMD_PLACE_WINDOW:
      if (g_d3d_app) g_d3d_app->centre_window();
      break;
    case GUI_CMD_SET_LAYOUT: shared.set_screen_layout(g_painter->msgbox_tag); break;
    case GUI_CMD_REBUILD_GUI: rebuild_gui(); break;
    default: break;
  }
}
