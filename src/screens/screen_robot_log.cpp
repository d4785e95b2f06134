// The Robot Log panel: the message log as a list, oldest first, following new lines each frame;
// "Save Log" writes it to Output.txt, "Clear" empties it.

#include "screens/screens.h"

#include "platform/atomic_file.h"
#include "scene/scene_proxie.h"
#include "screens/screen_controls.h"

#include <string>

namespace {

enum LogSlot { SLOT_LIST = 0, SLOT_SAVE = 1, SLOT_CLEAR = 2, kLogSlots = 3 };

// Lines the list takes from the log in one frame.
constexpr int kLinesPerFrame = 25;

// The log line count the list last reflected.
int g_log_view_count = 0;

Window* log_list(const Window& w) { return w.slots[SLOT_LIST].window; }

void refill(Window& w) {
  SceneProxie& shared = *g_scene_proxie;
  Window* list = log_list(w);
  if (list && shared.log_count > 0) {
    list->list_clear();
    for (int i = kLogLines - 1; i >= 0; --i)
      if (shared.log_lines[i][0]) list->list_add(shared.log_lines[i]);
    g_log_view_count = shared.log_count;
    list->list_scroll_to_top();
  }
  shared.console_visible = 0;
}

// The new lines since the list last looked, at most kLinesPerFrame of them; a list that would
// hold more lines than the log keeps is filled again from the log instead, so that it never
// grows past it.
void follow(Window& w) {
  SceneProxie& shared = *g_scene_proxie;
  Window* list = log_list(w);
  if (!list) return;
  if (shared.log_count < g_log_view_count) {
    refill(w);
    return;
  }
  int n = std::min(shared.log_count - g_log_view_count, kLinesPerFrame);
  if (n <= 0) return;
  if (list->list_count() + n > kLogLines) {
    refill(w);
    return;
  }
  for (int i = n - 1; i >= 0; --i) list->list_add(shared.log_lines[i]);
  g_log_view_count = shared.log_count;
}

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.has_maximise = 1;
  w.wants_frame = 1;
  float W = gui_half_width(), H = gui_half_height();
  // In the lower left corner of the view unless the toolkit gives the panel its rectangle.
  float half_w = (w.maximised ? 0.4f : 0.15f) * W;
  PanelRect r = build_panel_frame(w, half_w, 0.599f * H, -W + half_w, -H + 1.198f * H);
  float x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
  w.set_title("Robot Log");
  float u = 0.5f * W;
  w.slots[SLOT_LIST].window =
      &add_framed_child(w, x1 + 0.05f, y1 + 0.2f, x2 - 0.05f, y2 - 0.15f, FRAME_LIST);
  w.slots[SLOT_SAVE].control = &add_control(w, x1 + 0.05f * u, y1 + 0.05f, x1 + 0.29f * u,
                                            y1 + 0.15f, CTRL_BUTTON, "Save Log");
  w.slots[SLOT_CLEAR].control =
      &add_control(w, x1 + 0.31f * u, y1 + 0.05f, x1 + 0.55f * u, y1 + 0.15f, CTRL_BUTTON, "Clear");
}

void clear(Window& w) {
  if (Window* list = log_list(w)) {
    list->list_clear();
    list->list_scroll_to_top();
  }
  g_scene_proxie->clear_log();
  g_log_view_count = 0;
}

void click(Window& w) {
  switch (clicked_slot(w, kLogSlots)) {
    case SLOT_SAVE:
      if (!save_log_file(kLogFileName))
        g_scene_proxie->set_status("Could not write %s", kLogFileName);
      play_click();
      break;
    case SLOT_CLEAR: clear(w); break;
    default: break;
  }
}

}  // namespace

bool save_log_file(const char* name) {
  const SceneProxie& shared = *g_scene_proxie;
  std::string text;
  for (int i = kLogLines - 1; i >= 0; --i) {
    if (!shared.log_lines[i][0]) continue;
    text += shared.log_lines[i];
    text += "\r\n";
  }
  return write_data_file(name, text);
}

int screen_robot_log(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      refill(w);
      break;
    case GM_REOPEN: refill(w); break;
    case GM_CLOSE: g_scene_proxie->console_visible = 1; break;
    case GM_FRAME: follow(w); break;
    case GM_CLICK: click(w); break;
    default: break;
  }
  return 0;
}
