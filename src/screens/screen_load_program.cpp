// The Load Program screen: the program files with the chosen one's source; loads it into the
// selected robot, starts a new empty program for it, or deletes a file after a question.

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "platform/atomic_file.h"
#include "platform/file_util.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screen_controls.h"

#include <cstdio>

namespace {

// The values index w.slots, and clicked_slot is given kProgramSlots as its bound, so the count has
// to stay last.
enum ProgramSlot {
  SLOT_LIST,
  SLOT_SOURCE,
  SLOT_CAPTION,
  SLOT_LOAD,
  SLOT_CLOSE,
  SLOT_DELETE,
  SLOT_NEW,
  kProgramSlots
};

// Goes out as the message box's tag and is compared with msgbox_tag when the answer comes back.
enum ProgramQuestion { ASK_DELETE = 1 };

constexpr const char* kNewProgram = "new_program.txt";
constexpr int kProgramLayout = 2;  // the program debugger above the data panel

// The name the delete question was asked about: the answer deletes that file and no other.
char g_delete_name[kControlTextBytes] = {};

Window& list_of(const Window& w) { return *w.slots[SLOT_LIST].window; }

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.build_frame(-1.0f, -1.15f, 1.0f, 1.25f, FRAME_DIALOG_RESIZABLE);
  w.set_title("Load Program");
  add_control(w, -0.95f, 1.02f, -0.55f, 1.12f, CTRL_CAPTION, "Program");
  w.slots[SLOT_LIST].window = &add_framed_child(w, -0.95f, -0.72f, -0.55f, 1.02f, FRAME_LIST);
  w.slots[SLOT_SOURCE].window = &add_framed_child(w, -0.5f, -0.9f, 0.95f, 1.02f, FRAME_TEXT_VIEW);
  w.slots[SLOT_CAPTION].control =
      &add_control(w, -0.5f, 1.02f, 0.95f, 1.12f, CTRL_CAPTION, "Program Source");
  w.slots[SLOT_LOAD].control =
      &add_control(w, -0.95f, -0.9f, -0.55f, -0.77f, CTRL_BUTTON, "Load >>");
  w.slots[SLOT_CLOSE].control = &add_control(w, 0.5f, -1.08f, 0.9f, -0.95f, CTRL_BUTTON, "Close");
  w.slots[SLOT_DELETE].control =
      &add_control(w, -0.5f, -1.08f, -0.1f, -0.95f, CTRL_BUTTON, "Delete");
  w.slots[SLOT_NEW].control = &add_control(w, 0.0f, -1.08f, 0.4f, -0.95f, CTRL_BUTTON, "New");
}

void set_up(Window& w) {
  Window& list = list_of(w);
  // Runs on every reopening and after a deletion, so the old rows go before the folder is read
  // again.
  list.list_clear();
  fill_with_file_names(list, "programs\\*.txt");
}

void show_source(Window& w) {
  const char* name = chosen_item(list_of(w));
  if (!name) return;
  char text[kControlTextBytes];
  std::snprintf(text, sizeof text, "Program - %s", name);
  w.slots[SLOT_CAPTION].control->set_text(text);
  // The 16 extra bytes cover "programs\", ".txt" and the terminator, so a name that fits a
  // control's text is not cut. The caption above has no such room and may lose the end of a long
  // name.
  char path[kControlTextBytes + 16];
  std::snprintf(path, sizeof path, "programs\\%s.txt", name);
  w.slots[SLOT_SOURCE].window->text_view_load_file(path, false);
}

// The selected robot, or null after telling the user why there is none.
Robot* robot_or_say_why(Window& w) {
  Robot* robot = selected_robot();
  if (!robot) tell_no_robot_selected(w);
  return robot;
}

// The window closes and the program debugger's layout is chosen on the next GUI update.
void hand_over(Window& w) {
  w.close();
  if (g_painter) {
    // msgbox_tag doubles as the argument of the pending command: here it carries the layout
    // number, not a question's tag.
    g_painter->msgbox_tag = kProgramLayout;
    g_painter->pending_command = GUI_CMD_SET_LAYOUT;
  }
  play_click();
}

void load(Window& w) {
  const char* name = chosen_item(list_of(w));
  // Asked before the name is checked, so a user without a selected robot is told so even when no
  // file is chosen.
  Robot* robot = robot_or_say_why(w);
  if (!robot || !name) return;
  char file[kControlTextBytes + 8];
  // load_program gets the bare file name, such as "weld.txt", while the file calls elsewhere in
  // this screen use a path with the folder.
  std::snprintf(file, sizeof file, "%s.txt", name);
  robot->load_program(file);
  hand_over(w);
}

void start_new(Window& w) {
  Robot* robot = robot_or_say_why(w);
  if (!robot) return;
  robot->set_program_name(kNewProgram);
  char path[64];
  std::snprintf(path, sizeof path, "programs\\%s", kNewProgram);
  // The empty file has to be on disk before load_program is asked for it. If writing fails, the
  // status line says so and the window stays open, with no hand-over to the debugger.
  if (!write_data_file(path, "")) {
    g_scene_proxie->set_status("Could not write %s", path);
    return;
  }
  robot->load_program(kNewProgram);
  hand_over(w);
}

void ask_delete(Window& w) {
  const char* name = chosen_item(list_of(w));
  if (!name || !g_gui) return;
  // The answer comes later as GM_ANSWER, when another row may be selected, so the name is copied
  // now. For "weld" the question reads "Ok to delete Program [weld.txt]".
  std::snprintf(g_delete_name, sizeof g_delete_name, "%s", name);
  char question[kControlTextBytes + 40];
  std::snprintf(question, sizeof question, "Ok to delete Program [%s.txt]", name);
  g_gui->message_box(&w, "Delete Program", question, MSGBOX_QUESTION, ASK_DELETE, "");
}

void answer(Window& w) {
  // Only answer 1 to this screen's own question goes on to delete; another tag or answer leaves
  // the file and the stored name alone.
  if (!g_painter || g_painter->msgbox_tag != ASK_DELETE || g_painter->msgbox_answer != 1) return;
  if (!g_delete_name[0]) return;
  char path[kControlTextBytes + 16];
  std::snprintf(path, sizeof path, "programs\\%s.txt", g_delete_name);
  g_file_util.delete_file(path);
  // Emptying the name uses up the question: a second answer stops at the check above instead of
  // deleting again.
  g_delete_name[0] = '\0';
  play_click();
  set_up(w);
}

void click(Window& w) {
  switch (clicked_slot(w, kProgramSlots)) {
    case SLOT_LOAD: load(w); break;
    case SLOT_NEW: start_new(w); break;
    case SLOT_DELETE: ask_delete(w); break;
    case SLOT_CLOSE: w.close(); break;
    default: break;
  }
}

}  // namespace

// Creation builds the controls once and then sends GM_REOPEN to fill the list. A later reopening
// keeps the controls and only reads the folder again.
int screen_load_program(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      w.send(GM_REOPEN);
      break;
    case GM_REOPEN: set_up(w); break;
    case GM_CHILD_SELECT:
      if (selecting_child(w) == w.slots[SLOT_LIST].window) show_source(w);
      break;
    case GM_CLICK: click(w); break;
    case GM_ANSWER: answer(w); break;
    default: break;
  }
  return 0;
}
