#include "shell/script_gui.h"

#include "gui/gui_manager.h"
#include "scene/scene_proxie.h"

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
  return ScreenId::tools;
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
