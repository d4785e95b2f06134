// Pieces shared by the robot editor and the component editor.

#include "screens/editor_screens.h"

#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/shell_open.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The slider position that means no offset. Position 0 gives -1 and 255 gives +1 in slider_values.
constexpr float kSliderCentre = 127.5f;
// scratch_file_is_free looks for these sentences in a file, so they must stay the same as the text
// in saved files, or those files would bring up the replace question.
constexpr const char* kWrittenByUs[] = {"This robot was saved by the program",
                                        "This component was saved by the program"};

// Half of the GUI half extent, or 0.5 while there is no painter.
float half_width() { return g_painter ? g_painter->gui_half_width / 2 : 0.5f; }
float half_height() { return g_painter ? g_painter->gui_half_height / 2 : 0.5f; }

// The name without what follows its last '.', when the rest is long enough to be listed.
bool listed_name(std::string name, std::string& out) {
  // Only the last extension goes: "arm.v2.txt" becomes "arm.v2". A rest of one or two characters
  // is refused and out stays as it was.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() <= 2) return false;
  out = name;
  return true;
}

}  // namespace

void build_editor_frame(Window& w, const char* title) {
  w.clear();
  w.visible = 1;
  w.build_frame(-2.0f, -0.15f, 2.0f, 1.0f, FRAME_DIALOG);
  w.set_title(title);
  // The frame's top edge lies at 1 × half_height above a centre at half_height, which is
  // gui_half_height, the top of the view. Its sides at ±2 × half_width reach ±gui_half_width.
  w.set_scale(half_width(), half_height());
  w.set_position(0.0f, half_height());
}

Window& add_editor_slider(Window& w, float x1, float y1, float x2, float y2) {
  Window& slider = *w.add_child();
  slider.build_frame(x1, y1, x2, y2, FRAME_HSLIDER_TWO_TONE);
  slider.slider_set(kSliderCentre);
  return slider;
}

bool pressed_is(const Window& w, int slot) {
  const Control* pressed = clicked_control(w);
  // The null test keeps an empty slot from matching when nothing is pressed.
  return pressed && pressed == w.slots[slot].control;
}

void fill_name_list(Window& list, const char* pattern) {
  list.list_clear();
  fill_with_file_names(list, pattern);
}

// Adds to the rows already in the list and does not clear it. With folder "parts", sub-folder
// "wheels" and extension ".x", the file "rim7.x" is listed as "wheels\rim7".
void fill_sub_folder_names(Window& list, const char* folder, const char* extension) {
  fs::path root;
  if (!resolve_data_path(folder, root)) return;
  // With an error code the iterator reports a folder it can't open as an empty range instead of
  // throwing.
  std::error_code error;
  std::vector<std::string> subs;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
    if (entry.is_directory(error)) subs.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so the sub-folders are sorted to keep the list steady.
  std::sort(subs.begin(), subs.end(), names_less_nocase);
  std::string name;
  for (const std::string& sub : subs) {
    std::string pattern = std::string(folder) + "\\" + sub + "\\*" + extension;
    for (const std::string& file : g_file_util.list_folder(pattern.c_str()))
      if (listed_name(file, name)) list.list_add((sub + "\\" + name).c_str());
  }
}

const char* chosen_text(const Window& list) {
  const char* text = chosen_item(list);
  return text ? text : "";
}

Control& add_preview_picture(Window& w, float x1, float y1, float x2, float y2) {
  Control& picture = add_control(w, x1, y1, x2, y2, CTRL_PICTURE, "");
  const int navy[4] = {0, 0, 128, 255};
  std::copy(navy, navy + 4, picture.fill_colour);
  return picture;
}

Control& add_description_area(Window& w, float x1, float y1, float x2, float y2) {
  Control& text = add_control(w, x1, y1, x2, y2, CTRL_TEXT_AREA, "");
  text.draggable = 1;
  text.font_small = 1;
  return text;
}

// Fills six slots in a row: with first_slot 27 the labels take 27 to 29 and the sliders 30 to 32.
// offset_sliders_in reads the same layout back, so the two must change together.
void build_offset_sliders(Window& w, int first_slot) {
  add_control(w, 1.1f, -0.7f, 2.0f, -0.16f, CTRL_BODY, "");
  const float label_y[3][2] = {{-0.3f, -0.22f}, {-0.43f, -0.35f}, {-0.57f, -0.49f}};
  const float slider_y[3][2] = {{-0.4f, -0.3f}, {-0.53f, -0.43f}, {-0.66f, -0.56f}};
  for (int i = 0; i < 3; ++i) {
    Control& label = add_control(w, 1.15f, label_y[i][0], 1.65f, label_y[i][1], CTRL_LABEL, "");
    label.centred = 0;
    w.slots[first_slot + i].control = &label;
  }
  for (int i = 0; i < 3; ++i)
    w.slots[first_slot + 3 + i].window =
        &add_editor_slider(w, 1.15f, slider_y[i][0], 1.95f, slider_y[i][1]);
}

// Only borrows the window's pointers, so build_offset_sliders must have filled the slots first.
OffsetSliders offset_sliders_in(const Window& w, int first_slot) {
  OffsetSliders block;
  for (int i = 0; i < 3; ++i) {
    block.labels[i] = w.slots[first_slot + i].control;
    block.sliders[i] = w.slots[first_slot + 3 + i].window;
  }
  return block;
}

// Each format must take exactly one floating-point value.
void show_values(OffsetSliders& block, const char* const formats[3], const float values[3]) {
  for (int i = 0; i < 3; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, formats[i], values[i]);
    block.labels[i]->set_text(text);
  }
}

void show_captions(OffsetSliders& block, const char* const captions[3]) {
  for (int i = 0; i < 3; ++i) block.labels[i]->set_text(captions[i]);
}

void slider_values(const OffsetSliders& block, const float base[3], float out[3]) {
  // A slider at 191.25 is 63.75 past the centre and adds 0.5 to its base.
  for (int i = 0; i < 3; ++i)
    out[i] = base[i] + (block.sliders[i]->slider_get() - kSliderCentre) / kSliderCentre;
}

void centre_sliders(OffsetSliders& block) {
  for (Window* slider : block.sliders) slider->slider_set(kSliderCentre);
}

void enter_editor_mode(bool show_joints) {
  SceneProxie& shared = *g_scene_proxie;
  shared.editor_mode = kEditMode;
  shared.show_joints = show_joints ? 1 : 0;
  shared.selected_joint = kNoIndex;
}

void leave_editor(bool show_tools) {
  SceneProxie& shared = *g_scene_proxie;
  // The selection is emptied before the scene is cleared, so it keeps no pointer to an object of
  // the old world.
  shared.editor_clear_selection();
  shared.editor_mode = 0;
  shared.show_joints = 0;
  shared.selected_joint = kNoIndex;
  if (g_scene) {
    g_scene->clear(false);
    g_scene->populate();
  }
  if (show_tools && g_painter) g_painter->pending_command = GUI_CMD_SHOW_TOOLS;
}

Robot* rebuild_world_with(const char* name) {
  if (!g_scene) return nullptr;
  std::string kept = name;  // the name may live in the robot that is about to go
  g_scene->clear(true);
  g_scene->populate();
  g_scene->add_robot(kept.c_str(), false);
  // Null when no robot was added, and this is also what the caller gets back, so the result needs
  // a check.
  g_scene->selected_robot = g_scene->robot_count > 0 ? g_scene->robots[0] : nullptr;
  g_scene->set_camera_mode(CAMERA_CHASE);
  return g_scene->selected_robot;
}

// Keeps the scene and the robot object and loads new contents into it, after emptying the physics
// world. The name is copied first because it may belong to the robot being reloaded.
Robot* reload_robot(const char* name) {
  Robot* robot = g_scene ? g_scene->selected_robot : nullptr;
  if (!robot) return nullptr;
  std::string kept = name;
  if (g_physics) g_physics->clear();
  robot->load(kept.c_str());
  g_scene->set_camera_mode(CAMERA_CHASE);
  robot->seat_on_ground();
  return robot;
}

void editor_message(Window& owner, const char* title, const char* text, int kind, int tag) {
  // Without a GUI or painter no box appears, so the owner gets no answer under the tag.
  if (!g_gui || !g_painter) return;
  g_gui->message_box(&owner, title, text, kind, tag, "");
}

void ask_about_unsaved(Window& owner, const char* title) {
  editor_message(owner, title, "Do you wish to save before exit", MSGBOX_QUESTION,
                 kUnsavedQuestion);
}

void close_editor(Window& w) {
  w.visible = 0;
  w.send(GM_CLOSE);
}

void open_data_file(const char* name) {
  fs::path path;
  if (!resolve_data_path(name, path)) return;
  if (!shell_open(path.string()) && g_scene_proxie)
    g_scene_proxie->set_status("Could not open %.100s", name);
}

bool scratch_file_is_free(const char* name) {
  fs::path path;
  if (!resolve_data_path(name, path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  // The whole file is read, since the mark may stand anywhere in it.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file of nothing but spaces, tabs and line breaks counts as empty.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return true;
  for (const char* mark : kWrittenByUs)
    if (text.find(mark) != std::string::npos) return true;
  return false;
}

void ask_to_replace(Window& owner, const char* name, int tag) {
  char text[256];
  // The name is cut to 120 characters so that the question after it still fits in the buffer.
  std::snprintf(text, sizeof text, "%.120s was not written by this program.\nReplace it?", name);
  editor_message(owner, "File exists", text, MSGBOX_QUESTION, tag);
}
