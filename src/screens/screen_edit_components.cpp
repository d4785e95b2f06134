// The component editor: one component built from models, its parts (with physics shapes) and
// dummies placed, scaled and turned by three sliders, saved as a component file.

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/atomic_file.h"
#include "render/gui_painter.h"
#include "robot/component_preview.h"
#include "robot/robot.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"
#include "screens/component_editor.h"
#include "shell/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// The rows, choice, slider mode and unsaved flag that the handlers below hand on to one another
// between messages.
ComponentEditorState g_component_editor;

namespace {

ComponentEditorState& state = g_component_editor;
// Shared by the file, model and part previews, so it is emptied before each new look-alike goes
// in.
PreviewTurntable g_preview;

constexpr const char* kScratchRobot = "robots\\new_robot.cfg";
constexpr const char* kScratchComponent = "components\\new_component.cfg";
// Names new_component as its only component, so loading this robot brings up whatever
// kScratchComponent holds.
constexpr const char* kOneComponentRobot =
    "\n// [comp]\tname\tdx\tdy\tdz\n// ------\t----\t--\t--\t--\n\n"
    "[comp]\tnew_component\t0\t0\t0\n\n@\nThis robot was saved by the program\n";

// Tags of the questions this screen asks; 1 is the unsaved-work question.
enum Question : int { ASK_REPLACE_FOR_NEW = 2, ASK_REPLACE_FOR_REMOVE = 3 };

struct ModeTexts {
  const char* captions[3];
  const char* formats[3];
};
// Indexed by state.slider_mode, which on_click takes straight from the tab's number. The rows must
// therefore keep the order of the tabs: Position 0, Scale 1, Angle 2.
constexpr ModeTexts kModes[3] = {
    {{"Pos X", "Pos Y", "Pos Z"}, {"Pos X = %4.2f", "Pos Y = %4.2f", "Pos Z = %4.2f"}},
    {{"Scale X", "Scale Y", "Scale Z"}, {"Scale X = %4.2f", "Scale Y = %4.2f", "Scale Z = %4.2f"}},
    {{"Alpha", "Beta", "Phi"}, {"Alpha = %4.2f", "Beta = %4.2f", "Phi = %4.2f"}},
};
// Keeps a scale drag from reaching zero or below, which would flatten or mirror the object.
constexpr float kLeastScale = 0.1f;

// The models whose name says what they sense or do give the robot an output of that kind.
struct OutputModel {
  const char* word;
  const char* name_format;
  OutputKind kind;
};
// The word is looked for anywhere in the object's name, and the number comes from the outputs the
// robot already has: with two outputs, a new magnet part gets "magnet2".
constexpr OutputModel kOutputModels[] = {{"sensor", "sensor%d", OUTPUT_DISTANCE},
                                         {"magnet", "magnet%d", OUTPUT_MAGNET},
                                         {"laser", "laser%d", OUTPUT_LASER}};

constexpr const char* kJointTypes[] = {
    "Fixed",          "Ball",           "Motor",          "HingeX - Angle", "HingeY - Angle",
    "HingeZ - Angle", "HingeX - Speed", "HingeY - Speed", "HingeZ - Speed", "HingeX - Free",
    "HingeY - Free",  "HingeZ - Free",  "Hinge2",         "SliderX",        "SliderY",
    "SliderZ",        "UniverX",        "UniverY",        "UniverZ"};

void click_sound() { g_scene_proxie->play_sound(0, false); }
SceneObject& preview_node() { return g_preview.node(); }

void add_button(Window& w, int slot, float x1, float y1, float x2, float y2, const char* text) {
  w.slots[slot].control = &add_control(w, x1, y1, x2, y2, CTRL_BUTTON, text);
}

// The caption strip is fixed at 0.77 to 0.85, so a list meets its caption only when y2 is 0.77, as
// in each call here.
void add_list(Window& w, int slot, float x1, float y1, float x2, float y2, const char* caption) {
  add_control(w, x1, 0.77f, x2, 0.85f, CTRL_CAPTION, caption);
  w.slots[slot].window = &add_framed_child(w, x1, y1, x2, y2, FRAME_LIST);
}

void build_file_column(Window& w) {
  add_list(w, CS_FILES, -1.95f, -0.1f, -1.55f, 0.77f, "Available Comp");
  add_button(w, CS_LOAD, -1.5f, 0.73f, -1.15f, 0.85f, "Load Component");
  add_button(w, CS_SAVE, -1.5f, 0.57f, -1.15f, 0.69f, "Save Component");
  add_button(w, CS_NEW, -1.5f, 0.41f, -1.15f, 0.53f, "New Component");
  add_control(w, -1.5f, 0.29f, -1.15f, 0.37f, CTRL_CAPTION, "Comp Name");
  w.slots[CS_NAME].control =
      &add_control(w, -1.5f, 0.21f, -1.15f, 0.29f, CTRL_EDIT, "new_component");
  add_button(w, CS_CLOSE, -1.5f, -0.1f, -1.15f, 0.02f, "Close");
  add_button(w, CS_EDIT_FILE, -1.5f, 0.05f, -1.15f, 0.17f, "Edit File");
}

void build_part_columns(Window& w) {
  w.slots[CS_PICTURE].control = &add_preview_picture(w, 0.15f, 0.2f, 1.05f, 0.85f);
  add_button(w, CS_SET_A, 0.15f, 0.05f, 0.6f, 0.17f, "Set Object A");
  add_button(w, CS_SET_B, 0.65f, 0.05f, 1.05f, 0.17f, "Set Object B");
  Control& hint = add_control(w, -0.3f, -0.15f, 1.05f, 0.03f, CTRL_LABEL,
                              "To create a joint between parent A and child B :\nSet "
                              "Object A -> Set Object B -> Set Joint Type -> Add Joint");
  hint.centred = 0;
  hint.multi_line = 1;
  add_list(w, CS_MODELS, 1.55f, 0.2f, 1.95f, 0.77f, "Available Parts");
  add_button(w, CS_ADD_PART, 1.55f, -0.1f, 1.95f, 0.02f, "Add Part");
  add_button(w, CS_ADD_DUMMY, 1.55f, 0.05f, 1.95f, 0.17f, "Add Dummy");
  add_list(w, CS_PARTS, 1.1f, 0.2f, 1.5f, 0.77f, "Existing Parts");
  add_button(w, CS_REMOVE_PART, 1.1f, -0.1f, 1.5f, 0.02f, "Remove Part");
  add_button(w, CS_RESET, 1.1f, 0.05f, 1.5f, 0.17f, "Reset Transform");
}

void build_joint_columns(Window& w) {
  add_list(w, CS_JOINT_TYPES, -0.3f, 0.2f, 0.1f, 0.77f, "Joint Type");
  Window& types = slot_window(w, CS_JOINT_TYPES);
  for (const char* type : kJointTypes) types.list_add(type);
  // A type is selected from the start, so the list has a choice even if the user never touches it.
  types.list_select_index(0);
  add_button(w, CS_ADD_JOINT, -0.3f, 0.05f, 0.1f, 0.17f, "Add Joint");
  add_list(w, CS_JOINTS, -0.75f, 0.2f, -0.35f, 0.77f, "Existing Joints");
  add_button(w, CS_REMOVE_JOINT, -0.75f, 0.05f, -0.35f, 0.17f, "Remove Joint");
  add_list(w, CS_LIGHTS, -1.1f, 0.2f, -0.8f, 0.77f, "Lights");
  add_button(w, CS_REMOVE_LIGHT, -1.1f, 0.05f, -0.8f, 0.17f, "Remove Light");
  add_button(w, CS_ADD_RED, -1.1f, -0.1f, -0.8f, 0.02f, "Add Red");
  add_button(w, CS_ADD_GREEN, -0.75f, -0.1f, -0.35f, 0.02f, "Add Green");
}

// Creates the controls and stores them in the window's slots, where the handlers find them again.
// Apart from the fixed joint types, the lists stay empty until set_up fills them.
void build(Window& w) {
  build_editor_frame(w, "Edit Components");
  w.esc_proof = 1;  // Esc would drop the work unasked; Close asks
  build_file_column(w);
  build_part_columns(w);
  build_joint_columns(w);
  build_offset_sliders(w, CS_SLIDERS);
  const float tab_x[3][2] = {{1.15f, 1.4f}, {1.43f, 1.68f}, {1.71f, 1.96f}};
  const char* tabs[3] = {"Position", "Scale", "Angle"};
  // The three tabs take consecutive slots from CS_TAB_POSITION on, and on_click turns the distance
  // from that slot back into the slider mode.
  for (int i = 0; i < 3; ++i)
    w.slots[CS_TAB_POSITION + i].control =
        &add_control(w, tab_x[i][0], -0.8f, tab_x[i][1], -0.7f, CTRL_TAB, tabs[i]);
  OffsetSliders block = component_sliders(w);
  // The mode is not reset here, so the captions match the mode that is already in force.
  show_captions(block, kModes[state.slider_mode].captions);
  w.wants_frame = 1;
}

// The name without its folder and extension, as "Existing Parts" lists it.
std::string listed_part_name(const char* name) {
  std::string text = name;
  // The folder goes first, so that a dot in a folder name is not taken for the extension. For
  // example, "parts\arm.v2.x" becomes "arm.v2.x" and then "arm.v2".
  size_t slash = text.find_last_of("\\/");
  if (slash != std::string::npos) text = text.substr(slash + 1);
  size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

bool is_model_child(const SceneObject& child) {
  return child.type_code == OBJ_MESH || child.type_code == OBJ_ANIM;
}

// The table and the list grow together, so list row n is state.parts[n]; when the table is full,
// neither grows. For a part, owner and index are its component and its place there; for a dummy,
// owner is kDummyOwner and index is its place among the robot's children.
void add_part_entry(Window& w, int owner, int index, SceneObject* object) {
  if (state.part_count >= kPartEntries) {
    g_scene_proxie->set_status("More than %d parts and dummies: %.60s not listed", kPartEntries,
                               object->name);
    return;
  }
  state.parts[state.part_count++] = {owner, index, object};
  object->owner = nullptr;  // a pick in the view selects the part itself
  slot_window(w, CS_PARTS).list_add(listed_part_name(object->name).c_str());
}

// Lists the enabled parts component by component and then the dummies, so with three and two
// enabled parts the first dummy is row 5. Rows can shift and old entries can point at destroyed
// objects, so this must follow each addition or removal. The chosen row is dropped, and a caller
// that wants one has to choose it again.
void refill_parts(Window& w) {
  slot_window(w, CS_PARTS).list_clear();
  state.part_count = 0;
  state.chosen_part = kNoIndex;
  Robot* robot = edited_robot();
  if (robot) {
    for (int c = 0; c < robot->component_count; ++c) {
      Component& component = *robot->components[c];
      for (int i = 0; i < component.part_count; ++i)
        if (component.parts[i] && component.parts[i]->enabled)
          add_part_entry(w, c, i, component.parts[i]);
    }
    for (int i = 0; i < robot->child_count; ++i)
      if (is_model_child(*robot->children[i]))
        add_part_entry(w, kDummyOwner, i, robot->children[i]);
  }
  click_sound();
}

// Covers no selection, a row past the end and an entry without an object. The result points into
// state.parts, so it must not be used after a refill.
const PartEntry* chosen_entry() {
  int row = state.chosen_part;
  if (row < 0 || row >= state.part_count || !state.parts[row].object) return nullptr;
  return &state.parts[row];
}

// The values of the current slider mode from the object's matrices.
void mode_values(const SceneObject& object, float out[3]) {
  const Matrix& w = object.world;
  if (state.slider_mode == SLIDE_POSITION) {
    // Row 3 of the matrix holds the translation, here in world space; slide_part converts it back
    // for dummies.
    for (int i = 0; i < 3; ++i) out[i] = w.m[3][i];
  } else if (state.slider_mode == SLIDE_SCALE) {
    // The length of a row is the scale along that axis: a row of (0, 2, 0) gives 2.
    for (int i = 0; i < 3; ++i) out[i] = vec3_length(matrix_row(object.local, i));
  } else {
    // Alpha is how far row 2 rises above the xz plane, from -pi/2 to pi/2, and Beta is that row's
    // heading in the plane. A row of (0, 0.5, 0.866) gives an Alpha of about 0.52 and a Beta of 0.
    out[0] = std::atan2(w.m[2][1], std::sqrt(w.m[2][0] * w.m[2][0] + w.m[2][2] * w.m[2][2]));
    out[1] = std::atan2(w.m[2][0], w.m[2][2]);
    out[2] = std::atan2(w.m[0][1], w.m[1][1]);
  }
}

void show_mode_values(Window& w, const float values[3]) {
  OffsetSliders block = component_sliders(w);
  show_values(block, kModes[state.slider_mode].formats, values);
}

void show_chosen_values(Window& w) {
  const PartEntry* entry = chosen_entry();
  // choose_file and choose_model leave chosen_part set, so the choice is tested too. Without that,
  // changing the tab would show the values of a part that is no longer the choice.
  if (!entry || state.choice != CHOSE_PART) return;
  float values[3];
  mode_values(*entry->object, values);
  show_mode_values(w, values);
}

// Loads the model from the parts folder into the preview node. If the file does not load, the new
// mesh is destroyed again and the picture is drawn without it, under the same caption.
void preview_model(Window& w, const char* caption, const char* model) {
  g_preview.empty();
  Mesh* mesh = nullptr;
  char path[kObjectNameChars];
  std::snprintf(path, sizeof path, "parts\\%s.x", model);
  if (create_mesh(&preview_node(), &mesh) == RESULT_OK && mesh) {
    if (mesh->load_file(path)) mesh->set_material_kind(model);
    else destroy_object(mesh);
  }
  slot_control(w, CS_PICTURE).set_text(caption);
  g_preview.render(slot_control(w, CS_PICTURE));
}

// Also called by set_up and save_component, not just for a click in the list. After a save the
// choice is thus the file, and the sliders move no part until one is chosen again.
void choose_file(Window& w) {
  state.choice = CHOSE_FILE;
  const char* name = chosen_text(slot_window(w, CS_FILES));
  g_preview.empty();
  char description[kTextAreaBytes];
  description[0] = '\0';
  preview_component_file(&preview_node(), name, 0, 0, 0, description, sizeof description);
  char caption[kControlTextBytes];
  std::snprintf(caption, sizeof caption, "Component - %s", name);
  slot_control(w, CS_PICTURE).set_text(caption);
  g_preview.render(slot_control(w, CS_PICTURE));
}

void choose_model(Window& w) {
  state.choice = CHOSE_MODEL;
  const char* name = chosen_text(slot_window(w, CS_MODELS));
  char caption[kControlTextBytes];
  std::snprintf(caption, sizeof caption, "Part - %s", name);
  preview_model(w, caption, name);
}

void choose_part(Window& w) {
  state.choice = CHOSE_PART;
  Window& parts = slot_window(w, CS_PARTS);
  int row = parts.list_selected_index();
  // Stored before the check because chosen_entry reads it; a negative row, meaning no selection,
  // makes it return null.
  state.chosen_part = row;
  if (!chosen_entry()) return;
  const PartEntry& entry = state.parts[row];
  char caption[kControlTextBytes];
  // Rows count from 0 here, so the fourth row, named arm, reads "Part - arm - 3".
  std::snprintf(caption, sizeof caption,
                entry.owner == kDummyOwner ? "Dummy - %s - %d" : "Part - %s - %d",
                chosen_text(parts), row);
  preview_model(w, caption, chosen_text(parts));
  show_chosen_values(w);
  // Clearing first makes this part replace the scene's selection instead of joining it.
  g_scene_proxie->editor_clear_selection();
  g_scene_proxie->editor_add_to_selection(entry.object);
}

// Finds the handler by comparing the child's address with the slots. Any other child, such as a
// slider or the joint type list, centres the sliders again, so that the next drag starts from the
// middle with the base on_press takes.
void choose_in(Window& w, const Window* child) {
  if (child == &slot_window(w, CS_FILES)) return choose_file(w);
  if (child == &slot_window(w, CS_MODELS)) return choose_model(w);
  if (child == &slot_window(w, CS_PARTS)) return choose_part(w);
  if (child == &slot_window(w, CS_JOINTS)) return choose_joint(w);
  if (child == &slot_window(w, CS_LIGHTS)) return choose_light(w);
  OffsetSliders block = component_sliders(w);
  centre_sliders(block);
  if (Robot* robot = edited_robot()) robot->follow_root_body();
}

void choose_part_row(Window& w, int row) {
  // The list has to be selected first, because choose_part reads the row from it.
  slot_window(w, CS_PARTS).list_select_index(row);
  choose_part(w);
}

// Parts go first, so that lookups by row, such as part_row_of_body, meet the new table.
void refill_all(Window& w) {
  refill_parts(w);
  refill_joints(w);
  refill_lights(w);
}

// Clears the old rows and choices before the world is rebuilt, since they point at objects of the
// previous robot, and refills them only once the new robot is there.
void set_up(Window& w) {
  fill_name_list(slot_window(w, CS_FILES), "components\\*.cfg");
  Window& models = slot_window(w, CS_MODELS);
  fill_name_list(models, "parts\\*.x");
  fill_sub_folder_names(models, "parts", ".x");
  slot_window(w, CS_PARTS).list_clear();
  slot_window(w, CS_JOINTS).list_clear();
  state.part_count = state.joint_count = 0;
  state.chosen_part = kNoIndex;
  state.choice = CHOSE_NONE;
  state.chosen_light = 0;
  reset_joint_ends(w);
  enter_editor_mode(true);
  // The opener names the component to edit; otherwise it is the scratch component.
  bool handed_over = g_painter->msgbox_answer == 1;
  std::string edited = handed_over ? g_painter->msgbox_input : "new_component";
  if (handed_over) {
    slot_control(w, CS_NAME).set_text(edited.c_str());
    // The answer is used up here, so a later reopening without a handed-over name starts with
    // new_component.
    g_painter->msgbox_answer = 0;
  }
  rebuild_world_with(edited.c_str());
  // Selected before choose_file runs below, as that takes the name to preview from the list.
  slot_window(w, CS_FILES).list_select_text(edited.c_str());
  refill_all(w);
  choose_file(w);
  // Cleared last, so that nothing done while loading counts as unsaved work.
  state.unsaved = false;
}

// A new part or dummy of the chosen model; a sensor, magnet or laser part adds its output.
void add_model(Window& w, bool as_part) {
  Robot* robot = edited_robot();
  std::string model = chosen_text(slot_window(w, CS_MODELS));
  if (!robot || model.empty()) return;
  // Models go into components[0], so a robot without components first gets one, named after the
  // edit box. The robot's array holds the pointer from then on.
  if (robot->component_count == 0) {
    Component* component = new Component();
    component->robot = robot;
    std::snprintf(component->name, sizeof component->name, "%s", slot_control(w, CS_NAME).text);
    robot->components[robot->component_count++] = component;
  }
  Component& component = *robot->components[0];
  SceneObject* object = component.add_model(model.c_str(), as_part);
  if (!object) {
    g_scene_proxie->set_status("Could not add %.100s", model.c_str());
    return;
  }
  if (as_part) {
    // The first matching word wins and ends the search, so a name with both "sensor" and "laser"
    // in it gets only a distance output. The match is case-sensitive.
    for (const OutputModel& kind : kOutputModels) {
      if (!std::strstr(object->name, kind.word)) continue;
      char output[kRowNameChars];
      std::snprintf(output, sizeof output, kind.name_format, robot->output_count);
      // The body is taken from the component's last part, so this must run before another part is
      // added.
      robot->add_output(output, kind.kind, object, component.part_body[component.part_count - 1]);
      break;
    }
  }
  state.unsaved = true;
  refill_parts(w);
  // The refill dropped the choice, so the new object is found again by its address and chosen,
  // ready for the sliders. If the table was full it has no row, and nothing is chosen.
  for (int row = 0; row < state.part_count; ++row)
    if (state.parts[row].object == object) choose_part_row(w, row);
}

// A dummy is destroyed outright, while a part loses its body and is only disabled. Either way the
// entry is stale afterwards, so the lists are rebuilt before anything else reads them.
void remove_part(Window& w) {
  const PartEntry* entry = chosen_entry();
  Robot* robot = edited_robot();
  if (!entry || !robot) return;
  if (entry->owner == kDummyOwner) {
    // A local copy, because destroy_held_object takes the pointer's address; the entry itself is
    // replaced by the refill below.
    SceneObject* dummy = entry->object;
    robot->forget_part(dummy);  // an animated dummy is played by an actuator
    destroy_held_object(&dummy);
    state.unsaved = true;
  } else {
    Component& component = *robot->components[entry->owner];
    int body = component.part_body[entry->index];
    // A negative number means that the part has no body to take out of the physics world.
    if (g_physics && body >= 0) {
      g_physics->remove_object(body);
      robot->forget_body(body);
    }
    // The part keeps its place in the component, so the indexes of the others do not shift;
    // refill_parts passes over disabled parts.
    entry->object->enabled = false;
    // This writes the scratch component whatever name is in the edit box, which is why
    // try_remove_part asks first when that file is not free.
    robot->save_component_file("new_component");
  }
  refill_parts(w);
  refill_joints(w);  // the rows of the ends moved with the parts
  state.choice = CHOSE_NONE;
}

// A part that is an end of a joint is not removed: the message names the joint, counted from 1
// (index 0 reads as [1]), and that joint is chosen. A dummy never leads to the replace question,
// since removing one writes no file.
void try_remove_part(Window& w) {
  int row = state.chosen_part;
  int joint = joint_with_end(row);
  if (joint != kNoIndex) {
    char text[64];
    std::snprintf(text, sizeof text, "Please remove joint [%d] first", joint + 1);
    editor_message(w, "Part cannot be removed", text, MSGBOX_INFO, 0);
    slot_window(w, CS_JOINTS).list_select_index(joint);
    choose_joint(w);
    return;
  }
  const PartEntry* entry = chosen_entry();
  if (entry && entry->owner != kDummyOwner && !scratch_file_is_free(kScratchComponent))
    ask_to_replace(w, kScratchComponent, ASK_REPLACE_FOR_REMOVE);
  else remove_part(w);
}

void new_component(Window& w) {
  // Both files have to be in place before the reload, because the robot file refers to the
  // component. If either write fails, the robot now loaded stays.
  if (!write_data_file(kScratchRobot, std::string(kOneComponentRobot)) ||
      !write_data_file(kScratchComponent, std::string())) {
    g_scene_proxie->set_status("Could not write the new component's files");
    return;
  }
  reload_robot("new_robot.cfg");
  slot_window(w, CS_PARTS).list_clear();
  slot_window(w, CS_JOINTS).list_clear();
  // The new component is empty, so the rows are cleared without a refill. With part_count at 0,
  // chosen_entry returns null whatever chosen_part still holds.
  state.part_count = state.joint_count = 0;
  reset_joint_ends(w);
  refill_lights(w);
  state.unsaved = false;
  click_sound();
  slot_control(w, CS_NAME).set_text("new_component");
}

// Returns false without a robot or when the write fails, and then leaves the unsaved flag alone;
// on_answer relies on this to keep the editor open.
bool save_component(Window& w) {
  Robot* robot = edited_robot();
  const char* name = slot_control(w, CS_NAME).text;
  if (!robot || !name || !robot->save_component_file(name)) return false;
  click_sound();
  state.unsaved = false;
  Window& files = slot_window(w, CS_FILES);
  // Listed afresh so that a name saved for the first time has a row to select.
  fill_name_list(files, "components\\*.cfg");
  files.list_select_text(name);
  choose_file(w);
  return true;
}

void load_component(Window& w) {
  std::string name = chosen_text(slot_window(w, CS_FILES));
  if (name.empty() || !edited_robot()) return;
  reload_robot(name.c_str());
  slot_control(w, CS_NAME).set_text(name.c_str());
  // The old rows refer to the robot that was just replaced, so the lists are filled only after the
  // reload.
  refill_all(w);
}

// Changes what the sliders mean and leaves the object alone. The mode must be 0 to 2, as it
// indexes kModes.
void set_slider_mode(Window& w, int mode) {
  state.slider_mode = mode;
  OffsetSliders block = component_sliders(w);
  show_captions(block, kModes[mode].captions);
  show_chosen_values(w);
}

// The leading :: picks the shared function of the same name, outside this namespace. on_answer
// knows the reply by the tag kUnsavedQuestion.
void ask_about_unsaved(Window& w) { ::ask_about_unsaved(w, "Your component was not saved"); }

// Returns whether the click was dealt with. Remove Part and Reset Transform without a chosen part
// fall through to false, and on_click then finds no match either, so nothing happens.
bool on_part_click(Window& w) {
  bool part_chosen = state.choice == CHOSE_PART && chosen_entry();
  if (pressed_is(w, CS_ADD_PART)) {
    add_model(w, true);
  } else if (pressed_is(w, CS_ADD_DUMMY)) {
    add_model(w, false);
  } else if (pressed_is(w, CS_REMOVE_PART) && part_chosen) {
    try_remove_part(w);
  } else if (pressed_is(w, CS_RESET) && part_chosen) {
    state.parts[state.chosen_part].object->reset_transform();
    // Choosing the row again brings the sliders' shown values in line with the reset matrices.
    choose_part_row(w, state.chosen_part);
    state.unsaved = true;
  } else if (pressed_is(w, CS_SET_A) || pressed_is(w, CS_SET_B)) {
    set_joint_end(w, pressed_is(w, CS_SET_A));
  } else if (pressed_is(w, CS_ADD_JOINT)) {
    add_joint(w);
  } else if (pressed_is(w, CS_REMOVE_JOINT)) {
    remove_joint(w);
  } else if (pressed_is(w, CS_ADD_RED) || pressed_is(w, CS_ADD_GREEN)) {
    add_light(w, pressed_is(w, CS_ADD_RED) ? 0xFFFF0000u : 0xFF00FF00u);
  } else if (pressed_is(w, CS_REMOVE_LIGHT)) {
    remove_light(w);
  } else {
    return false;
  }
  return true;
}

void on_click(Window& w) {
  if (on_part_click(w)) return;
  for (int i = 0; i < 3; ++i)
    if (pressed_is(w, CS_TAB_POSITION + i)) return set_slider_mode(w, i);
  if (pressed_is(w, CS_LOAD)) {
    load_component(w);
  } else if (pressed_is(w, CS_SAVE)) {
    save_component(w);
  } else if (pressed_is(w, CS_NEW)) {
    // New writes both scratch files, so both must be free. Otherwise the question names the robot
    // file if that one is taken, and the component file if only that one is.
    if (scratch_file_is_free(kScratchRobot) && scratch_file_is_free(kScratchComponent))
      new_component(w);
    else
      ask_to_replace(w, scratch_file_is_free(kScratchRobot) ? kScratchComponent : kScratchRobot,
                     ASK_REPLACE_FOR_NEW);
  } else if (pressed_is(w, CS_EDIT_FILE)) {
    open_data_file(("components\\" + std::string(slot_control(w, CS_NAME).text) + ".cfg").c_str());
    click_sound();
  } else if (pressed_is(w, CS_CLOSE)) {
    if (state.unsaved) ask_about_unsaved(w);
    else close_editor(w);
  }
}

// Answers to all of this screen's questions arrive here and are told apart by their tag. For the
// unsaved-work question, any answer but yes closes the editor without saving; for the other two it
// changes nothing.
void on_answer(Window& w) {
  bool yes = g_painter->msgbox_answer == 1;
  int tag = g_painter->msgbox_tag;
  if (tag == kUnsavedQuestion) {
    // A failed write keeps the editor open with its work; the status line says why.
    if (yes && !save_component(w)) return;
    // Cleared before closing, because on_close would otherwise ask or report once more.
    state.unsaved = false;
    close_editor(w);
  } else if (tag == ASK_REPLACE_FOR_NEW && yes) {
    new_component(w);
  } else if (tag == ASK_REPLACE_FOR_REMOVE && yes) {
    remove_part(w);
  }
}

// Takes the values at the moment of the press as the base of the drag. slide_part works from this
// same base on each change, so the offsets of one drag do not pile up.
void on_press() {
  if (state.choice == CHOSE_LIGHT || state.choice == CHOSE_JOINT) return take_joint_or_light_base();
  const PartEntry* entry = chosen_entry();
  if (state.part_count > 0 && entry) mode_values(*entry->object, state.drag_base);
}

bool is_slider(Window& w, const Window* child) {
  OffsetSliders block = component_sliders(w);
  return std::find(block.sliders, block.sliders + 3, child) != block.sliders + 3;
}

void slide_part(Window& w) {
  const PartEntry* entry = chosen_entry();
  if (!entry) return;
  OffsetSliders block = component_sliders(w);
  float v[3];
  slider_values(block, state.drag_base, v);
  SceneObject& object = *entry->object;
  if (state.slider_mode == SLIDE_POSITION) {
    // The values are world positions, but a dummy is a child of the robot, so the robot's position
    // is taken off: at robot x 2, a value of 5 sets 3. For a part nothing is subtracted.
    Vector3 at = entry->owner == kDummyOwner ? edited_robot()->world_position() : Vector3{};
    object.set_position(v[0] - at.x, v[1] - at.y, v[2] - at.z);
  } else if (state.slider_mode == SLIDE_SCALE) {
    // Clamped in v itself, so the sliders also show the limited value: 0.04 is both applied and
    // shown as 0.1.
    for (float& s : v) s = std::max(s, kLeastScale);
    object.set_axis_scale(v[0], v[1], v[2]);
  } else {
    // The order is Beta, Alpha negated, Phi. It has to stay the reverse of how mode_values reads
    // the angles, or the next drag would start from a different pose.
    object.set_rotation_ypr(v[1], -v[0], v[2]);
  }
  show_mode_values(w, v);
  state.unsaved = true;
}

// Changes from children other than the sliders are ignored; the current choice decides what the
// sliders move.
void on_change(Window& w) {
  if (!is_slider(w, selecting_child(w))) return;
  if (state.choice == CHOSE_PART) slide_part(w);
  else if (state.choice == CHOSE_LIGHT || state.choice == CHOSE_JOINT) slide_joint_or_light(w);
}

// The scene editor's current object changed: a part picked in the view is chosen in the list.
void follow_current_object(Window& w) {
  // With no current object, or one that has no row, the choice stays as it is.
  SceneObject* current = g_scene_proxie->current_object;
  for (int row = 0; current && row < state.part_count; ++row)
    if (state.parts[row].object == current) return choose_part_row(w, row);
}

void on_close(Window& w) {
  // Hidden by the title bar's close box: the work is not dropped unasked.
  if (!w.visible && state.unsaved) {
    // Shown again and returned from early, so the rows, the preview and the editor mode stay
    // intact until the question is answered.
    w.visible = 1;
    ask_about_unsaved(w);
    return;
  }
  // Unsaved work gets this far only while the window is still visible; its loss is then reported,
  // not asked about.
  if (state.unsaved) g_scene_proxie->set_status("The component under edit was not saved");
  state.unsaved = false;
  // The rows are dropped before the editor is left, so that none outlives the objects it points
  // at.
  state.part_count = state.joint_count = 0;
  state.choice = CHOSE_NONE;
  g_preview.empty();
  leave_editor(true);
}

}  // namespace

// Null without a scene or a selected robot.
Robot* edited_robot() { return g_scene ? g_scene->selected_robot : nullptr; }

int part_row_of_body(int body) {
  // Goes from a body to the object that owns it and then to that object's row. Dummies are
  // skipped, and a body number out of range gives kNoIndex.
  if (!g_physics || body < 0 || body >= g_physics->object_count) return kNoIndex;
  for (int row = 0; row < state.part_count; ++row)
    if (state.parts[row].owner != kDummyOwner && state.parts[row].object == g_physics->owners[body])
      return row;
  return kNoIndex;
}

int body_of_part_row(int row) {
  if (!g_physics || row < 0 || row >= state.part_count) return kNoIndex;
  // The reverse search: the first body owned by the row's object, or kNoIndex when it owns none.
  for (int i = 0; i < g_physics->object_count; ++i)
    if (g_physics->owners[i] == state.parts[row].object) return i;
  return kNoIndex;
}

EditorStatus edit_components_status() { return {state.choice, state.unsaved}; }

int screen_edit_components(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      // set_up fills controls that build has just made, so it must come second; sending GM_REOPEN
      // gives a first opening and a later one the same start.
      w.send(GM_REOPEN);
      break;
    case GM_REOPEN: set_up(w); break;
    case GM_REFRESH: follow_current_object(w); break;
    case GM_REFILL_PARTS: refill_parts(w); break;
    case GM_REFILL_JOINTS: refill_joints(w); break;
    case GM_REFILL_LIGHTS: refill_lights(w); break;
    case GM_CHILD_SELECT: choose_in(w, selecting_child(w)); break;
    case GM_CHILD_PRESS: on_press(); break;
    case GM_CHILD_CHANGE: on_change(w); break;
    case GM_FRAME:
      // Once the choice is cleared, as after removing a part, the picture stops turning.
      if (state.choice != CHOSE_NONE) g_preview.frame(slot_control(w, CS_PICTURE), true);
      break;
    case GM_CLICK: on_click(w); break;
    case GM_ANSWER: on_answer(w); break;
    case GM_CLOSE: on_close(w); break;
    default: break;
  }
  return 0;
}
