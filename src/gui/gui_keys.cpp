// Keys, characters and the wheel: Esc, the edit box's caret and text, Enter.

#include "gui/gui_manager.h"

#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "scene/scene_proxie.h"

#include <cstring>

namespace {

constexpr int kEditLimit = kEditBoxBytes - 1;  // characters the shared edit buffer holds

void click() { g_scene_proxie->play_sound(0, false); }

int edit_length() { return static_cast<int>(std::strlen(g_scene_proxie->edit_buffer)); }

// Up and Down: over the rest of this line, then over the line end, to the neighbouring line.
void caret_up(int& caret, const char* text) {
  while (caret > 0 && static_cast<unsigned char>(text[caret]) > 31) --caret;
  while (caret > 0 && static_cast<unsigned char>(text[caret]) < 32) --caret;
}

void caret_down(int& caret, const char* text, int length) {
  while (caret < length - 1 && static_cast<unsigned char>(text[caret]) > 31) ++caret;
  while (caret < length - 1 && static_cast<unsigned char>(text[caret]) < 32) ++caret;
}

}  // namespace

void GuiManager::on_key(const Event& event) {
  if (!g_scene_proxie) return;
  switch (event.kind) {
    case EventKind::key_down: on_key_down(event.key); break;
    case EventKind::character: on_character(event.ch); break;
    case EventKind::mouse_wheel: on_wheel(event.wheel); break;
    default: break;
  }
}

void GuiManager::press_escape() {
  click();
  int closed = 0;
  // The first child (the Tools toolbar in the simulation) is never touched.
  for (int i = child_count - 1; i >= 1; --i) {
    if (i >= child_count) continue;
    Window& child = *children[i];
    if (!child.visible) {
      close_child(i);
    } else if (child.is_dialog() && !child.esc_proof) {
      close_child(i);
      ++closed;
    }
  }
  if (closed > 0) {
    g_scene_proxie->screen_layout = 0;
    return;
  }
  // With nothing else to close, a showing quit question goes; otherwise it opens.
  Window* question = find_dialog(screen_procedure(ScreenId::quit));
  if (question && question->visible) close_screen(ScreenId::quit);
  else open_screen(ScreenId::quit);
}

void GuiManager::edit_key(int key) {
  SceneProxie& shared = *g_scene_proxie;
  int& caret = shared.gui_caret;
  int length = edit_length();
  switch (key) {
    case VK_LEFT:
      if (caret > 0) --caret;
      break;
    case VK_RIGHT:
      if (caret < length) ++caret;
      break;
    case VK_UP: caret_up(caret, shared.edit_buffer); break;
    case VK_DOWN: caret_down(caret, shared.edit_buffer, length); break;
    case VK_DELETE:
      if (caret < length)
        std::memmove(shared.edit_buffer + caret, shared.edit_buffer + caret + 1,
                     static_cast<size_t>(length - caret));
      if (caret > edit_length()) caret = edit_length();
      commit_edit_buffer();
      break;
    case VK_RETURN: Window::on_key(key); return;
    default: return;
  }
  click();
}

void GuiManager::on_key_down(int key) {
  if (key == VK_ESCAPE) press_escape();
  else if (g_scene_proxie->gui_edit_focus) edit_key(key);
  else Window::on_key(key);
}

void GuiManager::on_character(int ch) {
  SceneProxie& shared = *g_scene_proxie;
  if (shared.gui_edit_focus) {
    char* text = shared.edit_buffer;
    int& caret = shared.gui_caret;
    int length = edit_length();
    if (caret < 0) caret = 0;
    if (caret > length) caret = length;
    if (ch == 8) {
      if (caret > 0 && length > 0) {
        std::memmove(text + caret - 1, text + caret, static_cast<size_t>(length - caret + 1));
        --caret;
      }
    } else if (length < kEditLimit) {
      std::memmove(text + caret + 1, text + caret, static_cast<size_t>(length - caret + 1));
      text[caret++] = static_cast<char>(ch);
    }
    commit_edit_buffer();
    click();
  } else if (shared.gui_list_focus) {
    Window* focus = shared.gui_focus_window;
    if (focus && focus->frame_type == FRAME_LIST) {
      focus->list_key(ch);
      shared.gui_typeahead_pending = 1;
      shared.gui_typeahead_time = shared.now_ms;
    }
    click();
  }
}

void GuiManager::on_wheel(int delta) {
  SceneProxie& shared = *g_scene_proxie;
  if (!shared.gui_list_focus || !shared.gui_focus_window) return;
  shared.gui_focus_window->on_key(delta > 0 ? VK_UP : VK_DOWN);
}

void GuiManager::commit_edit_buffer() {
  SceneProxie& shared = *g_scene_proxie;
  Window* window = shared.gui_edit_window;
  if (!window || window->selected_control <= 0 || window->selected_control > window->control_count)
    return;
  Control& edit = *window->controls[window->selected_control - 1];
  edit.set_text(shared.edit_buffer);
  if (!edit.multi_line || !edit.text) return;
  for (char* c = edit.text; *c; ++c)
    if (*c == '\r') *c = '\n';
}

// Page Up, Page Down and the arrows move the list or text view that has the keyboard; a list
// tells its parent once the keys rest.
static void scroll_key(int key) {
  SceneProxie& shared = *g_scene_proxie;
  Window* focus = shared.gui_focus_window;
  if (!shared.gui_list_focus || !focus) return;
  if (focus->frame_type == FRAME_LIST) {
    focus->list_key(key);
    shared.gui_typeahead_pending = 1;
    shared.gui_typeahead_time = shared.now_ms;
  } else {
    focus->text_view_key(key);
  }
  click();
}

static bool is_scroll_key(int key) {
  return key == VK_PRIOR || key == VK_NEXT || (key >= VK_LEFT && key <= VK_DOWN);
}

// Enter: a list or text view that has the keyboard releases its item; a one-line edit box
// tells its window; otherwise the topmost child gets GM_ENTER.
void Window::on_key(int key) {
  if (!g_scene_proxie) return;
  if (is_scroll_key(key)) {
    scroll_key(key);
    return;
  }
  if (key != VK_RETURN) return;
  SceneProxie& shared = *g_scene_proxie;
  if (shared.gui_list_focus && shared.gui_focus_window) {
    shared.gui_focus_window->mouse_up();
    shared.gui_list_focus = 0;
    click();
    return;
  }
  Window* edit_window = shared.gui_edit_window;
  if (shared.gui_edit_focus && edit_window && edit_window->selected_control > 0 &&
      edit_window->selected_control <= edit_window->control_count) {
    if (edit_window->controls[edit_window->selected_control - 1]->multi_line) return;
    edit_window->pressed_control = edit_window->selected_control = 0;
    shared.gui_edit_focus = 0;
    if (edit_window->visible) edit_window->send(GM_ENTER);
    click();
    return;
  }
  if (child_count == 0) return;
  Window& top = *children[child_count - 1];
  if (top.procedure && top.visible) top.send(GM_ENTER);
}
