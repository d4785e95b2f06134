// The robot editor: a robot assembled from components, each moved by its offset, saved as a
// robot file, and handed over to the component editor.

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "platform/atomic_file.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/component.h"
#include "robot/component_preview.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/editor_screens.h"
#include "shell/scene.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Choice tells which list the picture and description were last asked from, and the buttons go by
// it. Remove Comp acts only on CHOSE_COMPONENT, Add Comp only on CHOSE_COMPONENT_FILE, and Edit
// Component takes its name from a different place for each value.
enum Choice : int {
  CHOSE_NOTHING = 0,
  CHOSE_ROBOT_FILE = 1,
  CHOSE_COMPONENT_FILE = 2,
  CHOSE_COMPONENT = 3
};

// Indexes into w.slots. The lists are kept in a slot's window member, while buttons, name, picture
// and description are in its control member, so each must be read with the matching accessor.
// SLOT_SLIDERS stays last because its block runs on past it.
enum Slot : int {
  SLOT_ROBOTS,
  SLOT_COMPONENT_FILES,
  SLOT_EXISTING,
  SLOT_NAME,
  SLOT_PICTURE,
  SLOT_DESCRIPTION,
  SLOT_LOAD,
  SLOT_SAVE,
  SLOT_NEW,
  SLOT_CLOSE,
  SLOT_EDIT_FILE,
  SLOT_EDIT_COMPONENT,
  SLOT_ADD,
  SLOT_REMOVE,
  SLOT_SLIDERS  // three labels, then three sliders
};

// Tags of the questions this screen asks; 1 is the unsaved-work question.
enum Question : int {
  // These come back in msgbox_tag, where on_answer picks the action to resume, so a new question
  // needs both a distinct value here and a case there.
  ASK_REPLACE_FOR_NEW = 2,
  ASK_REPLACE_FOR_REMOVE = 3,
  ASK_REPLACE_FOR_HAND_OVER = 4
};

// The scratch files are named in three forms: with folder and extension here, "new_robot.cfg" for
// loading, and "new_robot" or "new_component" for saving. A rename has to change them all
// together.
constexpr const char* kNewRobotFile = "robots\\new_robot.cfg";
constexpr const char* kNewComponentFile = "components\\new_component.cfg";
constexpr const char* kEmptyRobot =
    "\n// [comp]\tname\tdx\tdy\tdz\n// ------\t----\t--\t--\t--\n\n\n@\n"
    "This robot was saved by the program\n";
constexpr const char* kOffsetFormats[3] = {"Comp X = %4.2f", "Comp Y = %4.2f", "Comp Z = %4.2f"};
constexpr const char* kOffsetCaptions[3] = {"Component X", "Component Y", "Component Z"};

// Kept for the whole run, one set for every opening.
struct EditRobotState {
  int choice = CHOSE_NOTHING;
  bool unsaved = false;
  bool handing_over = false;  // the component editor takes over: leave the world to it
  // The chosen component's offset when a slider was pressed. on_press fills it and on_change
  // measures the sliders from it for the whole drag.
  float drag_base[3] = {};
  // start_preview empties this, the describe or preview call fills it, and show_choice puts it in
  // the text area.
  char description[kTextAreaBytes] = {};
};
EditRobotState g_state;

PreviewTurntable g_preview;
SceneObject& preview_node() { return g_preview.node(); }

// Null without a scene or a selected robot. A row from chosen_component other than kNoIndex
// already implies a robot, so code holding such a row may dereference this directly.
Robot* robot() { return g_scene ? g_scene->selected_robot : nullptr; }
OffsetSliders sliders(Window& w) { return offset_sliders_in(w, SLOT_SLIDERS); }
void click_sound() { g_scene_proxie->play_sound(0, false); }

// Cuts at the last dot only: "scout.v2.cfg" gives "scout.v2", and a name without a dot comes back
// whole.
std::string without_extension(const char* name) {
  std::string text = name;
  size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

void add_button(Window& w, int slot, float x1, float y1, float x2, float y2, const char* text) {
  w.slots[slot].control = &add_control(w, x1, y1, x2, y2, CTRL_BUTTON, text);
}

// caption_y1 is both the top of the list and the bottom of its caption, so the two always touch.
void add_list_with_caption(Window& w, int slot, float x1, float y1, float x2, float y2,
                           float caption_y1, const char* caption) {
  add_control(w, x1, caption_y1, x2, 0.85f, CTRL_CAPTION, caption);
  w.slots[slot].window = &add_framed_child(w, x1, y1, x2, caption_y1, FRAME_LIST);
}

// Only lays out the window and fills the slots. The lists and the preview get their content from
// set_up, which reads those slots and so must come after.
void build(Window& w) {
  build_editor_frame(w, "Edit Robot");
  w.esc_proof = 1;  // Esc would drop the work unasked; Close asks
  add_list_with_caption(w, SLOT_ROBOTS, -1.95f, -0.1f, -1.55f, 0.77f, 0.77f, "Available Robots");
  add_button(w, SLOT_LOAD, -1.5f, 0.73f, -1.15f, 0.85f, "Load Robot");
  add_button(w, SLOT_SAVE, -1.5f, 0.57f, -1.15f, 0.69f, "Save Robot");
  add_button(w, SLOT_NEW, -1.5f, 0.41f, -1.15f, 0.53f, "New Robot");
  add_control(w, -1.5f, 0.29f, -1.15f, 0.37f, CTRL_CAPTION, "Robot Name");
  w.slots[SLOT_NAME].control = &add_control(w, -1.5f, 0.21f, -1.15f, 0.29f, CTRL_EDIT, "");
  add_button(w, SLOT_CLOSE, -1.5f, -0.1f, -1.15f, 0.02f, "Close");
  add_button(w, SLOT_EDIT_FILE, -1.5f, 0.05f, -1.15f, 0.17f, "Edit File");
  w.slots[SLOT_PICTURE].control = &add_preview_picture(w, -1.1f, -0.1f, 0.05f, 0.85f);
  w.slots[SLOT_DESCRIPTION].control = &add_description_area(w, 0.1f, 0.05f, 1.05f, 0.85f);
  add_button(w, SLOT_EDIT_COMPONENT, 0.1f, -0.1f, 1.05f, 0.02f, "Edit Component");
  add_list_with_caption(w, SLOT_COMPONENT_FILES, 1.55f, 0.05f, 1.95f, 0.77f, 0.77f,
                        "Available Comp");
  add_button(w, SLOT_ADD, 1.55f, -0.1f, 1.95f, 0.02f, "Add Comp");
  add_list_with_caption(w, SLOT_EXISTING, 1.1f, 0.05f, 1.5f, 0.77f, 0.77f, "Existing Comp");
  add_button(w, SLOT_REMOVE, 1.1f, -0.1f, 1.5f, 0.02f, "Remove Comp");
  build_offset_sliders(w, SLOT_SLIDERS);
  OffsetSliders block = sliders(w);
  show_captions(block, kOffsetCaptions);
  w.wants_frame = 1;
}

// The description, a fresh picture, and the labels as the choice asks.
void show_choice(Window& w) {
  Control& text = slot_control(w, SLOT_DESCRIPTION);
  text.set_text(g_state.description);
  text.offset_y = 0.0f;
  g_preview.render(slot_control(w, SLOT_PICTURE));
}

// Has to run before the describe or preview call. It clears the old model and text first, so a
// file that yields nothing leaves them blank instead of showing the previous choice under the new
// caption.
void start_preview(Window& w, const char* caption_format, const char* name) {
  g_preview.empty();
  g_state.description[0] = '\0';
  char caption[kControlTextBytes];
  std::snprintf(caption, sizeof caption, caption_format, name);
  slot_control(w, SLOT_PICTURE).set_text(caption);
}

// The row in the Existing list doubles as the component's index in the robot, so list_components
// must run whenever the components change. No robot, no selection, a row past the count or a null
// component gives kNoIndex.
int chosen_component(Window& w) {
  Robot* r = robot();
  int row = slot_window(w, SLOT_EXISTING).list_selected_index();
  return r && row >= 0 && row < r->component_count && r->components[row] ? row : kNoIndex;
}

void choose_component(Window& w) {
  // Set before the row is checked, so CHOSE_COMPONENT alone does not prove that a component is
  // selected. The handlers that use one check the row as well.
  g_state.choice = CHOSE_COMPONENT;
  int row = chosen_component(w);
  if (row == kNoIndex) return;
  const Component& c = *robot()->components[row];
  start_preview(w, "Component - %s", c.name);
  preview_component_file(&preview_node(), c.name, 0, 0, 0, g_state.description,
                         sizeof g_state.description);
  show_choice(w);
  OffsetSliders block = sliders(w);
  show_values(block, kOffsetFormats, c.offset);
}

// Serves selections in the three lists and also a slider being released, which arrives by the same
// route. A null child ends in the slider branch too.
void choose_in(Window& w, const Window* child) {
  if (child == &slot_window(w, SLOT_EXISTING)) return choose_component(w);
  OffsetSliders block = sliders(w);
  const char* name = child ? chosen_text(*child) : "";
  bool file_list =
      child == &slot_window(w, SLOT_ROBOTS) || child == &slot_window(w, SLOT_COMPONENT_FILES);
  if (file_list && !name[0]) return;  // a robot not saved yet is in neither list
  if (child == &slot_window(w, SLOT_ROBOTS)) {
    g_state.choice = CHOSE_ROBOT_FILE;
    start_preview(w, "Robot - %s", name);
    describe_robot_file(&preview_node(), name, g_state.description, sizeof g_state.description);
  } else if (child == &slot_window(w, SLOT_COMPONENT_FILES)) {
    g_state.choice = CHOSE_COMPONENT_FILE;
    start_preview(w, "Component - %s", name);
    preview_component_file(&preview_node(), name, 0, 0, 0, g_state.description,
                           sizeof g_state.description);
  } else {
    centre_sliders(block);  // a slider let go
    return;
  }
  show_choice(w);
  // A file has no offset within the robot, so the labels go back to plain captions.
  // choose_component returns earlier and shows numbers instead.
  show_captions(block, kOffsetCaptions);
}

void select_and_choose(Window& w, int slot, const char* text) {
  slot_window(w, slot).list_select_text(text);
  choose_in(w, &slot_window(w, slot));
}

// The components of the robot and its name, the last component chosen when asked.
void list_components(Window& w, bool choose_last) {
  Window& existing = slot_window(w, SLOT_EXISTING);
  // Cleared before the robot is looked up, so without a robot the list ends up empty rather than
  // stale.
  existing.list_clear();
  Robot* r = robot();
  if (!r) return;
  slot_control(w, SLOT_NAME).set_text(without_extension(r->file_name).c_str());
  for (int i = 0; i < r->component_count; ++i)
    if (r->components[i]) existing.list_add(r->components[i]->name);
  if (!choose_last || existing.list_count() == 0) return;
  existing.list_select_index(existing.list_count() - 1);
  choose_in(w, &existing);
}

// Brings the lists, name and preview in line with the robot in the scene. The lists are filled
// before a name is selected in them. It ends by clearing unsaved, so call it only once the robot
// matches its file or its changes may be forgotten.
void refresh(Window& w) {
  fill_name_list(slot_window(w, SLOT_ROBOTS), "robots\\*.cfg");
  list_components(w, false);
  fill_name_list(slot_window(w, SLOT_COMPONENT_FILES), "components\\*.cfg");
  if (Robot* r = robot()) {
    // A dot in the name marks a robot file: "scout.cfg" is selected as "scout" under the robots,
    // while a bare "arm" is looked for among the component files.
    bool robot_file = std::strchr(r->file_name, '.') != nullptr;
    std::string name = without_extension(r->file_name);
    select_and_choose(w, robot_file ? SLOT_ROBOTS : SLOT_COMPONENT_FILES, name.c_str());
    g_scene->set_camera_mode(CAMERA_CHASE);
    r->reset_axes();
    r->save_pose();
  }
  g_state.unsaved = false;
}

void set_up(Window& w) {
  enter_editor_mode(false);
  Robot* r = robot();
  rebuild_world_with(r ? r->file_name : "new_robot.cfg");
  // refresh looks the robot up again through the scene, so the pointer taken before the rebuild is
  // not used after it.
  refresh(w);
  click_sound();
}

const char* typed_name(Window& w) {
  const char* text = slot_control(w, SLOT_NAME).text;
  return text ? text : "";
}

// Saves under the typed name, with kNoIndex meaning that no component is left out. Typing "scout"
// makes the robot's file name "scout.cfg", and refresh then finds it in the list. When the write
// fails, the file name, lists and unsaved flag all stay as they were, which on_answer relies on.
bool save_robot(Window& w) {
  Robot* r = robot();
  std::string name = typed_name(w);
  if (!r || !r->save_file(name.c_str(), kNoIndex)) return false;
  std::snprintf(r->file_name, sizeof r->file_name, "%s.cfg", name.c_str());
  refresh(w);
  return true;
}

// Writes an empty robot file and loads it like any other. If the write fails, the robot under edit
// is left untouched.
void new_robot(Window& w) {
  if (!write_data_file(kNewRobotFile, std::string(kEmptyRobot))) {
    g_scene_proxie->set_status("Could not write %s", kNewRobotFile);
    return;
  }
  reload_robot("new_robot.cfg");
  refresh(w);
  click_sound();
}

void remove_component(Window& w) {
  Robot* r = robot();
  int row = chosen_component(w);
  // Removal goes through a file: the robot is saved to the scratch file without this row and then
  // loaded back. A failed save returns before the reload, so the robot keeps the component.
  if (!r || row == kNoIndex || !r->save_file("new_robot", row)) return;
  reload_robot("new_robot.cfg");
  list_components(w, true);
  g_state.unsaved = false;
  click_sound();
}

void add_component(Window& w) {
  Robot* r = robot();
  std::string name = chosen_text(slot_window(w, SLOT_COMPONENT_FILES));
  if (!r || name.empty()) return;
  r->add_component(name.c_str(), 0, 0, 0);
  r->reset_axes();
  // Choosing the new last component turns the choice into CHOSE_COMPONENT, so the sliders move it
  // at once. Adding another needs a fresh pick in the component files.
  list_components(w, true);
  r->seat_on_ground();
  // The component was added in memory only, unlike a removal, which has already been written out.
  g_state.unsaved = true;
  click_sound();
}

void ask_about_unsaved(Window& w) { ::ask_about_unsaved(w, "Your robot was not saved"); }

// The name the component editor is to edit, or empty when there is nothing to hand over.
std::string hand_over_name(Window& w) {
  if (g_state.choice == CHOSE_COMPONENT) {
    int row = chosen_component(w);
    return row == kNoIndex ? "" : robot()->components[row]->name;
  }
  if (g_state.choice == CHOSE_COMPONENT_FILE)
    return chosen_text(slot_window(w, SLOT_COMPONENT_FILES));
  Robot* r = robot();
  // With a robot file or nothing chosen, the whole robot is saved as a single component and that
  // is handed over. A failed save gives an empty name, which stops the hand-over.
  return r && r->save_component_file("new_component") ? "new_component" : "";
}

void hand_over(Window& w) {
  std::string name = hand_over_name(w);
  if (name.empty()) return;
  // The name travels in the message box's input field with the answer set to 1, as if the user had
  // typed and confirmed it.
  std::snprintf(g_painter->msgbox_input, sizeof g_painter->msgbox_input, "%s", name.c_str());
  g_painter->msgbox_answer = 1;
  if (g_state.unsaved) return ask_about_unsaved(w);
  // on_close reads this flag to tell a hand-over from an ordinary close, so it must be set before
  // this window closes.
  g_state.handing_over = true;
  g_painter->pending_command = GUI_CMD_EDIT_COMPONENTS;
}

// Runs an action that writes a scratch file, first asking when the file is the user's.
void with_scratch_file(Window& w, const char* file, int tag, void (*action)(Window&)) {
  // When the question is asked, the action does not run here. on_answer runs it later by tag, so
  // the tag and the action passed in must agree with the case there.
  if (scratch_file_is_free(file)) action(w);
  else ask_to_replace(w, file, tag);
}

// Mirrors the last branch of hand_over_name, the only one that writes a file. If those branches
// change, this test must follow, or a file could be overwritten unasked.
bool writes_scratch_for_hand_over() {
  return g_state.choice != CHOSE_COMPONENT && g_state.choice != CHOSE_COMPONENT_FILE;
}

void on_click(Window& w) {
  bool kind3 = g_state.choice == CHOSE_COMPONENT, kind2 = g_state.choice == CHOSE_COMPONENT_FILE;
  if (pressed_is(w, SLOT_REMOVE) && robot() && kind3) {
    with_scratch_file(w, kNewRobotFile, ASK_REPLACE_FOR_REMOVE, remove_component);
  } else if (pressed_is(w, SLOT_ADD) && robot() && kind2) {
    add_component(w);
  } else if (pressed_is(w, SLOT_SAVE)) {
    save_robot(w);
    click_sound();
  } else if (pressed_is(w, SLOT_EDIT_FILE)) {
    // Opens the file named in the name box, which may differ from the robot loaded if the user has
    // typed over it.
    open_data_file(("robots\\" + std::string(typed_name(w)) + ".cfg").c_str());
    click_sound();
  } else if (pressed_is(w, SLOT_LOAD)) {
    std::string name = chosen_text(slot_window(w, SLOT_ROBOTS));
    if (name.empty() || !robot()) return;
    reload_robot((name + ".cfg").c_str());
    refresh(w);
    click_sound();
  } else if (pressed_is(w, SLOT_NEW)) {
    with_scratch_file(w, kNewRobotFile, ASK_REPLACE_FOR_NEW, new_robot);
  } else if (pressed_is(w, SLOT_CLOSE)) {
    if (g_state.unsaved) ask_about_unsaved(w);
    else close_editor(w);
  } else if (pressed_is(w, SLOT_EDIT_COMPONENT)) {
    // Without a robot nothing would be written, so the question is skipped and hand_over finds no
    // name to pass on.
    if (writes_scratch_for_hand_over() && robot())
      with_scratch_file(w, kNewComponentFile, ASK_REPLACE_FOR_HAND_OVER, hand_over);
    else hand_over(w);
  }
}

void on_answer(Window& w) {
  // Anything but 1 counts as no. For the replace questions that means nothing happens; for the
  // unsaved question it means closing without saving.
  bool yes = g_painter->msgbox_answer == 1;
  switch (g_painter->msgbox_tag) {
    case kUnsavedQuestion:
      // A failed write keeps the editor open with its work; the status line says why.
      if (yes && !save_robot(w)) return;
      if (yes) click_sound();
      // Cleared before closing, so that on_close finds no unsaved work and does not ask a second
      // time.
      g_state.unsaved = false;
      close_editor(w);
      break;
    case ASK_REPLACE_FOR_NEW:
      if (yes) new_robot(w);
      break;
    case ASK_REPLACE_FOR_REMOVE:
      if (yes) remove_component(w);
      break;
    case ASK_REPLACE_FOR_HAND_OVER:
      if (yes) hand_over(w);
      break;
    default: break;
  }
}

bool is_slider(Window& w, const Window* child) {
  OffsetSliders block = sliders(w);
  for (const Window* slider : block.sliders)
    if (slider == child) return true;
  return false;
}

void on_press(Window& w) {
  if (g_state.choice != CHOSE_COMPONENT || !robot()) return;
  int row = chosen_component(w);
  // Without a valid row the base becomes zero, so no offset from an earlier component is carried
  // over.
  for (int i = 0; i < 3; ++i)
    g_state.drag_base[i] = row == kNoIndex ? 0.0f : robot()->components[row]->offset[i];
}

void on_change(Window& w) {
  int row = chosen_component(w);
  if (g_state.choice != CHOSE_COMPONENT || row == kNoIndex || !is_slider(w, selecting_child(w)))
    return;
  OffsetSliders block = sliders(w);
  float wanted[3];
  slider_values(block, g_state.drag_base, wanted);
  Component& c = *robot()->components[row];
  // move_component takes a difference, so the current offset is subtracted: at 2 with 5 wanted it
  // gets 3. Subtracting drag_base instead would add the whole drag again on each change.
  robot()->move_component(row, wanted[0] - c.offset[0], wanted[1] - c.offset[1],
                          wanted[2] - c.offset[2]);
  // c refers to the component itself, so the labels show the offset it has after the move, not the
  // one asked for.
  show_values(block, kOffsetFormats, c.offset);
  g_state.unsaved = true;
}

void on_close(Window& w) {
  // Hidden by the title bar's close box: the work is not dropped unasked.
  if (!w.visible && g_state.unsaved) {
    w.visible = 1;
    ask_about_unsaved(w);
    return;
  }
  // Reached with unsaved work only while the window is still visible, that is, when something
  // other than the close box ends it. Then the loss is reported, not asked about.
  if (g_state.unsaved) g_scene_proxie->set_status("The robot under edit was not saved");
  g_state.unsaved = false;
  g_preview.empty();
  g_state.choice = CHOSE_NOTHING;
  // The flag is used first and reset after, so that the next close counts as an ordinary one
  // again.
  leave_editor(!g_state.handing_over);
  g_state.handing_over = false;
}

}  // namespace

EditorStatus edit_robot_status() { return {g_state.choice, g_state.unsaved}; }

int screen_edit_robot(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      // Creation ends in the same set_up as reopening, so both start from a rebuilt world and
      // fresh lists.
      w.send(GM_REOPEN);
      break;
    case GM_REOPEN: set_up(w); break;
    case GM_REFRESH: refresh(w); break;
    case GM_CHILD_SELECT: choose_in(w, selecting_child(w)); break;
    case GM_CHILD_PRESS: on_press(w); break;
    case GM_CHILD_CHANGE: on_change(w); break;
    case GM_FRAME:
      // Nothing is drawn until something has been chosen, and on_close stops it again by resetting
      // the choice.
      if (g_state.choice != CHOSE_NOTHING) g_preview.frame(slot_control(w, SLOT_PICTURE), true);
      break;
    case GM_CLICK: on_click(w); break;
    case GM_ANSWER: on_answer(w); break;
    case GM_CLOSE: on_close(w); break;
    default: break;
  }
  return 0;
}
