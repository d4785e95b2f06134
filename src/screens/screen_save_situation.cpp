// "Save situation": a picture of the view as the dialog opened, a proposed name and description,
// the simulation paused while it is open and resumed once, however it ends. A name that would
// leave the situations folder and a write that fails keep the dialog open, the reason on the
// status line and in a notice.

#include "screens/screen_controls.h"
#include "screens/screens.h"
#include "screens/situation_names.h"

#include "gui/gui_manager.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cstdio>
#include <string>

int g_situation_counter = 0;

namespace {

enum SaveSlot {
  SLOT_PICTURE = 0,
  SLOT_SAVE = 1,
  SLOT_CANCEL = 2,
  SLOT_NAME = 3,
  SLOT_TEXT = 4,
  SLOT_PAUSING = 5
};

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.wants_frame = 1;
  w.build_frame(-0.7f, -1.25f, 0.7f, 1.33f, FRAME_DIALOG_RESIZABLE);
  w.set_title("Save situation");
  w.slots[SLOT_PICTURE].control = &add_control(w, -0.65f, -0.2f, 0.65f, 1.2f, CTRL_PICTURE, "");
  w.slots[SLOT_SAVE].control = &add_control(w, -0.65f, -1.18f, -0.1f, -1.05f, CTRL_BUTTON, "Save");
  w.slots[SLOT_CANCEL].control =
      &add_control(w, 0.1f, -1.18f, 0.65f, -1.05f, CTRL_BUTTON, "Cancel");
  w.slots[SLOT_NAME].control = &add_control(w, -0.25f, -0.35f, 0.65f, -0.25f, CTRL_EDIT, "");
  add_control(w, -0.65f, -0.35f, -0.3f, -0.25f, CTRL_LABEL, "Situation name");
  Control& text = add_control(w, -0.65f, -1.0f, 0.65f, -0.4f, CTRL_EDIT, "");
  text.multi_line = 1;
  w.slots[SLOT_TEXT].control = &text;
}

// The picture of the scene without the dialog, a name no saved situation has yet, the pause.
void reopen(Window& w) {
  D3DApp& app = *g_d3d_app;
  Control& picture = *w.slots[SLOT_PICTURE].control;
  if (!g_scene->render_to_surface(picture.image, app.back_buffer_width / 2,
                                  app.back_buffer_height / 2))
    g_scene_proxie->set_status("No picture of the view: the situation is saved without one");
  g_situation_counter = first_unused_situation_number(g_situation_counter);
  w.slots[SLOT_NAME].control->set_text(numbered_situation_name(g_situation_counter).c_str());
  char description[64];
  std::snprintf(description, sizeof description, "This is situation number %03d.",
                g_situation_counter);
  w.slots[SLOT_TEXT].control->set_text(description);
  hold_pause(w, SLOT_PAUSING);
}

void hide(Window& w) {
  w.visible = 0;
  release_pause(w, SLOT_PAUSING);
}

// The situation, then its picture; the first failure keeps the dialog open.
bool write_situation(const Window& w, const std::string& name) {
  std::string path = situation_file(name, ".txt");
  if (!g_scene->save_situation(path.c_str(), w.slots[SLOT_TEXT].control->text)) return false;
  DeviceTexture* picture = w.slots[SLOT_PICTURE].control->image;
  std::string picture_path = situation_file(name, ".jpg");
  if (picture && !g_d3d_app->save_texture_jpeg(picture, picture_path.c_str())) {
    g_scene_proxie->set_status("Could not write %.100s", picture_path.c_str());
    return false;
  }
  return true;
}

// The reason the status line gave, in a notice over the dialog, which stays open.
void tell_not_saved(Window& w) {
  g_gui->message_box(&w, "Save situation", g_scene_proxie->status_text, MSGBOX_INFO, 0, "");
}

void save(Window& w) {
  std::string name = w.slots[SLOT_NAME].control->text;
  if (!is_valid_situation_name(name)) {
    g_scene_proxie->set_status("Not a situation name: %.100s", name.c_str());
    tell_not_saved(w);
    return;
  }
  if (!write_situation(w, name)) {
    tell_not_saved(w);
    return;
  }
  hide(w);
  ++g_situation_counter;
}

}  // namespace

int screen_save_situation(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      reopen(w);
      break;
    case GM_REOPEN: reopen(w); break;
    case GM_CLICK: {
      const Control* control = clicked_control(w);
      if (!control) break;
      if (control == w.slots[SLOT_SAVE].control) save(w);
      else if (control == w.slots[SLOT_CANCEL].control) hide(w);
      break;
    }
    case GM_FRAME: forget_lifted_pause(w, SLOT_PAUSING); break;
    case GM_CLOSE: release_pause(w, SLOT_PAUSING); break;
    default: break;
  }
  return 0;
}
