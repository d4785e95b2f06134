// The Load Robot screen: the robot and component files on disk and the robots in the scene;
// a turning preview with the description of what is chosen; adds the chosen robot or single
// component where the view meets the ground, removes a loaded robot, deletes a file after a
// question, and hands over to the robot editor.

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "platform/file_util.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/component_preview.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/preview_turntable.h"
#include "screens/screen_controls.h"
#include "shell/scene.h"

#include <cstdio>
#include <cstring>

namespace {

// The values index w.slots, and clicked_slot is given kRobotSlots as its bound, so the count has
// to stay last. Lists and the text view are kept as windows, the picture and buttons as controls.
enum RobotSlot {
  SLOT_ROBOTS,
  SLOT_COMPONENTS,
  SLOT_ADD,
  SLOT_DESCRIPTION,
  SLOT_PICTURE,
  SLOT_LOADED,
  SLOT_REMOVE,
  SLOT_CLOSE,
  SLOT_DELETE,
  SLOT_EDIT,
  kRobotSlots
};

enum Chosen { CHOSEN_NOTHING = 0, CHOSEN_ROBOT = 1, CHOSEN_COMPONENT = 2 };
// The tag carries the kind through the message box, so the answer knows which folder the stored
// name belongs to.
enum RobotQuestion { ASK_DELETE_ROBOT = 1, ASK_DELETE_COMPONENT = 2 };

constexpr int kDescriptionBytes = 16 * 1024;

// What was chosen last, kept for the whole run as the preview is.
int g_chosen = CHOSEN_NOTHING;
// Outlives the window, so GM_CLOSE has to empty it; describe fills it and GM_FRAME turns it.
PreviewTurntable g_preview;
// Rewritten by each describe call before the text view is given it.
char g_description[kDescriptionBytes];
// The name the delete question was asked about: the answer deletes that file and no other.
char g_delete_name[kControlTextBytes] = {};

Window& add_list(Window& w, float x1, float y1, float x2, float y2) {
  return add_framed_child(w, x1, y1, x2, y2, FRAME_LIST);
}

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.build_frame(-1.12f, -1.15f, 1.12f, 1.25f, FRAME_DIALOG);
  w.set_title("Load Robot");
  add_control(w, -1.08f, 1.02f, -0.7f, 1.12f, CTRL_CAPTION, "Robots");
  w.slots[SLOT_ROBOTS].window = &add_list(w, -1.08f, 0.18f, -0.7f, 1.02f);
  add_control(w, -1.08f, 0.02f, -0.7f, 0.12f, CTRL_CAPTION, "Components");
  w.slots[SLOT_COMPONENTS].window = &add_list(w, -1.08f, -0.73f, -0.7f, 0.02f);
  w.slots[SLOT_ADD].control =
      &add_control(w, -1.08f, -0.9f, -0.7f, -0.76f, CTRL_BUTTON, "Add Robot >>");
  w.slots[SLOT_DESCRIPTION].window =
      &add_framed_child(w, -0.65f, -0.9f, 0.65f, 0.02f, FRAME_TEXT_VIEW);
  add_control(w, -0.65f, 0.02f, 0.65f, 0.12f, CTRL_CAPTION, "Description");
  Control& picture = add_control(w, -0.65f, 0.18f, 0.65f, 1.12f, CTRL_PICTURE, "");
  picture.centred = 0;
  w.slots[SLOT_PICTURE].control = &picture;
  add_control(w, 0.7f, 1.02f, 1.08f, 1.12f, CTRL_CAPTION, "Loaded Robots");
  w.slots[SLOT_LOADED].window = &add_list(w, 0.7f, -0.73f, 1.08f, 1.02f);
  w.slots[SLOT_REMOVE].control =
      &add_control(w, 0.7f, -0.9f, 1.08f, -0.76f, CTRL_BUTTON, "<< Remove Robot");
  w.slots[SLOT_CLOSE].control = &add_control(w, 0.25f, -1.08f, 0.65f, -0.95f, CTRL_BUTTON, "Close");
  w.slots[SLOT_DELETE].control =
      &add_control(w, -0.65f, -1.08f, -0.25f, -0.95f, CTRL_BUTTON, "Delete");
  w.slots[SLOT_EDIT].control = &add_control(w, -0.2f, -1.08f, 0.2f, -0.95f, CTRL_BUTTON, "Edit");
}

// Expects SLOT_ROBOTS or SLOT_COMPONENTS; any slot other than SLOT_ROBOTS is filled from the
// components folder.
void fill_files(Window& w, int slot) {
  Window& list = slot_window(w, slot);
  list.list_clear();
  fill_with_file_names(list, slot == SLOT_ROBOTS ? "robots\\*.cfg" : "components\\*.cfg");
}

// Adds one row per robot in scene order. choose_loaded and remove_chosen use the row number
// directly as the robot's index, so sorting the list or skipping a robot would make them act on
// the wrong one.
void refresh_loaded(Window& w) {
  Window& list = slot_window(w, SLOT_LOADED);
  list.list_clear();
  Scene* scene = g_scene;
  for (int i = 0; scene && i < scene->robot_count; ++i) {
    char name[kRobotFileNameChars];
    std::snprintf(name, sizeof name, "%s", scene->robots[i]->file_name);
    // Cuts at the last dot only: "arm.v2.cfg" becomes "arm.v2". A component's name, stored without
    // an extension, stays whole.
    if (char* dot = std::strrchr(name, '.')) *dot = '\0';
    list.list_add(name);
  }
}

// The preview and description of a robot file (kind 1) or a component file (kind 2).
void describe(Window& w, int kind, const char* name) {
  // The old model and text go first, so a file that yields no description shows an empty text and
  // not the previous item's.
  g_preview.empty();
  g_description[0] = '\0';
  // Remembered for the buttons: chosen_file reads it to pick the list, and GM_FRAME to know
  // whether there is anything to turn.
  g_chosen = kind;
  char caption[kControlTextBytes];
  if (kind == CHOSEN_ROBOT) {
    std::snprintf(caption, sizeof caption, "Robot - %s", name);
    describe_robot_file(&g_preview.node(), name, g_description, kDescriptionBytes);
  } else {
    std::snprintf(caption, sizeof caption, "Component - %s", name);
    preview_component_file(&g_preview.node(), name, 0, 0, 0, g_description, kDescriptionBytes);
  }
  Control& picture = slot_control(w, SLOT_PICTURE);
  picture.set_text(caption);
  slot_window(w, SLOT_DESCRIPTION).text_view_set_text(g_description);
  g_preview.render(picture);
}

void choose_loaded(Window& w) {
  Window& list = slot_window(w, SLOT_LOADED);
  int row = list.list_selected_index();
  Scene* scene = g_scene;
  // The scene may have changed since the list was filled, so the row is checked against the
  // present robot count before it is used as an index.
  if (!scene || row < 0 || row >= scene->robot_count) return;
  // The dot tells the kinds apart because add_chosen stores robots as "arm.cfg" and single
  // components as a bare "gripper". The kind decides which file describe opens.
  bool from_robot_file = std::strchr(scene->robots[row]->file_name, '.') != nullptr;
  describe(w, from_robot_file ? CHOSEN_ROBOT : CHOSEN_COMPONENT, chosen_item(list));
  scene->select_robot(row);
}

void choose(Window& w) {
  Window* from = selecting_child(w);
  if (!from) return;
  if (from == w.slots[SLOT_LOADED].window) {
    choose_loaded(w);
    return;
  }
  // Both file lists may have a selected row at once; the list that sent the message decides the
  // kind, which describe then records.
  const char* name = chosen_item(*from);
  if (!name) return;
  if (from == w.slots[SLOT_ROBOTS].window) describe(w, CHOSEN_ROBOT, name);
  if (from == w.slots[SLOT_COMPONENTS].window) describe(w, CHOSEN_COMPONENT, name);
}

// The name the kind chose in its list, or null.
const char* chosen_file(const Window& w) {
  // Picks by the last chosen kind, as each file list keeps its own selection. "Add Robot" and
  // "Delete" both go through here, so they act on the same file.
  if (g_chosen == CHOSEN_ROBOT) return chosen_item(slot_window(w, SLOT_ROBOTS));
  if (g_chosen == CHOSEN_COMPONENT) return chosen_item(slot_window(w, SLOT_COMPONENTS));
  return nullptr;
}

void add_chosen(Window& w) {
  const char* name = chosen_file(w);
  Scene* scene = g_scene;
  if (!name || !scene) return;
  char file[kControlTextBytes + 8];
  // A robot "arm" is passed as "arm.cfg", a component "gripper" without extension. choose_loaded
  // depends on this difference, so the two formats must not be made alike.
  std::snprintf(file, sizeof file, g_chosen == CHOSEN_ROBOT ? "%s.cfg" : "%s", name);
  if (!scene->add_robot(file, true)) g_scene_proxie->set_status("No room for another robot");
  scene->select_robot(scene->robot_count - 1);
  // Refilled after each change to the scene, so that rows and robot indexes agree again.
  refresh_loaded(w);
  play_click();
}

void remove_chosen(Window& w) {
  int row = slot_window(w, SLOT_LOADED).list_selected_index();
  // The list gives a negative row when nothing is selected. Otherwise the row is the robot's
  // index, as refresh_loaded keeps scene order.
  if (!g_scene || row < 0) return;
  g_scene->remove_robot(row);
  refresh_loaded(w);
  play_click();
}

void ask_delete(Window& w) {
  const char* name = chosen_file(w);
  if (!name || !g_gui) return;
  bool robot = g_chosen == CHOSEN_ROBOT;
  // Copied because the answer arrives later as GM_ANSWER, when the selection may have moved. For a
  // robot "arm" the question reads "Ok to delete Robot [arm.cfg]".
  std::snprintf(g_delete_name, sizeof g_delete_name, "%s", name);
  char question[kControlTextBytes + 40];
  std::snprintf(question, sizeof question, "Ok to delete %s [%s.cfg]",
                robot ? "Robot" : "Component", name);
  g_gui->message_box(&w, robot ? "Delete Robot" : "Delete Component", question, MSGBOX_QUESTION,
                     robot ? ASK_DELETE_ROBOT : ASK_DELETE_COMPONENT, "");
}

void answer(Window& w) {
  // Any answer but 1 stops here, and so does one that comes when no question has left a name.
  if (!g_painter || g_painter->msgbox_answer != 1 || !g_delete_name[0]) return;
  int tag = g_painter->msgbox_tag;
  if (tag != ASK_DELETE_ROBOT && tag != ASK_DELETE_COMPONENT) return;
  // The kind comes from the tag and not from g_chosen, which may have changed since the question;
  // otherwise the name could be looked for in the wrong folder.
  bool robot = tag == ASK_DELETE_ROBOT;
  char path[kControlTextBytes + 16];
  std::snprintf(path, sizeof path, "%s\\%s.cfg", robot ? "robots" : "components", g_delete_name);
  g_file_util.delete_file(path);
  // Uses up the question, so a repeated answer deletes nothing.
  g_delete_name[0] = '\0';
  // Only the list of the affected folder is read again; the other one keeps its rows and
  // selection.
  fill_files(w, robot ? SLOT_ROBOTS : SLOT_COMPONENTS);
  if (robot) play_click();
}

void click(Window& w) {
  switch (clicked_slot(w, kRobotSlots)) {
    case SLOT_ADD: add_chosen(w); break;
    case SLOT_REMOVE: remove_chosen(w); break;
    case SLOT_DELETE: ask_delete(w); break;
    case SLOT_EDIT:
      w.close();
      // The editor is not opened from here: the command is left with the painter to be carried out
      // later, after this window has been told to close.
      if (g_painter) g_painter->pending_command = GUI_CMD_EDIT_ROBOT;
      break;
    case SLOT_CLOSE: w.close(); break;
    default: break;
  }
}

// The lists are filled before the selected robot is looked up, because its row must exist to be
// selected. With no scene or no selected robot nothing is chosen, and the preview stays empty.
void create(Window& w) {
  build(w);
  fill_files(w, SLOT_ROBOTS);
  fill_files(w, SLOT_COMPONENTS);
  refresh_loaded(w);
  Scene* scene = g_scene;
  for (int i = 0; scene && i < scene->robot_count; ++i) {
    if (scene->robots[i] != scene->selected_robot) continue;
    Window& loaded = slot_window(w, SLOT_LOADED);
    loaded.list_select_index(i);
    // Replays what a user's click on the row would cause: with hit_child naming the list,
    // GM_CHILD_SELECT runs through choose and choose_loaded, which fill the preview and
    // description.
    w.hit_child = w.child_index(&loaded);
    w.send(GM_CHILD_SELECT);
  }
  // Asks for GM_FRAME, which keeps the preview turning.
  w.wants_frame = 1;
}

}  // namespace

int screen_load_robot(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: create(w); break;
    // Only the loaded robots are listed again, so the choice in the two file lists survives a
    // refresh.
    case GM_REFRESH: refresh_loaded(w); break;
    case GM_CHILD_SELECT: choose(w); break;
    case GM_CLICK: click(w); break;
    case GM_ANSWER: answer(w); break;
    case GM_FRAME:
      g_preview.frame(slot_control(w, SLOT_PICTURE), g_chosen != CHOSEN_NOTHING);
      break;
    // With the choice back at nothing, chosen_file returns null and the frame step is told there
    // is nothing to show until something is chosen again.
    case GM_CLOSE:
      g_preview.empty();
      g_chosen = CHOSEN_NOTHING;
      break;
    default: break;
  }
  return 0;
}
