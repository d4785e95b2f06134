// The help screens as a user reaches them: K and F1 through the scene's hotkeys, the tabs between
// the screens and to the manual, the keyword index and the tokens of the selected robot's line.

#include "support/gui_driver.h"
#include "support/recording_opener.h"
#include "support/temp_data_folder.h"

#include "platform/resource_ids.h"
#include "platform/resource_store.h"
#include "platform/virtual_keys.h"
#include "program/keywords.h"
#include "program/program.h"
#include "render/gui_command.h"
#include "robot/robot.h"
#include "screens/screens.h"
#include "shell/scene.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string text_resource(int id) {
  ResourceBytes bytes = find_resource(id, ResourceType::text);
  return bytes.found() ? std::string(reinterpret_cast<const char*>(bytes.data), bytes.size) : "";
}

// The language help cut at its separator lines (lines of more than ten '='), read line by line:
// entry k is what stands between separator k and separator k + 1, from the line end after the
// first up to the second.
std::vector<std::string> help_entries() {
  std::string text = text_resource(kTextLanguageHelp);
  std::vector<std::string> entries;
  std::string current;
  bool started = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    bool separator = line.size() > 10 && line.find_first_not_of('=') == std::string::npos;
    if (separator) {
      if (started) entries.push_back(current);
      current = "\n";  // the entry starts with the line end after its separator
      started = true;
    } else {
      current += line + "\n";
    }
  }
  return entries;
}

struct HelpScreens : GuiDriver {
  HelpScreens() {
    register_screens();
    std::snprintf(app.title, sizeof app.title, "%s", "Quorvane");
    std::snprintf(app.version_text, sizeof app.version_text, "%s", "1.0");
    g_scene = scene.get();
    set_view(1024, 768);  // room for the tabs below the screens
    enter_simulation();
    g_help_line = g_help_token = 0;
  }
  ~HelpScreens() override {
    gui.clear();
    g_scene = nullptr;
  }
  void open(ScreenId id) {
    gui.open_screen(id);
    frame();
  }
  void hotkey(int key) {
    scene->on_key_down(key, false);
    frame();
  }
  Window* shown(WindowProcedure p) const {
    Window* w = gui.find_dialog(p);
    return w && w->visible ? w : nullptr;
  }
  static const char* title(const Window* w) { return w->first_control(CTRL_TITLE)->text; }
  static const char* view_text(const Window* w, int child) {
    return w->children[child]->first_control(CTRL_TEXT_AREA)->text;
  }
  // A click on a tab, without the frame that would run the command it leaves.
  void tab_click(const Window* w, const char* text) {
    for (int i = 0; i < w->control_count; ++i) {
      const Control& c = *w->controls[i];
      if (c.type != CTRL_TAB || std::strcmp(c.text, text) != 0) continue;
      int x = px((c.x1 + c.x2) / 2), y = py((c.y1 + c.y2) / 2);
      ASSERT_LT(y, height) << "the tab lies outside the view";
      gui.mouse_down(x, y, 1);
      gui.mouse_up(x, y, 0);
      return;
    }
    FAIL() << "no tab " << text;
  }
  // The selected robot, its program compiled from text.
  void select_robot_with(const char* text) {
    ASSERT_NE(robot.program, nullptr);
    robot.program->clear();
    robot.program->set_source(text, static_cast<int>(std::strlen(text)));
    robot.program->compile();
    robot.program->reset();
    scene->selected_robot = &robot;
  }

  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  Robot robot;
};

TEST_F(HelpScreens, KShowsTheKeyReferenceInTheFixedFontAndHidesItAgain) {
  hotkey('K');
  Window* keys = shown(screen_keys);
  ASSERT_NE(keys, nullptr);
  EXPECT_STREQ(title(keys), "Keys and controls");
  ASSERT_EQ(keys->child_count, 1);
  EXPECT_EQ(view_text(keys, 0), text_resource(kTextKeys));
  EXPECT_EQ(keys->children[0]->first_control(CTRL_TEXT_AREA)->fixed_font, 1);
  hotkey('K');
  EXPECT_EQ(shown(screen_keys), nullptr);
}

TEST_F(HelpScreens, AboutShowsTheAboutTextUnderTheNameAndVersion) {
  gui.open_screen(ScreenId::about);
  Window* about = shown(screen_about);
  ASSERT_NE(about, nullptr);
  EXPECT_STREQ(title(about), "Quorvane 1.0");
  EXPECT_EQ(view_text(about, 0), text_resource(kTextAbout));
  EXPECT_EQ(about->children[0]->first_control(CTRL_TEXT_AREA)->fixed_font, 0);
}

// A tab of one help screen: the screen hides (still there, not closed) and, on the next
// frame, the tab's screen opens.
struct TabCase {
  ScreenId from;
  WindowProcedure from_procedure;
  const char* tab;
  int command;
  WindowProcedure opened;
};

TEST_F(HelpScreens, ATabHidesItsScreenAndTheNextFrameOpensTheTabsScreen) {
  const TabCase cases[] = {
      {ScreenId::keys, screen_keys, "Program", GUI_CMD_OPEN_PROGRAM_INDEX, screen_program_index},
      {ScreenId::keys, screen_keys, "About", GUI_CMD_OPEN_ABOUT, screen_about},
      {ScreenId::about, screen_about, "Keys", GUI_CMD_OPEN_KEYS, screen_keys},
      {ScreenId::program_index, screen_program_index, "About", GUI_CMD_OPEN_ABOUT, screen_about},
      {ScreenId::program_index, screen_program_index, "Keys", GUI_CMD_OPEN_KEYS, screen_keys},
      {ScreenId::about, screen_about, "Program", GUI_CMD_OPEN_PROGRAM_INDEX, screen_program_index},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.tab);
    gui.close_screen(ScreenId::keys);
    gui.close_screen(ScreenId::about);
    gui.close_screen(ScreenId::program_index);
    open(c.from);
    Window* from = gui.find_dialog(c.from_procedure);
    ASSERT_NE(from, nullptr);
    painter.pending_command = 0;
    tab_click(from, c.tab);
    EXPECT_EQ(from->visible, 0);
    EXPECT_EQ(gui.find_dialog(c.from_procedure), from);
    EXPECT_EQ(painter.pending_command, c.command);
    frame();
    EXPECT_EQ(from->visible, 0);
    EXPECT_NE(shown(c.opened), nullptr);
  }
}

TEST_F(HelpScreens, TheTabsHangBelowTheScreenInTheirRow) {
  gui.open_screen(ScreenId::keys);
  Window* keys = shown(screen_keys);
  std::vector<std::string> tabs;
  for (int i = 0; i < keys->control_count; ++i) {
    const Control& c = *keys->controls[i];
    if (c.type != CTRL_TAB) continue;
    tabs.emplace_back(c.text);
    EXPECT_FLOAT_EQ(c.y1, -1.1f);
    EXPECT_FLOAT_EQ(c.y2, -1.0f);
  }
  EXPECT_EQ(tabs, (std::vector<std::string>{"Keys", "About", "Program", "Manual"}));
}

TEST_F(HelpScreens, ManualOpensTheHtmlManualOutsideAndHidesTheScreen) {
  TempDataFolder data;
  RecordingOpener opener(data.path());
  data.write("help/index.htm", "<html></html>");
  open(ScreenId::about);
  tab_click(gui.find_dialog(screen_about), "Manual");
  EXPECT_EQ(shown(screen_about), nullptr);
  EXPECT_EQ(painter.pending_command, 0);
  EXPECT_EQ(opener.seen(), "1|" + (data.path() / "help" / "index.htm").string() + "\n");
}

TEST_F(HelpScreens, ManualWithoutTheFileOnlySaysSo) {
  TempDataFolder data;
  RecordingOpener opener(data.path());
  open(ScreenId::keys);
  tab_click(gui.find_dialog(screen_keys), "Manual");
  EXPECT_EQ(shown(screen_keys), nullptr);
  EXPECT_STREQ(proxie.status_text, "No manual: help\\index.htm is missing");
  EXPECT_EQ(opener.seen(), "");
}

TEST_F(HelpScreens, TheIndexListsTheKeywordsAndShowsEachOnesHelp) {
  std::vector<std::string> entries = help_entries();
  ASSERT_EQ(entries.size(), static_cast<size_t>(kKeywordCount - 1));
  hotkey(VK_F1);
  Window* index = shown(screen_program_index);
  ASSERT_NE(index, nullptr);
  Window* list = index->children[0];
  ASSERT_EQ(list->list_count(), kKeywordCount - 1);
  // The first keyword by a click, as a user chooses it.
  const Control& first = *list->controls[list->first_item_index()];
  EXPECT_STREQ(first.text, g_keywords[1]);
  click((first.x1 + first.x2) / 2, (first.y1 + first.y2) / 2);
  EXPECT_EQ(view_text(index, 1), entries[0]);
  for (int i = 1; i < kKeywordCount - 1; ++i) {
    SCOPED_TRACE(g_keywords[i + 1]);
    EXPECT_STREQ(list->controls[list->first_item_index() + i]->text, g_keywords[i + 1]);
    list->list_select_index(i);
    list->notify_parent_selection();
    EXPECT_EQ(view_text(index, 1), entries[i]);
  }
}

// The description view shows a help entry line by line, about fifty-five characters of the
// normal font wide at any resolution (the font scales with the view); a longer line is cut at its
// right edge, so every line of the language help is wrapped to fit.
TEST_F(HelpScreens, EveryLineOfTheLanguageHelpFitsTheDescriptionView) {
  constexpr size_t kViewColumns = 52;
  std::vector<std::string> entries = help_entries();
  ASSERT_FALSE(entries.empty());
  for (size_t i = 0; i < entries.size(); ++i) {
    std::istringstream lines(entries[i]);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), kViewColumns) << "entry " << i << ": " << line;
  }
}

TEST_F(HelpScreens, F1WalksTheTokensOfTheLineAndStartsOverAfterItsEnd) {
  std::vector<std::string> entries = help_entries();
  select_robot_with("a = b + 1\r\n");
  robot.program->set_variable(robot.program->find_variable("b"), 2.5f);
  const std::string expected[] = {
      "[a = 0.00] is a variable\n", "[=] is a keyword\n" + entries[KW_ASSIGN - 1],
      "[b = 2.50] is a variable\n", "[+] is a keyword\n" + entries[KW_PLUS - 1],
      "[1.000] is a number\n",      "End of line\n",
      "[a = 0.00] is a variable\n",
  };
  int token = 0;
  for (const std::string& text : expected) {
    SCOPED_TRACE(text);
    hotkey(VK_F1);
    Window* index = shown(screen_program_index);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(view_text(index, 1), text);
    char title_text[96];
    std::snprintf(title_text, sizeof title_text,
                  "Program Index - Line 0 Token %d - press F1 for next", token);
    EXPECT_STREQ(title(index), title_text);
    token = text == "End of line\n" ? 0 : token + 1;
    EXPECT_EQ(g_help_token, token);
  }
}

TEST_F(HelpScreens, WithoutASelectedRobotTheIndexShowsOnlyTheKeywords) {
  hotkey(VK_F1);
  hotkey(VK_F1);
  Window* index = shown(screen_program_index);
  ASSERT_NE(index, nullptr);
  EXPECT_STREQ(title(index), "Program Index - Press F1 for next token");
  EXPECT_STREQ(view_text(index, 1), "");
  EXPECT_EQ(g_help_token, 0);
}

TEST_F(HelpScreens, KAndF1CloseTheOtherHelpScreens) {
  open(ScreenId::about);
  hotkey(VK_F1);
  EXPECT_EQ(shown(screen_about), nullptr);
  ASSERT_NE(shown(screen_program_index), nullptr);
  hotkey('K');
  EXPECT_EQ(shown(screen_program_index), nullptr);
  ASSERT_NE(shown(screen_keys), nullptr);
  open(ScreenId::about);
  hotkey(VK_F1);
  EXPECT_EQ(shown(screen_keys), nullptr);
  EXPECT_EQ(shown(screen_about), nullptr);
  EXPECT_NE(shown(screen_program_index), nullptr);
}

TEST_F(HelpScreens, KDoesNothingWhileAListHasTheKeyboard) {
  proxie.gui_list_focus = 1;
  hotkey('K');
  EXPECT_EQ(gui.find_dialog(screen_keys), nullptr);
  hotkey(VK_F1);  // function keys always act
  EXPECT_NE(shown(screen_program_index), nullptr);
}

}  // namespace
