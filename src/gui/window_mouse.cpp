// How a press, a drag, a hover and a release travel through the window tree. Positions arrive
// in normalised device coordinates; each window turns them into its own units by pick_matrix.

#include "gui/window.h"

#include "platform/platform.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cstring>

namespace {

// Mouse events go to the visible children before the window's own controls. A press stops at the
// first child that takes it, searching from the last one back, while drags and releases visit
// every visible child. mouse_down records the pressed control, the child hit (both counted from 1,
// with 0 for none) and the scales at that moment; mouse_drag acts on these until mouse_up clears
// the first two. After a control's built-in action the window's own procedure is told, or failing
// that, in most cases, the parent's.
void to_local(const Window& w, float x, float y, float& out_x, float& out_y) {
  Vector3 p = vec3_transform_coord({x, y, 0.0f}, w.pick_matrix);
  out_x = p.x;
  out_y = p.y;
}

// Without a painter, the half sizes fall back to 1, which makes GUI units equal to device
// coordinates.
float half_width() { return g_painter ? g_painter->gui_half_width : 1.0f; }
float half_height() { return g_painter ? g_painter->gui_half_height : 1.0f; }

bool is_menu_frame(int frame_type) {
  return frame_type == FRAME_MENU_BAR || frame_type == FRAME_MENU;
}

// Relies on the handle types being consecutive in the enum, from CTRL_RESIZE_TOP_LEFT to
// CTRL_RESIZE_TOP.
bool is_resize_handle(int type) { return type >= CTRL_RESIZE_TOP_LEFT && type <= CTRL_RESIZE_TOP; }

void take_edit_focus(Window* window, Control& edit) {
  SceneProxie& shared = *g_scene_proxie;
  shared.gui_edit_focus = 1;
  shared.gui_edit_window = window;
  // Text longer than the shared buffer is cut to fit, so the caret is measured on the buffer and
  // not on the control's text.
  std::snprintf(shared.edit_buffer, sizeof shared.edit_buffer, "%s", edit.text ? edit.text : "");
  shared.gui_caret = static_cast<int>(std::strlen(shared.edit_buffer));
}

}  // namespace

bool Window::mouse_down(float x, float y) {
  relayout();
  // Must come before the search, since a list, text view or edit control that takes the press
  // claims the focus again.
  clear_key_focus();
  pressed_control = 0;
  for (int i = child_count - 1; i >= 0; --i) {
    // Set before the call, because the child may send GM_CHILD_PRESS from inside it and this
    // window's procedure needs to know which child it came from.
    hit_child = i + 1;
    if (children[i]->visible && children[i]->mouse_down(x, y)) return true;
  }
  to_local(*this, x, y, mouse_x, mouse_y);
  // resize_by_handle measures the whole drag against these, while the current scale changes with
  // every step.
  press_scale_x = scale_x();
  press_scale_y = scale_y();
  last_mouse_x = x;
  last_mouse_y = y;
  hit_child = 0;
  // A list keeps its selection when the press lands on an arrow, track or thumb.
  if (frame_type != FRAME_LIST) selected_control = 0;
  for (int i = control_count - 1; i >= 0; --i) {
    Control& control = *controls[i];
    if (!control.hit_test(mouse_x, mouse_y)) continue;
    pressed_control = i + 1;
    if (control.type == CTRL_LIST_ITEM) selected_control = i + 1;
    if (control.type == CTRL_EDIT && g_scene_proxie) {
      selected_control = i + 1;
      take_edit_focus(this, control);
    }
    break;
  }
  // False when no control was hit, which lets the caller try the windows underneath.
  return press_action();
}

bool Window::press_action() {
  if (pressed_control == 0) return false;
  Control& control = *controls[pressed_control - 1];
  if ((frame_type == FRAME_LIST || frame_type == FRAME_TEXT_VIEW) && g_scene_proxie) {
    g_scene_proxie->gui_list_focus = 1;
    g_scene_proxie->gui_focus_window = this;
  }
  if (control.type == CTRL_PAD) {
    // The offset is the distance from the pad's low edge, held within the pad: from 0.2 to 0.6, a
    // press at 0.7 gives 0.4.
    control.offset_x = std::clamp(mouse_x - control.x1, 0.0f, control.x2 - control.x1);
    control.offset_y = std::clamp(mouse_y - control.y1, 0.0f, control.y2 - control.y1);
  }
  scroll_by_press(control);
  relayout();
  if (procedure) {
    send(GM_PRESS);
  } else if (parent && parent->procedure) {
    // A list's scroll parts are not reported as presses, only its items are. A track press has
    // moved the thumb, so it also counts as a change of value.
    if (frame_type != FRAME_LIST || control.type == CTRL_LIST_ITEM) parent->send(GM_CHILD_PRESS);
    if (control.type == CTRL_TRACK) parent->send(GM_CHILD_CHANGE);
  }
  return true;
}

void Window::mouse_drag(float x, float y) {
  relayout();
  for (int i = 0; i < child_count; ++i) {
    if (!children[i]->visible) continue;
    // The child may send to this window during the call, so hit_child names it for that time.
    // Restoring it keeps the child recorded by the press.
    int saved = hit_child;
    hit_child = i + 1;
    children[i]->mouse_drag(x, y);
    hit_child = saved;
  }
  to_local(*this, x, y, mouse_x, mouse_y);
  // Turns the step in device coordinates into the window's own units: with a half width of 1 and
  // m[0][0] of 2, a step of 0.1 becomes 0.05.
  float dx = half_width() / world_matrix.m[0][0] * (x - last_mouse_x);
  float dy = half_height() / world_matrix.m[1][1] * (y - last_mouse_y);
  drag_action(dx, dy);
  last_mouse_x = x;
  last_mouse_y = y;
}

void Window::move_by_title(float dx, float dy) {
  // The drag arrives in the window's own units, so the scale is multiplied back in to get the
  // position's units.
  set_position(position_x() + dx * scale_x(), position_y() + dy * scale_y());
}

// A handle changes the scale by the drag in units of the frame's size at the press, floored at
// kMinWindowScale; the window moves by half the drag so that the opposite edge stays put. At the
// floor it moves only as far as the scale changed, so a shrunk window does not slide away.
static float resized(float scale, float delta, float& move) {
  float wanted = scale + delta;
  float got = std::max(kMinWindowScale, wanted);
  // If only half of the wanted change fits above the floor, the move is halved too; at the floor
  // it becomes 0. The test avoids dividing by a zero delta.
  if (delta != 0.0f) move *= (got - scale) / delta;
  return got;
}

void Window::resize_by_handle(int type, float dx, float dy) {
  float w = frame_width != 0.0f ? frame_width : 1.0f;
  float h = frame_height != 0.0f ? frame_height : 1.0f;
  // The sign of each axis: -1 the handle is on the low side, 1 on the high side, 0 not involved.
  int sx_sign = 0, sy_sign = 0;
  switch (type) {
    case CTRL_RESIZE_TOP_LEFT:
      sx_sign = -1;
      sy_sign = 1;
      break;
    case CTRL_RESIZE_TOP_RIGHT:
      sx_sign = 1;
      sy_sign = 1;
      break;
    case CTRL_RESIZE_BOTTOM_LEFT:
      sx_sign = -1;
      sy_sign = -1;
      break;
    case CTRL_RESIZE_BOTTOM_RIGHT:
      sx_sign = 1;
      sy_sign = -1;
      break;
    case CTRL_RESIZE_LEFT: sx_sign = -1; break;
    case CTRL_RESIZE_RIGHT: sx_sign = 1; break;
    case CTRL_RESIZE_BOTTOM: sy_sign = -1; break;
    case CTRL_RESIZE_TOP: sy_sign = 1; break;
    default: return;
  }
  float move_x = sx_sign ? dx / 2 : 0.0f, move_y = sy_sign ? dy / 2 : 0.0f;
  // At a press scale of 1 and a width of 0.8, pulling the right handle by 0.08 adds 0.1 to the
  // scale and moves the window by 0.04. On the left handle the sign makes a pull to the left grow
  // the window.
  float sx = resized(scale_x(), sx_sign * dx * press_scale_x / w, move_x);
  float sy = resized(scale_y(), sy_sign * dy * press_scale_y / h, move_y);
  // resized applies the floor even to a zero delta, so an axis the handle does not involve keeps
  // its current scale instead.
  set_scale(sx_sign ? sx : scale_x(), sy_sign ? sy : scale_y());
  set_position(position_x() + move_x, position_y() + move_y);
}

void Window::drag_action(float dx, float dy) {
  if (pressed_control == 0) return;
  Control& c = *controls[pressed_control - 1];
  if (c.type == CTRL_TITLE) {
    move_by_title(dx, dy);
  } else if (c.type == CTRL_THUMB_H) {
    // std::clamp needs its upper bound not below the lower, hence the guard against a negative
    // range. Only the live offset moves here; release_pressed settles it.
    c.offset_x = std::clamp(c.offset_x + dx, 0.0f, std::max(0.0f, c.range));
  } else if (c.type == CTRL_THUMB_V) {
    c.offset_y = std::clamp(c.offset_y + dy, 0.0f, std::max(0.0f, c.range));
  } else if (c.type == CTRL_PAD) {
    // Follows the pointer itself rather than adding up steps, so the mark stays under it after the
    // pointer has left the pad and come back.
    c.offset_x = std::clamp(mouse_x - c.x1, 0.0f, c.x2 - c.x1);
    c.offset_y = std::clamp(mouse_y - c.y1, 0.0f, c.y2 - c.y1);
  } else if (c.type == CTRL_KNOB) {
    // Moving right or up both turn the knob up: with a value_scale of 0.5, steps of 0.1 each way
    // add 0.1.
    c.offset_x = std::clamp(c.offset_x + (dx + dy) * c.value_scale, 0.0f, 1.0f);
  } else if (is_resize_handle(c.type)) {
    resize_by_handle(c.type, dx, dy);
  } else if (c.draggable) {
    c.offset_x += dx;
    c.offset_y += dy;
  }
  relayout();
  if (procedure) send(GM_DRAG);
  else if (parent && parent->procedure) parent->send(GM_CHILD_CHANGE);
}

void Window::show_menu_entries(bool shown) {
  for (int i = 0; i < control_count; ++i)
    if (controls[i]->type != CTRL_MENU_STRIP) controls[i]->visible = shown;
}

bool Window::hover(float x, float y) {
  hovered_control = hovered_child = 0;
  for (int i = child_count - 1; i >= 0; --i) {
    Window& child = *children[i];
    if (!child.visible || !child.hover(x, y)) continue;
    // After a menu the search continues, so a window found further down replaces the menu here.
    hovered_child = i + 1;
    // Menus let the search go on to the windows below them.
    if (!is_menu_frame(child.frame_type)) return true;
  }
  if (hovered_child == 0) {
    to_local(*this, x, y, mouse_x, mouse_y);
    for (int i = control_count - 1; i >= 0; --i) {
      if (!controls[i]->hover_test(mouse_x, mouse_y)) continue;
      hovered_control = i + 1;
      break;
    }
  }
  bool hovered = hovered_control || hovered_child;
  // Being over a child counts too, so the bar's titles stay shown while the pointer is in one of
  // its menus.
  if (is_menu_frame(frame_type)) show_menu_entries(hovered);
  return hovered;
}

void Window::toggle_maximised(Control& control) {
  control.state = !control.state;
  maximised = !maximised;
  // Such a window lays itself out again for the new state in GM_CREATE instead of being scaled.
  if (has_maximise) {
    send(GM_CREATE);
    return;
  }
  float w = frame_width != 0.0f ? frame_width : 1.0f;
  float h = frame_height != 0.0f ? frame_height : 1.0f;
  // The frame becomes 1.5 half widths wide, three quarters of the screen, and likewise in height.
  // Restoring goes to scale 1, not to the scale held before.
  if (maximised) set_scale(1.5f * half_width() / w, 1.5f * half_height() / h);
  else set_scale(1.0f, 1.0f);
  // The frame's top right corner stays on screen, title bar and its buttons included, so that
  // the window can be restored again.
  set_position(std::min(position_x(), half_width() - frame_rect[2] * scale_x()),
               std::min(position_y(), half_height() - frame_rect[3] * scale_y()));
  dirty = 1;
}

void Window::fold_scale_into_rect() {
  float sx = scale_x(), sy = scale_y();
  // Copied first, because the right and top edges are computed from the old corner after it is
  // overwritten. With x1 -0.5, width 1 and scale 1.2, the frame runs from -0.6 to 0.6.
  float x1 = frame_rect[0], y1 = frame_rect[1];
  frame_rect[0] = x1 * sx;
  frame_rect[1] = y1 * sy;
  frame_rect[2] = x1 * sx + sx * frame_width;
  frame_rect[3] = y1 * sy + sy * frame_height;
  set_scale(1.0f, 1.0f);
  // Raised only while GM_CREATE runs, so that later rebuilds do not see it.
  use_stored_rect = 1;
  send(GM_CREATE);
  use_stored_rect = 0;
}

// What the released control does itself. A rebuild (GM_CREATE) may replace every control, so
// nothing here touches the control after sending it.
void Window::release_pressed(Control& control) {
  switch (control.type) {
    case CTRL_CLOSE:
      visible = 0;
      clear_key_focus();
      send(GM_CLOSE);
      break;
    case CTRL_MAXIMIZE: toggle_maximised(control); break;
    case CTRL_CHECK_BOX: control.state = !control.state; break;
    case CTRL_BUTTON:
    case CTRL_IMAGE_BUTTON:
      if (control.toggle) control.state = !control.state;
      break;
    // Arrows, tracks and keys count from the committed position, so a drag must be settled here or
    // the next step would start from the old place.
    case CTRL_THUMB_H: control.committed_x = control.offset_x; break;
    case CTRL_THUMB_V: control.committed_y = control.offset_y; break;
    default:
      // Without has_maximise the window simply keeps the scale that the drag gave it.
      if (is_resize_handle(control.type) && has_maximise) fold_scale_into_rect();
      break;
  }
}

const char* Window::selected_text() const {
  int index = pressed_control;
  // The item under the press comes before the selection. The result points at the control's own
  // text, or at the shared status text when there is none, and is not a copy.
  if (index == 0 || controls[index - 1]->type != CTRL_LIST_ITEM) index = selected_control;
  if (index > 0 && index <= control_count && controls[index - 1]->text)
    return controls[index - 1]->text;
  return g_scene_proxie ? g_scene_proxie->status_text : "";
}

// A combo field takes the chosen item of its drop-down list, which closes.
static void choose_in_combo(Window& list, Window& combo) {
  for (int i = 0; i < combo.control_count; ++i) {
    if (combo.controls[i]->type != CTRL_COMBO_FIELD) continue;
    combo.controls[i]->set_text(list.selected_text());
    break;
  }
  list.visible = 0;
  Window* owner = combo.parent;
  if (owner && owner->procedure) {
    // The owner is told about the combo, not about the list inside it.
    owner->hit_child = owner->child_index(&combo);
    owner->send(GM_CHILD_SELECT);
  }
}

void Window::notify_release(int released_type) {
  if (procedure && visible) {
    // A rebuild or list_clear during the release may have reset pressed_control, and then no click
    // is sent.
    if (pressed_control) send(GM_CLICK);
    if (is_menu_frame(frame_type) && released_type == CTRL_MENU_ITEM) show_menu_entries(false);
    return;
  }
  if (frame_type == FRAME_COMBO && child_count > 0) {
    // The drop-down list must be the combo's last child. Each click on the combo itself opens or
    // closes it, and list focus follows.
    Window& list = *children[child_count - 1];
    list.visible = !list.visible;
    if (g_scene_proxie) {
      g_scene_proxie->gui_list_focus = list.visible;
      g_scene_proxie->gui_focus_window = &list;
    }
    return;
  }
  if (!parent) return;
  if (parent->frame_type == FRAME_COMBO && released_type == CTRL_LIST_ITEM) {
    choose_in_combo(*this, *parent);
  } else if (parent->procedure) {
    parent->send(GM_CHILD_SELECT);
  }
}

void Window::mouse_up() {
  relayout();
  for (int i = 0; i < child_count; ++i)
    if (children[i]->visible) children[i]->mouse_up();
  // Checked against control_count because a child's release may have run a procedure that removed
  // controls here.
  if (pressed_control > 0 && pressed_control <= control_count) {
    // Read before release_pressed, which may rebuild the controls and leave nothing to ask.
    int released_type = controls[pressed_control - 1]->type;
    release_pressed(*controls[pressed_control - 1]);
    relayout();
    notify_release(released_type);
  }
  pressed_control = hit_child = 0;
  set_gui_cursor(static_cast<int>(CursorKind::arrow));
}

void Window::frame_update() {
  for (int i = 0; i < child_count; ++i)
    if (children[i]->visible) children[i]->frame_update();
  // Children run first, and a window hidden by its parent's state gets no frames, nor do the
  // windows inside it.
  if (procedure && wants_frame) send(GM_FRAME);
}
