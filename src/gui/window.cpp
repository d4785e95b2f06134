// The window tree: controls and children, procedures, position and scale.

#include "gui/window.h"

#include "platform/platform.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <algorithm>

// Builds and takes down the GUI tree and gives its windows their procedure and transform. A window
// owns its controls and children through two pointer arrays that grow in steps, and deleting a
// window clears it first, so its whole subtree goes with it. Messages reach a procedure through
// send. Moving or scaling writes only the local matrix and sets dirty; the derived matrices stay
// stale until update_matrices runs.
void clear_key_focus() {
  if (!g_scene_proxie) return;
  g_scene_proxie->gui_edit_focus = 0;
  g_scene_proxie->gui_list_focus = 0;
  g_scene_proxie->gui_typeahead_pending = 0;
}

void set_gui_cursor(int cursor_kind) {
  if (g_platform) g_platform->set_cursor(static_cast<CursorKind>(cursor_kind));
}

// Grows an owned pointer array by one step, keeping its entries in place.
template <typename T>
static void grow(T**& array, int& capacity) {
  // The trailing () makes the unused slots null. A full array of 64 becomes one of 128 with the
  // old pointers in front; the controls or windows themselves do not move, so references to them
  // stay valid.
  T** bigger = new T*[capacity + kWindowArrayStep]();
  std::copy(array, array + capacity, bigger);
  delete[] array;
  array = bigger;
  capacity += kWindowArrayStep;
}

Window::Window()
    : control_capacity(kWindowArrayStep),
      child_capacity(kWindowArrayStep),
      controls(new Control*[kWindowArrayStep]()),
      children(new Window*[kWindowArrayStep]()) {}

Window::~Window() {
  // Has to run before the arrays are freed, since it walks both of them.
  clear();
  delete[] controls;
  delete[] children;
  // Nothing may keep pointing at a window that is gone.
  if (g_scene_proxie) {
    if (g_scene_proxie->gui_edit_window == this) g_scene_proxie->gui_edit_window = nullptr;
    if (g_scene_proxie->gui_focus_window == this) g_scene_proxie->gui_focus_window = nullptr;
  }
  // An owner that goes before its question is answered is not answered.
  if (g_painter && g_painter->msgbox_owner == this) g_painter->msgbox_owner = nullptr;
}

Control* Window::add_control() {
  if (control_count == control_capacity) grow(controls, control_capacity);
  Control* control = new Control;
  controls[control_count++] = control;
  return control;
}

Window* Window::add_child() {
  if (child_count == child_capacity) grow(children, child_capacity);
  Window* child = new Window;
  child->parent = this;
  children[child_count++] = child;
  return child;
}

void Window::remove_last_control() {
  if (control_count == 0) return;
  delete controls[--control_count];
  controls[control_count] = nullptr;
}

// Sends no message and does not check index. With children A B C D and index 1, keep_order leaves
// A C D; without it the last child fills the gap and leaves A D C.
void Window::delete_child_at(int index, bool keep_order) {
  delete children[index];
  int last = child_count - 1;
  if (keep_order) std::copy(children + index + 1, children + child_count, children + index);
  else children[index] = children[last];
  children[last] = nullptr;
  child_count = last;
}

int Window::close_child(int index) {
  if (index < 0 || index >= child_count) {
    clear_key_focus();
    return 0;
  }
  // Sent while the child is still in the tree, so its procedure can still use its parent and
  // controls.
  children[index]->send(GM_CLOSE);
  delete_child_at(index, true);
  clear_key_focus();
  return child_count;
}

void Window::clear() {
  for (int i = 0; i < child_count; ++i) {
    delete children[i];
    children[i] = nullptr;
  }
  for (int i = 0; i < control_count; ++i) {
    delete controls[i];
    controls[i] = nullptr;
  }
  child_count = control_count = 0;
  pressed_control = selected_control = hit_child = hovered_control = hovered_child = 0;
}

int Window::set_procedure(WindowProcedure new_procedure) {
  clear_key_focus();
  // Stored first, because send calls whatever procedure the window holds at that moment.
  procedure = new_procedure;
  return send(GM_CREATE);
}

int Window::send(int message) { return procedure ? procedure(this, message) : 0; }

int Window::child_index(const Window* child) const {
  for (int i = 0; i < child_count; ++i)
    if (children[i] == child) return i + 1;
  return 0;
}

void Window::set_position(float x, float y) {
  local_matrix.m[3][0] = x;
  local_matrix.m[3][1] = y;
  dirty = 1;
}

void Window::set_scale(float sx, float sy) {
  local_matrix.m[0][0] = sx;
  local_matrix.m[1][1] = sy;
  dirty = 1;
}
