#pragma once
// Small helpers the screens share for building and reading their controls.

#include "gui/window.h"
#include "screens/screen_helpers.h"

// A child window built as a frame of a kind (a list or a text view).
inline Window& add_framed_child(Window& w, float x1, float y1, float x2, float y2, int frame) {
  Window& child = *w.add_child();
  child.build_frame(x1, y1, x2, y2, frame);
  return child;
}

// The control a GM_CLICK is about, or null.
inline Control* clicked_control(const Window& w) {
  int index = w.pressed_control;
  return index > 0 && index <= w.control_count ? w.controls[index - 1] : nullptr;
}

// The slot (0 to slot_count - 1) that holds the clicked control, or kNoIndex.
inline int clicked_slot(const Window& w, int slot_count) {
  return slot_of_control(w, w.pressed_control, 0, slot_count);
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
