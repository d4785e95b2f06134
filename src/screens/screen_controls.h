#pragma once
// Small helpers the screens share for building and reading their controls.

#include "gui/window.h"

// A control of a kind at a rectangle with its text.
inline Control& add_control(Window& w, float x1, float y1, float x2, float y2, int type,
                            const char* text) {
  Control& control = *w.add_control();
  control.set(x1, y1, x2, y2, type);
  control.set_text(text);
  return control;
}

// A child window built as a frame of a kind (a list or a text view).
inline Window& add_framed_child(Window& w, float x1, float y1, float x2, float y2, int frame) {
  Window& child = *w.add_child();
  child.build_frame(x1, y1, x2, y2, frame);
  return child;
}

// The control a GM_CLICK is about, or null.
inline const Control* clicked_control(const Window& w) {
  int index = w.pressed_control;
  return index > 0 && index <= w.control_count ? w.controls[index - 1] : nullptr;
}

// The slot that holds the clicked control, or -1.
inline int clicked_slot(const Window& w, int slot_count) {
  const Control* clicked = clicked_control(w);
  for (int i = 0; clicked && i < slot_count; ++i)
    if (w.slots[i].control == clicked) return i;
  return -1;
}

// The child window a GM_CHILD_SELECT comes from, or null.
inline Window* selecting_child(const Window& w) {
  int index = w.hit_child;
  return index > 0 && index <= w.child_count ? w.children[index - 1] : nullptr;
}

// Fills a list with the names of the files matching pattern (as "programs\*.txt"), each cut at
// its last '.', leaving out names of two characters or fewer.
void fill_with_file_names(Window& list, const char* pattern);

// The text of a list's chosen item, or null when nothing is chosen.
const char* chosen_item(const Window& list);
