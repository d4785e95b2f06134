// The quit question. It holds the simulation paused while it shows; whatever ends the question
// resumes it once and only while the pause is still its own, so a question answered and deleted
// later, or one shown while the user resumed and paused again, leaves the user's pause alone.

#include "screens/screen_helpers.h"
#include "screens/screens.h"

#include "platform/platform.h"
#include "platform/resource_ids.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

namespace {

enum QuitSlot { SLOT_NO = 0, SLOT_YES = 1, SLOT_PAUSING = 2 };

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.wants_frame = 1;
  w.build_frame(-0.52f, -0.23f, 0.52f, 0.31f, FRAME_DIALOG);
  w.set_title(g_d3d_app->title);
  w.slots[SLOT_NO].control = &add_control(w, 0.07f, -0.18f, 0.49f, -0.08f, CTRL_BUTTON, "No");
  w.slots[SLOT_YES].control = &add_control(w, -0.49f, -0.18f, -0.07f, -0.08f, CTRL_BUTTON, "Yes");
  add_control(w, -0.49f, -0.04f, 0.49f, 0.18f, CTRL_LABEL, "Do you really want to quit");
  Control& picture = add_control(w, 0.3f, -0.04f, 0.49f, 0.18f, CTRL_PICTURE, "");
  picture.outlined = 0;
  if (g_painter) g_painter->load_texture_resource(kBitmapQuestion, &picture.image, true);
  hold_pause(w, SLOT_PAUSING);
}

void answer_yes(Window& w) {
  if (g_d3d_app->start_screen) {
    g_d3d_app->suspended = 1;
    Event quit;
    quit.kind = EventKind::quit;
    if (g_platform) g_platform->post_event(quit);
  } else {
    g_scene_proxie->leave_simulation();
  }
  release_pause(w, SLOT_PAUSING);
  w.visible = 0;
}

Control* clicked(const Window& w) {
  int index = w.pressed_control;
  return index > 0 && index <= w.control_count ? w.controls[index - 1] : nullptr;
}

}  // namespace

int screen_quit(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    // Found hidden and shown again (the Game menu's Exit), it asks and pauses afresh.
    case GM_CREATE:
    case GM_REOPEN: build(w); break;
    case GM_CLICK: {
      Control* control = clicked(w);
      if (control && control == w.slots[SLOT_NO].control) {
        release_pause(w, SLOT_PAUSING);
        w.visible = 0;
      } else if (control && control == w.slots[SLOT_YES].control) {
        answer_yes(w);
      }
      break;
    }
    case GM_ENTER: answer_yes(w); break;
    case GM_FRAME: forget_lifted_pause(w, SLOT_PAUSING); break;
    case GM_CLOSE: release_pause(w, SLOT_PAUSING); break;
    default: break;
  }
  return 0;
}
