// The help screens: the key reference, the about text and the Program Index (the language's
// keywords with their help, and the tokens of the selected robot's program described one by
// one), with a row of tabs between them and to the manual.

#include "screens/screens.h"

#include "screens/screen_controls.h"

#include "gui/gui_manager.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "platform/resource_store.h"
#include "platform/shell_open.h"
#include "program/keywords.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

enum HelpSlot {
  SLOT_VIEW = 0,  // Keys and About: the text view; Program Index: the description view
  SLOT_LIST = 1,  // Program Index: the keyword list
  SLOT_TABS = 2,  // the four tabs, in order
};
constexpr int kTabs = 4;

struct Tab {
  const char* text;
  float x1, x2;
  int command;  // 0: the manual
};
constexpr Tab kTabRow[kTabs] = {{"Keys", -0.65f, -0.35f, GUI_CMD_OPEN_KEYS},
                                {"About", -0.3f, 0.0f, GUI_CMD_OPEN_ABOUT},
                                {"Program", 0.05f, 0.35f, GUI_CMD_OPEN_PROGRAM_INDEX},
                                {"Manual", 0.4f, 0.7f, 0}};

constexpr const char* kManual = "help\\index.htm";

// The language help's entries: entry k runs from starts[k] up to ends[k + 1]. Built once a run.
constexpr int kHelpStarts = 82, kHelpEnds = 83;
constexpr int kHelpEntryChars = 2048;
constexpr int kSeparatorRun = 10;  // a run of '=' longer than this separates entries
struct HelpIndex {
  const char* text = nullptr;
  int size = 0;
  int starts[kHelpStarts] = {};
  int ends[kHelpEnds] = {};
  int count = 0;
  bool built = false;
};
HelpIndex g_help_index;

// A run's first '=' marks the end of the entry being read (a later run overrides a shorter one
// inside the entry); the first other character after a separator starts the next entry.
void build_help_index() {
  HelpIndex& index = g_help_index;
  if (index.built) return;
  index = HelpIndex();
  index.built = true;
  ResourceBytes bytes = find_resource(kTextLanguageHelp, ResourceType::text);
  if (!bytes.found()) {
    app_log("No language help (text resource %d)", kTextLanguageHelp);
    return;
  }
  index.text = reinterpret_cast<const char*>(bytes.data);
  index.size = static_cast<int>(bytes.size);
  int run = 0;
  for (int i = 0; i < index.size; ++i) {
    if (index.text[i] == '=') {
      if (run++ == 0 && index.count < kHelpEnds) index.ends[index.count] = i;
      continue;
    }
    if (run > kSeparatorRun && index.count < kHelpStarts) index.starts[index.count++] = i;
    run = 0;
  }
}

// Help entry k, cut to its limit; empty when the entry ends before it starts or is not there.
void help_entry(int k, char* out, int size) {
  const HelpIndex& index = g_help_index;
  out[0] = '\0';
  if (k < 0 || k >= kHelpStarts || !index.text) return;
  int start = index.starts[k];
  int length = std::min({index.ends[k + 1] - start, kHelpEntryChars, size - 1});
  if (length <= 0) return;
  std::memcpy(out, index.text + start, static_cast<size_t>(length));
  out[length] = '\0';
}

void add_tab_row(Window& w) {
  for (int i = 0; i < kTabs; ++i) {
    const Tab& tab = kTabRow[i];
    w.slots[SLOT_TABS + i].control =
        &add_control(w, tab.x1, -1.1f, tab.x2, -1.0f, CTRL_TAB, tab.text);
  }
}

// The manual in the user's browser; a missing manual is only reported.
void open_manual() {
  std::filesystem::path real;
  if (!resolve_data_path(kManual, real) || !std::filesystem::is_regular_file(real)) {
    g_scene_proxie->set_status("No manual: %s is missing", kManual);
    return;
  }
  shell_open(real.string());
}

// A tab opens its screen on the next frame (or the manual) and this screen hides itself.
void on_tab_click(Window& w) {
  const Control* pressed = clicked_control(w);
  for (int i = 0; i < kTabs; ++i) {
    if (w.slots[SLOT_TABS + i].control != pressed) continue;
    if (kTabRow[i].command) g_painter->pending_command = kTabRow[i].command;
    else open_manual();
    w.visible = 0;
    return;
  }
}

// Keys and About: one text view with a text resource.
void build_text_screen(Window& w, const char* title, int text_id, bool fixed_font) {
  w.clear();
  w.visible = 1;
  w.build_frame(-0.7f, -1.0f, 0.7f, 1.08f, FRAME_DIALOG_RESIZABLE);
  w.set_title(title);
  Window& view = add_framed_child(w, -0.65f, -0.95f, 0.65f, 0.95f, FRAME_TEXT_VIEW);
  w.slots[SLOT_VIEW].window = &view;
  if (Control* area = view.first_control(CTRL_TEXT_AREA)) {
    area->fixed_font = fixed_font ? 1 : 0;
    if (!g_painter->load_text_resource(text_id, area->text, area->text_capacity()))
      app_log("No text resource %d for \"%s\"", text_id, title);
  }
  view.relayout();
  add_tab_row(w);
}

int text_screen(Window& w, int message, const char* title, int text_id, bool fixed_font) {
  switch (message) {
    case GM_CREATE: build_text_screen(w, title, text_id, fixed_font); break;
    case GM_CLICK: on_tab_click(w); break;
    default: break;
  }
  return 0;
}

Control* description_area(const Window& w) {
  return w.slots[SLOT_VIEW].window ? w.slots[SLOT_VIEW].window->first_control(CTRL_TEXT_AREA)
                                   : nullptr;
}

void build_program_index(Window& w) {
  w.clear();
  w.visible = 1;
  w.build_frame(-0.8f, -1.0f, 0.8f, 1.08f, FRAME_DIALOG_RESIZABLE);
  w.set_title("Program Index - Press F1 for next token");
  add_control(w, -0.75f, 0.85f, -0.45f, 0.95f, CTRL_CAPTION, "Keyword");
  Window& list = add_framed_child(w, -0.75f, -0.95f, -0.45f, 0.85f, FRAME_LIST);
  for (int k = 1; k < kKeywordCount; ++k) list.list_add(g_keywords[k]);
  w.slots[SLOT_LIST].window = &list;
  add_control(w, -0.42f, 0.85f, 0.75f, 0.95f, CTRL_CAPTION, "Description");
  w.slots[SLOT_VIEW].window = &add_framed_child(w, -0.42f, -0.95f, 0.75f, 0.85f, FRAME_TEXT_VIEW);
  build_help_index();
  add_tab_row(w);
  w.send(GM_REOPEN);
}

// The next token of the selected robot's program line, with the help of a keyword after it.
void describe_next_token(Window& w) {
  Robot* robot = g_scene ? g_scene->selected_robot : nullptr;
  Control* area = description_area(w);
  if (!robot || !robot->program || !area || !area->text) return;
  char title[kControlTextBytes];
  std::snprintf(title, sizeof title, "Program Index - Line %d Token %d - press F1 for next",
                g_help_line, g_help_token);
  w.set_title(title);
  int k =
      robot->program->describe_token(g_help_line, g_help_token, area->text, area->text_capacity());
  g_help_token = k < -1 ? 0 : g_help_token + 1;
  if (k >= 1 && k <= kKeywordCount) {
    char entry[kHelpEntryChars + 1];
    help_entry(k - 1, entry, sizeof entry);
    size_t length = std::strlen(area->text);
    std::snprintf(area->text + length, static_cast<size_t>(area->text_capacity()) - length, "%s",
                  entry);
  }
  w.slots[SLOT_VIEW].window->relayout();
}

// A keyword chosen in the list: its help in the description view.
void show_keyword_help(Window& w) {
  Window* list = w.slots[SLOT_LIST].window;
  Window* view = w.slots[SLOT_VIEW].window;
  if (!list || !view || list->list_selected_index() < 0) return;
  char entry[kHelpEntryChars + 1];
  help_entry(std::min(list->list_selected_index(), kKeywordCount), entry, sizeof entry);
  view->text_view_set_text(entry);
}

}  // namespace

int screen_keys(Window* window, int message) {
  return text_screen(*window, message, "Keys and controls", kTextKeys, true);
}

int screen_about(Window* window, int message) {
  char title[kControlTextBytes];
  std::snprintf(title, sizeof title, "%s %s", g_d3d_app->title, g_d3d_app->version_text);
  return text_screen(*window, message, title, kTextAbout, false);
}

int screen_program_index(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: build_program_index(w); break;
    case GM_REOPEN: describe_next_token(w); break;
    case GM_CLICK: on_tab_click(w); break;
    case GM_CHILD_SELECT: show_keyword_help(w); break;
    default: break;
  }
  return 0;
}
