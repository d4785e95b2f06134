// The menu bar of the simulation and its five drop-down menus. Every entry names the screen it
// opens by its place in the toolkit's table, so an entry whose screen is not in the table yet
// does nothing, and hooking a screen up takes only its line in register_screens.

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "platform/atomic_file.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cstdio>

namespace {

enum class EntryAction {
  open,             // open the screen (shown again when it is open)
  open_alone,       // close the dialogs on top first
  new_world,        // a fresh empty world with the Tools toolbar
  edit_components,  // the component editor on components\new_component.cfg
};

struct MenuEntry {
  const char* text;
  EntryAction action;
  ScreenId screen;
};

using A = EntryAction;
using S = ScreenId;

constexpr MenuEntry kGameEntries[] = {
    {"New", A::new_world, S::tools},
    {"Load", A::open, S::load_situation},
    {"Save", A::open, S::save_situation},
    {"Exit", A::open, S::quit},
};

constexpr MenuEntry kViewEntries[] = {
    {"Tools", A::open, S::tools},
    {"Axes", A::open, S::robot_axes},
    {"Structure", A::open, S::robot_structure},
    {"Program", A::open, S::robot_program},
    {"Data", A::open, S::data},
    {"Log", A::open, S::robot_log},
    {"Edit", A::open, S::scene_edit},
};

// "Edit Compon" is cut to fit the menu's width.
constexpr MenuEntry kRobotEntries[] = {
    {"Load Robot", A::open, S::load_robot},
    {"Load Program", A::open, S::load_program},
    {"Edit Robot", A::open_alone, S::edit_robot},
    {"Edit Compon", A::edit_components, S::edit_components},
};

constexpr MenuEntry kOptionsEntries[] = {
    {"Video", A::open, S::video},
    {"Sound", A::open, S::sound},
    {"Joystick", A::open, S::joystick},
    {"Graphics", A::open, S::graphic_options},
};

constexpr MenuEntry kHelpEntries[] = {
    {"Keys", A::open, S::keys},
    {"About", A::open, S::about},
    {"Program", A::open, S::program_index},
};

struct Menu {
  const char* title;
  WindowProcedure procedure;
  const MenuEntry* entries;
  int count;
};

template <int N>
constexpr int count_of(const MenuEntry (&)[N]) {
  return N;
}

constexpr const char* kNewComponent = "new_component";

// Game › New: the world emptied (a running tutorial ends with it) and built afresh.
void new_world(Window& root) {
  root.close_transient_dialogs();
  if (g_scene) {
    g_scene->clear(true);
    g_scene->populate();
  }
}

// The component editor reads its start from the painter: the selected robot written as the
// component, or an empty file of that name.
void hand_over_new_component() {
  GuiPainter& painter = *g_painter;
  std::snprintf(painter.msgbox_input, sizeof painter.msgbox_input, "%s", kNewComponent);
  Robot* robot = g_scene ? g_scene->selected_robot : nullptr;
  if (robot) {
    robot->save_component_file(kNewComponent);
    painter.msgbox_answer = 1;
    return;
  }
  const char* path = "components\\new_component.cfg";
  if (!write_data_file(path, "")) g_scene_proxie->set_status("Could not write %s", path);
  painter.msgbox_answer = 0;
}

void run_entry(const MenuEntry& entry) {
  GuiManager& root = *g_gui;
  switch (entry.action) {
    case A::open: break;
    case A::open_alone: root.close_transient_dialogs(); break;
    case A::new_world: new_world(root); break;
    case A::edit_components:
      if (g_painter) hand_over_new_component();
      root.close_transient_dialogs();
      break;
  }
  root.open_screen(entry.screen);
}

// Entry k (1 for the first) is control k + 1: the menu's strip comes first.
void click_entry(const Window& menu, const MenuEntry* entries, int count) {
  int index = menu.pressed_control - 2;
  if (!g_gui || index < 0 || index >= count) return;
  run_entry(entries[index]);
}

template <const MenuEntry* Entries, int Count>
int menu_procedure(Window* window, int message) {
  if (message == GM_CLICK) click_entry(*window, Entries, Count);
  return 0;
}

}  // namespace

int screen_menu_game(Window* w, int message) {
  return menu_procedure<kGameEntries, count_of(kGameEntries)>(w, message);
}
int screen_menu_view(Window* w, int message) {
  return menu_procedure<kViewEntries, count_of(kViewEntries)>(w, message);
}
int screen_menu_robot(Window* w, int message) {
  return menu_procedure<kRobotEntries, count_of(kRobotEntries)>(w, message);
}
int screen_menu_options(Window* w, int message) {
  return menu_procedure<kOptionsEntries, count_of(kOptionsEntries)>(w, message);
}
int screen_menu_help(Window* w, int message) {
  return menu_procedure<kHelpEntries, count_of(kHelpEntries)>(w, message);
}

namespace {

const Menu kMenus[] = {
    {"Game", screen_menu_game, kGameEntries, count_of(kGameEntries)},
    {"View", screen_menu_view, kViewEntries, count_of(kViewEntries)},
    {"Robot", screen_menu_robot, kRobotEntries, count_of(kRobotEntries)},
    {"Options", screen_menu_options, kOptionsEntries, count_of(kOptionsEntries)},
    {"Help", screen_menu_help, kHelpEntries, count_of(kHelpEntries)},
};

// The bar's hover strip is the top 0.2 units of the view; the titles are 0.08 high above it.
void build_bar(Window& root) {
  root.clear();
  root.visible = 1;
  float W = g_painter ? g_painter->gui_half_width : 1.0f;
  float H = g_painter ? g_painter->gui_half_height : 1.0f;
  root.build_frame(-W, H - 0.2f, W, H, FRAME_MENU_BAR);
  for (const Menu& menu : kMenus) {
    int before = root.child_count;
    root.add_menu(menu.title, menu.procedure);
    if (root.child_count == before) continue;
    Window& drop_down = *root.children[root.child_count - 1];
    for (int i = 0; i < menu.count; ++i) drop_down.add_menu_item(menu.entries[i].text);
  }
}

}  // namespace

int screen_main_menu(Window* window, int message) {
  if (message == GM_CREATE) build_bar(*window);
  return 0;
}
