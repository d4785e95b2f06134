// The standard frames: the controls that Window::build_frame creates for each frame kind.

#include "gui/window.h"

#include <cstring>

namespace {

Control& add(Window& w, float x1, float y1, float x2, float y2, int type) {
  Control& control = *w.add_control();
  control.set(x1, y1, x2, y2, type);
  return control;
}

// Body, title bar and close button; the maximise button when asked for.
void add_dialog_controls(Window& w, float x1, float y1, float x2, float y2, bool maximise) {
  add(w, x1, y1, x2, y2 - 0.08f, CTRL_BODY);
  add(w, x1, y2 - 0.08f, x2, y2, CTRL_TITLE);
  add(w, x2 - 0.054f, y2 - 0.072f, x2 - 0.006f, y2 - 0.008f, CTRL_CLOSE);
  if (maximise)
    add(w, x2 - 0.114f, y2 - 0.072f, x2 - 0.066f, y2 - 0.008f, CTRL_MAXIMIZE).state = w.maximised;
  w.transparency_capped = 1;
}

void add_resize_handles(Window& w, float x1, float y1, float x2, float y2) {
  const float e = 0.02f;
  add(w, x1 - e, y1 + e, x1 + e, y2 - 0.08f, CTRL_RESIZE_LEFT);
  add(w, x2 - e, y1 + e, x2 + e, y2 - 0.08f, CTRL_RESIZE_RIGHT);
  add(w, x1 + e, y1 - e, x2, y1 + e, CTRL_RESIZE_BOTTOM);
  add(w, x1 + e, y2 - e, x2, y2 + e, CTRL_RESIZE_TOP);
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
  Control& frame = add(w, x1, y1, x2, y2, CTRL_PANEL);
  frame.filled = 0;
  frame.outlined = 0;
  frame.bevelled = 1;
  frame.visible = 0;
  add(w, x1, y1, x2, y2, CTRL_MENU_STRIP);
}

}  // namespace

void Window::build_frame(float x1, float y1, float x2, float y2, int type) {
  clear();
  frame_rect[0] = x1;
  frame_rect[1] = y1;
  frame_rect[2] = x2;
  frame_rect[3] = y2;
  frame_width = x2 - x1;
  frame_height = y2 - y1;
  frame_type = type;
  switch (type) {
    case FRAME_DIALOG_RESIZABLE:
      add_dialog_controls(*this, x1, y1, x2, y2, true);
      add_resize_handles(*this, x1, y1, x2, y2);
      break;
    case FRAME_DIALOG:
      add_dialog_controls(*this, x1, y1, x2, y2, has_maximise);
      break;
    case FRAME_MENU_BAR:
      add_menu_bar_controls(*this, x1, y1, x2, y2);
      break;
    case FRAME_MENU:
      add_menu_controls(*this, x1, y1, x2, y2);
      break;
    case FRAME_PANEL:
      add(*this, x1, y1, x2, y2, CTRL_BODY).outlined = 0;
      break;
    default:
      break;
  }
  pressed_control = selected_control = hit_child = hovered_control = hovered_child = 0;
}

void Window::set_title(const char* title) {
  Control* target = nullptr;
  for (int i = 0; i < control_count && !target; ++i)
    if (controls[i]->type == CTRL_TITLE) target = controls[i];
  for (int i = 0; i < control_count && !target; ++i)
    if (controls[i]->type == CTRL_CAPTION) target = controls[i];
  if (target) target->set_text(title);
}
