#pragma once
// What the robot editor and the component editor share: their full-width frame at the top of
// the view, the controls they are built of, file lists, the turning preview, the three offset
// sliders, the unsaved-work question and the scratch files they write.

#include "gui/window.h"
#include "screens/preview_turntable.h"
#include "screens/screen_controls.h"

class Robot;

// The editors' frame: (-2, -0.15)-(2, 1) in window units, scaled by half the GUI half extents
// and placed at (0, H), so it spans the width of the view at its top.
void build_editor_frame(Window& w, const char* title);
// A two-tone horizontal slider with its thumb in the centre.
Window& add_editor_slider(Window& w, float x1, float y1, float x2, float y2);

// Whether the window's pressed control is the one in slot.
bool pressed_is(const Window& w, int slot);

// Clears the list and fills it with the file names of the pattern (fill_with_file_names).
void fill_name_list(Window& list, const char* pattern);
// The same for every sub-folder of folder (as "parts"), listed as "sub\name".
void fill_sub_folder_names(Window& list, const char* folder, const char* extension);
// The list's chosen text, or "" when nothing is chosen.
const char* chosen_text(const Window& list);

// A picture control for the preview and the draggable small-font text area beside it.
Control& add_preview_picture(Window& w, float x1, float y1, float x2, float y2);
Control& add_description_area(Window& w, float x1, float y1, float x2, float y2);

// The slider block below an editor: a panel, three labels, three sliders. The window keeps
// them in six slots from first_slot on, the labels first.
struct OffsetSliders {
  Control* labels[3];
  Window* sliders[3];
};
void build_offset_sliders(Window& w, int first_slot);
OffsetSliders offset_sliders_in(const Window& w, int first_slot);
// The three labels as "<format>" with each value, e.g. "Comp X = %4.2f".
void show_values(OffsetSliders& block, const char* const formats[3], const float values[3]);
void show_captions(OffsetSliders& block, const char* const captions[3]);
// base + (slider - 127.5) / 127.5 for each slider: a drag reaches one unit from its base.
void slider_values(const OffsetSliders& block, const float base[3], float out[3]);
void centre_sliders(OffsetSliders& block);

// Edit mode without a scene-editor tool, the joint overlay as asked, nothing chosen in it.
void enter_editor_mode(bool show_joints);
// Leaves the editor: the selection emptied, edit mode and the overlay off, an empty world and,
// unless another editor takes over, the Tools toolbar.
void leave_editor(bool show_tools);
// Makes the world a fresh one holding only the robot built from name, selected and chased.
Robot* rebuild_world_with(const char* name);
// Rebuilds the selected robot from name in the present world, chased and seated at the origin.
Robot* reload_robot(const char* name);

// The message box of the toolkit (a MessageBoxKind), answered to owner under tag.
void editor_message(Window& owner, const char* title, const char* text, int kind, int tag);
constexpr int kUnsavedQuestion = 1;
// "Do you wish to save before exit" under the editor's title, tag kUnsavedQuestion.
void ask_about_unsaved(Window& owner, const char* title);
// Hides the editor and sends it its closing message, as its title bar's close box does.
void close_editor(Window& w);

// Opens the data file with the user's own program (logged when it cannot).
void open_data_file(const char* name);

// Whether the scratch file (a data name) may be written without asking: it does not exist, is
// empty, or is one this program wrote. A file the user made under that name is kept until the
// user says otherwise.
bool scratch_file_is_free(const char* name);
// Asks whether the scratch file may be replaced; the answer comes to owner under tag.
void ask_to_replace(Window& owner, const char* name, int tag);
