// The standard frames: the controls that Window::build_frame creates for each frame kind.

#include "gui/window.h"

#include <algorithm>
#include <cstring>

namespace {

// Lays out the standard windows from plain controls inside a rectangle in GUI units. build_frame
// empties the window, records the rectangle and kind, and passes both on to the helper for that
// layout, which creates its controls through add. The order of the calls matters: controls are
// drawn in that order and hit-tested backwards, so a later one lies over an earlier one. Scroll
// thumbs and sliders also get their travel here, worked out from what the fixed-size parts leave
// free.
Control& add(Window& w, float x1, float y1, float x2, float y2, int type) {
  Control& control = *w.add_control();
  control.set(x1, y1, x2, y2, type);
  return control;
}

// Body, title bar and close button; the maximise button when asked for.
void add_dialog_controls(Window& w, float x1, float y1, float x2, float y2, bool maximise) {
  // The body ends 0.08 below the top, where the title bar begins. The buttons come after the title
  // because they lie on it and have to be hit first.
  add(w, x1, y1, x2, y2 - 0.08f, CTRL_BODY);
  add(w, x1, y2 - 0.08f, x2, y2, CTRL_TITLE);
  add(w, x2 - 0.054f, y2 - 0.072f, x2 - 0.006f, y2 - 0.008f, CTRL_CLOSE);
  if (maximise)
    add(w, x2 - 0.114f, y2 - 0.072f, x2 - 0.066f, y2 - 0.008f, CTRL_MAXIMIZE).state = w.maximised;
  // Makes draw use the painter's gui_transparency, cut at 255, as this window's alpha instead of
  // full opacity.
  w.transparency_capped = 1;
}

void add_resize_handles(Window& w, float x1, float y1, float x2, float y2) {
  // Half the thickness of a handle: each one reaches 0.02 to either side of the frame's edge.
  const float e = 0.02f;
  add(w, x1 - e, y1 + e, x1 + e, y2 - 0.08f, CTRL_RESIZE_LEFT);
  add(w, x2 - e, y1 + e, x2 + e, y2 - 0.08f, CTRL_RESIZE_RIGHT);
  add(w, x1 + e, y1 - e, x2, y1 + e, CTRL_RESIZE_BOTTOM);
  add(w, x1 + e, y2 - e, x2, y2 + e, CTRL_RESIZE_TOP);
  // The top and bottom handles run on to x2 and so overlap the right-hand corners; the corners are
  // added later and win there.
  add(w, x1 - e, y1 - e, x1 + e, y1 + e, CTRL_RESIZE_BOTTOM_LEFT);
  add(w, x2 - e, y1 - e, x2 + e, y1 + e, CTRL_RESIZE_BOTTOM_RIGHT);
  add(w, x1 - e, y2 - e, x1 + e, y2 + e, CTRL_RESIZE_TOP_LEFT);
  add(w, x2 - e, y2 - e, x2 + e, y2 + e, CTRL_RESIZE_TOP_RIGHT);
}

void add_menu_bar_controls(Window& w, float x1, float y1, float x2, float y2) {
  add(w, x1, y1, x2, y2, CTRL_MENU_STRIP).hit_testable = 0;
  Control& rest = add(w, x1, y2 - 0.08f, x2, y2, CTRL_PANEL);
  rest.outlined = 0;
  rest.visible = 0;
}

void add_menu_controls(Window& w, float x1, float y1, float x2, float y2) {
  // With neither fill nor outline, the bevel is what remains of this panel once it is made
  // visible. The strip has the same rectangle and is added second, so it lies over it.
  Control& frame = add(w, x1, y1, x2, y2, CTRL_PANEL);
  frame.filled = 0;
  frame.outlined = 0;
  frame.bevelled = 1;
  frame.visible = 0;
  add(w, x1, y1, x2, y2, CTRL_MENU_STRIP);
}

// A scroll thumb at the top (vertical) or left (horizontal) of its travel, hidden when it has
// almost none.
void place_scroll_thumb(Control& thumb, float range, bool vertical) {
  thumb.range = range;
  // Offsets grow upwards from the thumb's rectangle, which lies at the bottom, so the full range
  // puts the thumb at the top. A horizontal thumb keeps offset 0, its left end.
  if (vertical) thumb.committed_y = thumb.offset_y = range;
  // Also hides the thumb when the range is negative, as in a frame too small for its arrows and
  // thumb.
  thumb.visible = range >= 0.02f;
}

void add_text_view_controls(Window& w, float x1, float y1, float x2, float y2) {
  // The text leaves a column 0.06 wide on the right and a row 0.08 high at the bottom for the two
  // tracks; the panel fills the corner where they meet.
  add(w, x1, y1 + 0.08f, x2 - 0.06f, y2, CTRL_TEXT_AREA);
  add(w, x1, y1, x2 - 0.06f, y1 + 0.08f, CTRL_TRACK);
  add(w, x2 - 0.06f, y1 + 0.08f, x2, y2, CTRL_TRACK);
  add(w, x2 - 0.06f, y1, x2, y1 + 0.08f, CTRL_PANEL);
  add(w, x2 - 0.054f, y1 + 0.088f, x2 - 0.006f, y1 + 0.168f, CTRL_ARROW_DOWN);
  add(w, x2 - 0.054f, y2 - 0.088f, x2 - 0.006f, y2 - 0.008f, CTRL_ARROW_UP);
  Control& v = add(w, x2 - 0.054f, y1 + 0.176f, x2 - 0.006f, y1 + 0.256f, CTRL_THUMB_V);
  // 0.352 is the bottom row, two arrows and the thumb at 0.08 each, plus four gaps of 0.008. A
  // view 1.0 high leaves a travel of 0.648.
  place_scroll_thumb(v, (y2 - y1) - 0.352f, true);
  add(w, x1 + 0.006f, y1 + 0.008f, x1 + 0.066f, y1 + 0.072f, CTRL_ARROW_LEFT);
  add(w, x2 - 0.126f, y1 + 0.008f, x2 - 0.066f, y1 + 0.072f, CTRL_ARROW_RIGHT);
  Control& h = add(w, x1 + 0.072f, y1 + 0.008f, x1 + 0.132f, y1 + 0.072f, CTRL_THUMB_H);
  // 0.264 is the right column, two arrows and the thumb at 0.06 each, plus four gaps of 0.006.
  place_scroll_thumb(h, (x2 - x1) - 0.264f, false);
  w.transparency_capped = 1;
}

void add_list_controls(Window& w, float x1, float y1, float x2, float y2) {
  add(w, x1, y1, x2 - 0.06f, y2, CTRL_LIST_AREA);
  add(w, x2 - 0.06f, y1, x2, y2, CTRL_TRACK);
  add(w, x2 - 0.054f, y1 + 0.008f, x2 - 0.006f, y1 + 0.088f, CTRL_ARROW_DOWN);
  add(w, x2 - 0.054f, y2 - 0.088f, x2 - 0.006f, y2 - 0.008f, CTRL_ARROW_UP);
  Control& v = add(w, x2 - 0.054f, y1 + 0.096f, x2 - 0.006f, y1 + 0.176f, CTRL_THUMB_V);
  // 0.08 less than in a text view, as there is no bottom row. The list of a combo, 0.352 high, has
  // a travel of 0.08.
  place_scroll_thumb(v, (y2 - y1) - 0.272f, true);
  w.transparency_capped = 1;
}

void add_combo_controls(Window& w, float x1, float y1, float x2, float y2) {
  add(w, x1, y1, x2 - 0.06f, y2, CTRL_COMBO_FIELD).middle = 1;
  add(w, x2 - 0.054f, y2 - 0.08f, x2, y2, CTRL_ARROW_DOWN);
  Window& list = *w.add_child();
  // The child's own transform starts as the identity, so the field's coordinates serve for the
  // list too, which hangs 0.008 below the field.
  list.build_frame(x1, y1 - 0.36f, x2, y1 - 0.008f, FRAME_LIST);
  // Control 0 is the list area, the first that add_list_controls creates, so this has to follow
  // build_frame.
  list.controls[0]->fill_colour[3] = 255;
  list.visible = 0;
  w.transparency_capped = 1;
}

// Two tracks either side of the thumb (the first ends where the thumb starts) and the thumb.
void add_slider_controls(Window& w, float x1, float y1, float x2, float y2, bool vertical,
                         bool two_tone) {
  Control* first;
  Control* second;
  Control* thumb;
  if (vertical) {
    // Has no height yet, because the thumb starts at the bottom, at value 0.
    first = &add(w, x2 - 0.036f, y1, x2 - 0.024f, y1, CTRL_TRACK);
    second = &add(w, x2 - 0.036f, y1 + 0.08f, x2 - 0.024f, y2, CTRL_TRACK);
    thumb = &add(w, x2 - 0.054f, y1, x2 - 0.006f, y1 + 0.08f, CTRL_THUMB_V);
    thumb->range = (y2 - y1) - 0.08f;
  } else {
    first = &add(w, x1, y2 - 0.048f, x1, y2 - 0.032f, CTRL_TRACK);
    second = &add(w, x1 + 0.06f, y2 - 0.048f, x2, y2 - 0.032f, CTRL_TRACK);
    thumb = &add(w, x1, y2 - 0.072f, x1 + 0.06f, y2 - 0.008f, CTRL_THUMB_H);
    thumb->range = (x2 - x1) - 0.06f;
  }
  // Turns travel into a value up to 255: a vertical slider 0.56 high has a range of 0.48 and a
  // scale of 531.25. A slider no longer than its thumb gets 0, which avoids dividing by zero.
  thumb->value_scale = thumb->range > 0.0f ? 255.0f / thumb->range : 0.0f;
  if (two_tone) {
    const int red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
    // Three entries are copied, so the tracks keep the alpha they had.
    std::copy(red, red + 3, first->fill_colour);
    std::copy(green, green + 3, second->fill_colour);
  }
  // Replaces the kind that build_frame stored, so a two-tone slider counts as a plain one from
  // here on.
  w.frame_type = vertical ? FRAME_VSLIDER : FRAME_HSLIDER;
}

}  // namespace

void Window::build_frame(float x1, float y1, float x2, float y2, int type) {
  // Deletes the old controls and children without GM_CLOSE, so pointers kept to them from before a
  // rebuild no longer hold.
  clear();
  frame_rect[0] = x1;
  frame_rect[1] = y1;
  frame_rect[2] = x2;
  frame_rect[3] = y2;
  frame_width = x2 - x1;
  frame_height = y2 - y1;
  // Has to come before the switch, as the slider helper overwrites it.
  frame_type = type;
  switch (type) {
    case FRAME_DIALOG_RESIZABLE:
      add_dialog_controls(*this, x1, y1, x2, y2, true);
      add_resize_handles(*this, x1, y1, x2, y2);
      break;
    case FRAME_DIALOG: add_dialog_controls(*this, x1, y1, x2, y2, has_maximise); break;
    case FRAME_TEXT_VIEW: add_text_view_controls(*this, x1, y1, x2, y2); break;
    case FRAME_LIST: add_list_controls(*this, x1, y1, x2, y2); break;
    case FRAME_COMBO: add_combo_controls(*this, x1, y1, x2, y2); break;
    case FRAME_HSLIDER:
    case FRAME_HSLIDER_TWO_TONE:
      add_slider_controls(*this, x1, y1, x2, y2, false, type == FRAME_HSLIDER_TWO_TONE);
      break;
    case FRAME_VSLIDER:
    case FRAME_VSLIDER_TWO_TONE:
      add_slider_controls(*this, x1, y1, x2, y2, true, type == FRAME_VSLIDER_TWO_TONE);
      break;
    case FRAME_MENU_BAR: add_menu_bar_controls(*this, x1, y1, x2, y2); break;
    case FRAME_MENU: add_menu_controls(*this, x1, y1, x2, y2); break;
    case FRAME_PANEL: add(*this, x1, y1, x2, y2, CTRL_BODY).outlined = 0; break;
    // FRAME_NONE and unknown kinds leave an empty window that still has its rectangle and size.
    default: break;
  }
  pressed_control = selected_control = hit_child = hovered_control = hovered_child = 0;
}

Control* Window::first_control(int type) const {
  for (int i = 0; i < control_count; ++i)
    if (controls[i]->type == type) return controls[i];
  return nullptr;
}

void Window::set_title(const char* title) {
  Control* target = nullptr;
  for (int i = 0; i < control_count && !target; ++i)
    if (controls[i]->type == CTRL_TITLE) target = controls[i];
  // Runs only when there is no title bar, so a title bar wins even if a caption was added before
  // it. With neither, the title is dropped.
  for (int i = 0; i < control_count && !target; ++i)
    if (controls[i]->type == CTRL_CAPTION) target = controls[i];
  if (target) target->set_text(title);
}
