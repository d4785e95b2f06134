// "Load Situation": the saved situations with the picture and the description of the chosen
// one; Load >> replaces the world by it, New starts an empty world, Delete asks first and then
// removes the situation and its picture. From the start screen Load >> and New also enter the
// simulation.

#include "screens/screen_controls.h"
#include "screens/screens.h"
#include "screens/situation_names.h"

#include "gui/gui_manager.h"
#include "platform/file_util.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cstdio>
#include <string>

namespace {

enum LoadSlot {
  SLOT_LIST = 0,
  SLOT_TEXT = 1,
  SLOT_PICTURE = 2,
  SLOT_LOAD = 3,
  SLOT_CANCEL = 4,
  SLOT_DELETE = 5,
  SLOT_NEW = 6,
};

constexpr int kDeleteQuestion = 1;

// The name the delete question asked about: the answer acts on it, whatever is selected then.
std::string g_asked_to_delete;

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.build_frame(-1.12f, -1.22f, 1.12f, 1.25f, FRAME_DIALOG_RESIZABLE);
  w.set_title("Load Situation");
  w.slots[SLOT_LIST].window = &add_framed_child(w, -1.08f, 0.21f, -0.02f, 1.02f, FRAME_LIST);
  add_control(w, -1.08f, 1.02f, -0.02f, 1.12f, CTRL_CAPTION, "Situation");
  w.slots[SLOT_TEXT].window = &add_framed_child(w, -1.08f, -0.9f, 1.06f, 0.02f, FRAME_TEXT_VIEW);
  add_control(w, -1.08f, 0.02f, 1.06f, 0.12f, CTRL_CAPTION, "Description");
  w.slots[SLOT_PICTURE].control = &add_control(w, 0.04f, 0.2f, 1.06f, 1.12f, CTRL_PICTURE, "");
  w.slots[SLOT_LOAD].control = &add_control(w, 0.55f, -1.15f, 1.05f, -1.0f, CTRL_BUTTON, "Load >>");
  w.slots[SLOT_CANCEL].control = &add_control(w, 0.05f, -1.15f, 0.5f, -1.0f, CTRL_BUTTON, "Cancel");
  w.slots[SLOT_DELETE].control =
      &add_control(w, -1.08f, -1.15f, -0.56f, -1.0f, CTRL_BUTTON, "Delete");
  w.slots[SLOT_NEW].control = &add_control(w, -0.5f, -1.15f, -0.05f, -1.0f, CTRL_BUTTON, "New");
}

// The selected situation's name; empty without a selection.
std::string selected_name(const Window& w) {
  const char* chosen = chosen_item(*w.slots[SLOT_LIST].window);
  return chosen ? chosen : "";
}

void preview(Window& w) {
  std::string name = selected_name(w);
  Window& text = *w.slots[SLOT_TEXT].window;
  Control& picture = *w.slots[SLOT_PICTURE].control;
  text.text_view_set_text("");
  if (name.empty()) {
    w.set_title("Load Situation");
    g_d3d_app->release_texture(picture.image);
    return;
  }
  char title[kControlTextBytes];
  std::snprintf(title, sizeof title, "Load Situation - %s", name.c_str());
  w.set_title(title);
  if (g_painter) g_painter->reload_texture(situation_file(name, ".jpg").c_str(), &picture.image);
  text.text_view_load_file(situation_file(name, ".txt").c_str(), true);
}

void refill(Window& w) {
  Window& list = *w.slots[SLOT_LIST].window;
  list.list_clear();
  for (const std::string& name : saved_situation_names()) list.list_add(name.c_str());
  list.list_sort();
  list.list_select_index(0);
  preview(w);
}

// A fresh empty world; from the start screen into the simulation with it.
void start_new(Window& w) {
  g_scene_proxie->play_random_music();
  if (g_d3d_app->start_screen) {
    leave_start_screen();
  } else {
    g_scene->clear(true);
    g_scene->populate();
  }
  w.visible = 0;
}

void load(Window& w, const std::string& name) {
  leave_start_screen();
  g_scene->load_situation(situation_file(name, ".txt").c_str());
  g_scene_proxie->play_random_music();
  w.visible = 0;
}

void ask_to_delete(Window& w, const std::string& name) {
  g_asked_to_delete = name;
  char question[kSituationNameChars + 32];
  std::snprintf(question, sizeof question, "Ok to delete [%s]", name.c_str());
  g_gui->message_box(&w, "Delete Situation", question, MSGBOX_QUESTION, kDeleteQuestion, "");
}

void click(Window& w) {
  const Control* control = clicked_control(w);
  if (!control) return;
  if (control == w.slots[SLOT_CANCEL].control) {
    w.visible = 0;
    return;
  }
  if (control == w.slots[SLOT_NEW].control) {
    start_new(w);
    return;
  }
  bool acts = control == w.slots[SLOT_LOAD].control || control == w.slots[SLOT_DELETE].control;
  if (!acts) return;
  std::string name = selected_name(w);
  if (name.empty()) {
    g_gui->message_box(&w, "Selection Error", "No situation was selected", MSGBOX_INFO, 0, "");
  } else if (control == w.slots[SLOT_LOAD].control) {
    load(w, name);
  } else {
    ask_to_delete(w, name);
  }
}

// Yes to the delete question removes the picture and the situation it asked about.
void answer(Window& w) {
  const GuiPainter& painter = *g_painter;
  std::string name = g_asked_to_delete;
  g_asked_to_delete.clear();
  if (painter.msgbox_tag != kDeleteQuestion || painter.msgbox_answer != 1 || name.empty()) return;
  g_file_util.delete_file(situation_file(name, ".jpg").c_str());
  g_file_util.delete_file(situation_file(name, ".txt").c_str());
  refill(w);
}

}  // namespace

int screen_load_situation(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      refill(w);
      break;
    case GM_REOPEN: refill(w); break;
    case GM_CLICK: click(w); break;
    case GM_ANSWER: answer(w); break;
    case GM_CHILD_PRESS:
      if (selecting_child(w) == w.slots[SLOT_LIST].window) preview(w);
      break;
    default: break;
  }
  return 0;
}
