#pragma once
// What the screens share: the GUI's half extents, the selected robot, the click sound, a control
// with its text, the frame of a resizable panel, which of a window's slots a control is and the
// pause a screen holds.

#include "gui/window.h"

class Robot;

float gui_half_width();
float gui_half_height();
// The robot the panels show: the scene's selected robot, null without a scene or a selection.
Robot* selected_robot();
// Interface sound 0.
void play_click();

// A frame rectangle in the window's own units.
struct PanelRect {
  float x1, y1, x2, y2;
};

// Builds a FRAME_DIALOG_RESIZABLE frame centred on the window's position and returns its
// rectangle. Without a stored rectangle the frame is half_w by half_h either side of the centre
// and the window goes to (centre_x, top - half_h). A stored rectangle is taken as given in the
// root's units, the window moving to its middle; one centred on the window's own origin is the
// toolkit rebuilding the frame at a new size, and the window stays where it is.
PanelRect build_panel_frame(Window& w, float half_w, float half_h, float centre_x, float top);

// A control of a kind at a rectangle with a text (cut to its buffer), at the end of the window's.
Control& add_control(Window& w, float x1, float y1, float x2, float y2, int type, const char* text);

// The control and the child window a window keeps in a slot.
inline Control& slot_control(const Window& w, int slot) { return *w.slots[slot].control; }
inline Window& slot_window(const Window& w, int slot) { return *w.slots[slot].window; }
// The slot (first..first + count - 1) that holds the window's control at 1-based index, or
// kNoIndex.
int slot_of_control(const Window& w, int index, int first, int count);
// The 1-based index of a control among the window's controls, 0 when it is not one of them.
int control_index(const Window& w, const Control* control);

// A screen that pauses the simulation while it shows keeps in a slot whether it still holds
// that pause. Whatever ends the screen gives the pause back once, so a screen hidden earlier and
// deleted later leaves alone a pause the user set in between.
void hold_pause(Window& w, int slot);
void release_pause(Window& w, int slot);
// Once a frame: a held pause lifted meanwhile (Alt or F10) is no longer the screen's, and a pause
// set after it is the user's own. The screen sets wants_frame.
void forget_lifted_pause(Window& w, int slot);

// "No Robot Selected": select a robot, or load one first when there are none.
void tell_no_robot_selected(Window& owner);
