// The menu bar of the simulation: its five menus and their entries, each entry opening its
// screen by its place in the table of screens, New emptying the world and Edit Compon handing
// the component editor its file.

#include "support/gui_driver.h"
#include "support/screen_driver.h"

#include "gui/gui_manager.h"
#include "robot/robot.h"
#include "screens/screens.h"
#include "shell/scene.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A screen asked for by its place in the table: a small dialog that knows that place.
template <int N>
int stand_in(Window* w, int message) {
  // Each N makes a function with its own address, so a dialog can be found by the procedure of its
  // screen. The place N is also kept in slot 0, written after test_other has handled the creation.
  int result = test_other(w, message);
  if (message == GM_CREATE) w->slots[0].integer = N;
  return result;
}

// Runs through the places at compile time, one call for each. Places up to ScreenId::start are
// left alone, which relies on the roots standing first in the enum. The void() gives both arms of
// the condition the same type.
template <int... N>
void put_stand_ins(std::integer_sequence<int, N...>) {
  // Every screen but the two roots.
  ((N > static_cast<int>(ScreenId::start)
        ? set_screen_procedure(static_cast<ScreenId>(N), stand_in<N>)
        : void()),
   ...);
}

// Turns an id known at run time into the matching instance of the template by comparing it with
// every N. The result is null when no N equals the id.
template <int... N>
WindowProcedure stand_in_for(ScreenId id, std::integer_sequence<int, N...>) {
  WindowProcedure found = nullptr;
  ((static_cast<int>(id) == N ? found = stand_in<N> : nullptr), ...);
  return found;
}

using AllScreens = std::make_integer_sequence<int, static_cast<int>(ScreenId::count)>;

struct MenuText {
  const char* title;
  std::vector<std::string> entries;
};

// Both the menus and their entries are in screen order, as the tests use a menu's index here to
// work out where to click.
const MenuText kMenus[] = {
    {"Game", {"New", "Load", "Save", "Exit"}},
    {"View", {"Tools", "Axes", "Structure", "Program", "Data", "Log", "Edit"}},
    {"Robot", {"Load Robot", "Load Program", "Edit Robot", "Edit Compon"}},
    {"Options", {"Video", "Sound", "Joystick", "Graphics"}},
    {"Help", {"Keys", "About", "Program"}},
};

// Where a user finds menu m's title and its entry k (1 for the first).
float title_x(float half_width, int m) { return -half_width + 0.3f * m + 0.15f; }
// Rows are 0.08 high and k = 0 is the title's own row, with its middle 0.04 below the top. Entry 3
// therefore lies 0.04 + 0.24 = 0.28 below the top. Across, menu 2 has its middle at 0.75 from the
// left edge.
float entry_y(float half_height, int k) { return half_height - 0.04f - 0.08f * k; }

struct MenuBar : GuiDriver {
  MenuBar() {
    register_screens();
    put_stand_ins(AllScreens{});
    set_screen_procedure(ScreenId::main_menu, screen_main_menu);
    enter_simulation();
  }
  // Moves as a hand would: over the title, which brings the menu down, then to the entry, then the
  // click. Menus count from 0 and entries from 1, since entry 0 would be the title.
  void choose(int menu, int entry) {
    float x = title_x(painter.gui_half_width, menu);
    move(x, entry_y(painter.gui_half_height, 0), false);
    move(x, entry_y(painter.gui_half_height, entry), false);
    click(x, entry_y(painter.gui_half_height, entry));
  }
  // Null when that screen is not open.
  Window* opened(ScreenId id) const { return gui.find_dialog(stand_in_for(id, AllScreens{})); }
  // The texts of a window's menu entries, in order.
  static std::vector<std::string> entries(const Window& w) {
    std::vector<std::string> texts;
    for (int i = 0; i < w.control_count; ++i)
      if (w.controls[i]->type == CTRL_MENU_ITEM) texts.emplace_back(w.controls[i]->text);
    return texts;
  }
};

TEST_F(MenuBar, HasFiveMenusOfThreeTenthsWithTheirEntriesInOrder) {
  EXPECT_EQ(gui.frame_type, FRAME_MENU_BAR);
  // The titles are menu items of the root window itself, while each menu's entries belong to a
  // child window.
  std::vector<std::string> titles = entries(gui);
  ASSERT_EQ(titles.size(), 5u);
  int menus = 0;
  for (int i = 0; i < gui.child_count; ++i) {
    Window& menu = *child(i);
    if (menu.frame_type != FRAME_MENU) continue;
    // Stops before a sixth menu would read past the end of kMenus.
    ASSERT_LT(menus, 5);
    const MenuText& expected = kMenus[menus];
    SCOPED_TRACE(expected.title);
    EXPECT_EQ(titles[menus], expected.title);
    EXPECT_EQ(entries(menu), expected.entries);
    // Entry k is control k + 1: the strip comes first.
    EXPECT_EQ(menu.controls[0]->type, CTRL_MENU_STRIP);
    EXPECT_NEAR(menu.controls[0]->x1, -painter.gui_half_width + 0.3f * menus, 1e-5f);
    EXPECT_NEAR(menu.controls[0]->x2 - menu.controls[0]->x1, 0.3f, 1e-5f);
    ++menus;
  }
  EXPECT_EQ(menus, 5);
  // The hover strip is the top 0.2 units of the view.
  EXPECT_NEAR(gui.frame_rect[1], painter.gui_half_height - 0.2f, 1e-5f);
}

// Game › New and Robot › Edit Compon are not in this table; they act on the world and have their
// tests further down.
TEST_F(MenuBar, EachEntryOpensTheScreenItNames) {
  struct Case {
    int menu, entry;
    ScreenId screen;
  };
  const Case cases[] = {
      {0, 2, ScreenId::load_situation},
      {0, 3, ScreenId::save_situation},
      {0, 4, ScreenId::quit},
      {1, 1, ScreenId::tools},
      {1, 2, ScreenId::robot_axes},
      {1, 3, ScreenId::robot_structure},
      {1, 4, ScreenId::robot_program},
      {1, 5, ScreenId::data},
      {1, 6, ScreenId::robot_log},
      {1, 7, ScreenId::scene_edit},
      {2, 1, ScreenId::load_robot},
      {2, 2, ScreenId::load_program},
      {2, 3, ScreenId::edit_robot},
      {3, 1, ScreenId::video},
      {3, 2, ScreenId::sound},
      {3, 3, ScreenId::joystick},
      {3, 4, ScreenId::graphic_options},
      {4, 1, ScreenId::keys},
      {4, 2, ScreenId::about},
      {4, 3, ScreenId::program_index},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kMenus[c.menu].entries[c.entry - 1]);
    // Each case starts with its screen closed, so a dialog found afterwards was opened by this
    // choice.
    gui.close_transient_dialogs();
    ASSERT_EQ(opened(c.screen), nullptr);
    choose(c.menu, c.entry);
    Window* screen = opened(c.screen);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->visible, 1);
    // The slot tells which place in the table the dialog was made from.
    EXPECT_EQ(screen->slots[0].integer, static_cast<int>(c.screen));
  }
}

TEST_F(MenuBar, AnOpenScreenIsShownAgainNotOpenedTwice) {
  choose(1, 2);  // View › Axes
  Window* axes = opened(ScreenId::robot_axes);
  ASSERT_NE(axes, nullptr);
  // Counted with the dialog open, so a second copy would raise the number.
  int children = gui.child_count;
  choose(1, 2);
  EXPECT_EQ(opened(ScreenId::robot_axes), axes);
  EXPECT_EQ(gui.child_count, children);
  // The dialog already there is told of the second choice by a message, and exactly once.
  EXPECT_EQ(count(axes, GM_REOPEN), 1);
}

TEST_F(MenuBar, EditRobotClosesTheDialogsOnTopFirst) {
  choose(4, 2);  // Help › About
  ASSERT_NE(opened(ScreenId::about), nullptr);
  choose(2, 3);  // Robot › Edit Robot
  EXPECT_EQ(opened(ScreenId::about), nullptr);
  EXPECT_NE(opened(ScreenId::edit_robot), nullptr);
}

TEST_F(MenuBar, AnEntryWhoseScreenIsNotThereDoesNothing) {
  // An empty place in the table must be passed over, not called.
  set_screen_procedure(ScreenId::video, nullptr);
  int children = gui.child_count;
  choose(3, 1);
  EXPECT_EQ(gui.child_count, children);
}

TEST_F(MenuBar, TitlesShowOverTheBarAndHideOverTheView) {
  Control* game = nullptr;
  // The loop ends at the first menu item, which is the title of the first menu.
  for (int i = 0; i < gui.control_count && !game; ++i)
    if (gui.controls[i]->type == CTRL_MENU_ITEM) game = gui.controls[i];
  ASSERT_NE(game, nullptr);
  // 0.15 below the top is under the titles, which end at 0.08, but still inside the strip of 0.2.
  move(0.0f, painter.gui_half_height - 0.15f, false);  // the hover strip below the titles
  EXPECT_TRUE(game->visible);
  move(0.0f, 0.0f, false);
  EXPECT_FALSE(game->visible);
}

// With the world: Game › New and Robot › Edit Compon.
struct MenuBarInTheWorld : ScreenDriver {
  void SetUp() override {
    start_program();
    // The numbers only make two distinct procedures and are not places in the table. They are set
    // before the simulation is entered, so the menus find them.
    set_screen_procedure(ScreenId::edit_components, stand_in<99>);
    set_screen_procedure(ScreenId::about, stand_in<98>);
    leave_start_screen();
    frame();
  }
  void choose(int menu, int entry) {
    float x = title_x(g_painter->gui_half_width, menu);
    move(x, entry_y(g_painter->gui_half_height, 0));
    move(x, entry_y(g_painter->gui_half_height, entry));
    click(x, entry_y(g_painter->gui_half_height, entry));
  }
  int dialogs() const {
    int n = 0;
    for (int i = 0; i < g_gui->child_count; ++i) n += g_gui->children[i]->is_dialog();
    return n;
  }
};

TEST_F(MenuBarInTheWorld, NewWhileRobotsRunEmptiesTheWorldAndLeavesOnlyTheToolbar) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  scene().robots[0]->running = 1;
  choose(4, 2);  // Help › About, a dialog to be closed
  // The toolbar and About.
  ASSERT_EQ(dialogs(), 2);
  choose(0, 1);
  EXPECT_EQ(scene().robot_count, 0);
  EXPECT_NE(scene().land, nullptr);  // a fresh world, not none
  ASSERT_EQ(dialogs(), 1);
  // The one dialog left is also the last child, and its procedure shows that it is the toolbar.
  EXPECT_EQ(g_gui->children[g_gui->child_count - 1]->procedure, screen_tools);
}

TEST_F(MenuBarInTheWorld, EditComponWritesTheSelectedRobotOrAnEmptyFile) {
  // Old contents make the difference visible: with no robot selected the file must be emptied, not
  // left as it was.
  data.write("components/new_component.cfg", "an earlier component\n");
  choose(2, 4);
  EXPECT_EQ(data.read("components/new_component.cfg"), "");
  // The editor is handed its file through the message box's fields: the name without its
  // extension, and an answer of 0 for an empty component or 1 for one written from a robot.
  EXPECT_STREQ(g_painter->msgbox_input, "new_component");
  EXPECT_EQ(g_painter->msgbox_answer, 0);
  EXPECT_NE(g_gui->find_dialog(stand_in<99>), nullptr);

  // Closes the editor, so that finding it at the end proves the second choice opened it.
  g_gui->close_transient_dialogs();
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  scene().select_robot(0);
  choose(2, 4);
  EXPECT_NE(data.read("components/new_component.cfg").find("@"), std::string::npos);
  EXPECT_EQ(g_painter->msgbox_answer, 1);
  EXPECT_NE(g_gui->find_dialog(stand_in<99>), nullptr);
}

}  // namespace
