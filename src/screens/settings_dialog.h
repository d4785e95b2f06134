#pragma once
// What the five settings dialogs (video, sound, joystick axes and buttons, graphic options)
// build and read alike: labelled controls, child lists and sliders, the row of tabs that joins
// them, and the command a click leaves for the GUI.

#include "gui/window.h"
#include "screens/screen_controls.h"

#include <cstdint>

// Empties the window and builds it afresh as a shown resizable dialog with its title.
void begin_settings_dialog(Window& w, float x1, float y1, float x2, float y2, const char* title);
// A check box, ticked or not.
Control& add_check_box(Window& w, float x1, float y1, float x2, float y2, const char* text,
                       bool ticked);

// The four tabs below a settings dialog, from left to right at x (pairs of left and right
// edges) between y1 and y2: "Graphics" (with graphics_first) or "Video", then "Sound", "Axes"
// and "Buttons".
void add_settings_tabs(Window& w, const float (&x)[8], float y1, float y2, bool graphics_first);
// A click on one of the tabs: its dialog is asked for and this one hides. False for any other
// click.
bool follow_settings_tab(Window& w);

// Leaves a GuiCommand for the GUI's next update.
void post_gui_command(int command);
// A control's text colour as ARGB.
uint32_t text_colour_of(const Control& control);

// The text of a list's selected item, null when none is selected.
const char* selected_item_text(const Window& list);
// A slider's position as the whole step 0..255 it stands on, so that a position set from a
// value reads back as that value.
float slider_position(const Window& slider);
