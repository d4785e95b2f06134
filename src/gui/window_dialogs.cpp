// Dialogs found, opened, toggled and closed by their window procedure on the root.

#include "gui/message_box.h"
#include "gui/screen_table.h"
#include "gui/window.h"

// Manages the children of a root window by their procedure, which serves as a dialog's identity:
// opening one that already exists normally reuses its window. The last child is the topmost, so
// bringing a dialog up means swapping it to the end of the array. Layout flags and the rectangle
// are set before GM_CREATE goes out, so the procedure finds them in place. Toggling only hides a
// dialog, while close_dialog deletes it.
void Window::swap_to_top(int index) {
  int last = child_count - 1;
  if (index < 0 || index >= last) return;
  Window* top = children[index];
  children[index] = children[last];
  children[last] = top;
}

Window* Window::find_dialog(WindowProcedure p) const {
  if (!p) return nullptr;
  for (int i = 0; i < child_count; ++i)
    if (children[i]->procedure == p) return children[i];
  return nullptr;
}

// Sends the procedure of an existing dialog what the opening mode asks for.
static int reopen(Window& dialog, int mode, float x1, float y1, float x2, float y2) {
  // A dialog hidden by toggle_dialog or close is still in the tree, so it has to be made visible
  // again here.
  dialog.visible = 1;
  switch (mode) {
    case DIALOG_LARGE:
      dialog.maximised = 1;
      dialog.use_stored_rect = 0;
      return dialog.send(GM_CREATE);
    case DIALOG_AT_RECT:
      dialog.frame_rect[0] = x1;
      dialog.frame_rect[1] = y1;
      dialog.frame_rect[2] = x2;
      dialog.frame_rect[3] = y2;
      dialog.maximised = 0;
      dialog.use_stored_rect = 1;
      return dialog.send(GM_CREATE);
    case DIALOG_DEFAULT:
      dialog.maximised = 0;
      dialog.use_stored_rect = 0;
      return dialog.send(GM_CREATE);
    default: return dialog.send(GM_REOPEN);
  }
}

int Window::open_dialog(WindowProcedure p, int mode, float x1, float y1, float x2, float y2) {
  if (!is_root() || !p) {
    clear_key_focus();
    return 0;
  }
  // On the start screen a screen always opens afresh, alone; a question keeps its owner.
  bool fresh = frame_type == FRAME_PANEL && p != screen_message_box;
  if (fresh) close_transient_dialogs();
  for (int i = 0; !fresh && i < child_count; ++i) {
    if (children[i]->procedure != p) continue;
    Window& found = *children[i];
    // Only pointers change places, so found still refers to the same dialog after the swap.
    if (found.is_dialog()) swap_to_top(i);
    return reopen(found, mode, x1, y1, x2, y2);
  }
  Window* dialog = add_child();
  // Assigned directly because set_procedure would send GM_CREATE before the flag and rectangle
  // below are set.
  dialog->procedure = p;
  if (mode == DIALOG_LARGE) dialog->maximised = 1;
  if (mode == DIALOG_AT_RECT) {
    dialog->frame_rect[0] = x1;
    dialog->frame_rect[1] = y1;
    dialog->frame_rect[2] = x2;
    dialog->frame_rect[3] = y2;
    dialog->use_stored_rect = 1;
  }
  int result = dialog->send(GM_CREATE);
  clear_key_focus();
  return result;
}

void Window::close_dialog(WindowProcedure p) {
  if (!is_root() || !p) return;
  // After a deletion i stays, as another child may have moved into that place: with A P B and i =
  // 1, B is looked at next.
  for (int i = 0; i < child_count;) {
    Window& child = *children[i];
    if (child.procedure != p) {
      ++i;
      continue;
    }
    child.send(GM_CLOSE);
    // A dialog's place goes to the last child, as when a dialog comes to the top.
    delete_child_at(i, !child.is_dialog());
  }
  clear_key_focus();
}

bool Window::toggle_dialog(WindowProcedure p) {
  if (!is_root() || !p) return false;
  for (int i = 0; i < child_count; ++i) {
    Window& child = *children[i];
    if (child.procedure != p) continue;
    if (child.visible) {
      child.visible = 0;
      child.send(GM_CLOSE);
      return false;
    }
    child.visible = 1;
    if (child.is_dialog()) swap_to_top(i);
    child.send(GM_REOPEN);
    return true;
  }
  open_dialog(p, DIALOG_OPEN);
  return true;
}

void Window::close_transient_dialogs() {
  // Works back from the last child and stops at the first that is not a dialog, so dialogs below
  // such a child stay open.
  if (!is_root()) return;
  while (child_count > 0 && children[child_count - 1]->is_dialog()) close_child(child_count - 1);
}

void Window::close() {
  if (!procedure) return;
  send(GM_CLOSE);
  visible = 0;
}
