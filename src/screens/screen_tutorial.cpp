// The tutorial pane: the running script's message and its button row. The script runner writes
// the title, the message and the row's place (ScriptGui); this pane turns the user's clicks into
// the runner's flags.

#include "screens/screens.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/resource_ids.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "screens/screen_helpers.h"
#include "shell/scene.h"
#include "shell/script_gui.h"

namespace {

Control& add(Window& w, TutorialSlot slot, float x1, float y1, float x2, float y2,
             const char* text) {
  Control& control =
      add_control(w, x1, y1, x2, y2, slot == TUTORIAL_MESSAGE ? CTRL_LABEL : CTRL_BUTTON, text);
  w.slots[slot].control = &control;
  return control;
}

// A switch drawn with its off picture, and its on picture while it is on.
void add_toggle(Window& w, TutorialSlot slot, float x1, float y1, float x2, float y2, int off_id,
                int on_id, bool on) {
  Control& toggle = add(w, slot, x1, y1, x2, y2, "");
  toggle.toggle = 1;
  toggle.state = on ? 1 : 0;
  if (!g_painter) return;
  g_painter->load_texture_resource(off_id, &toggle.image, true);
  g_painter->load_texture_resource(on_id, &toggle.active_image, true);
}

void build(Window& w) {
  float W = gui_half_width(), H = gui_half_height();
  w.clear();
  w.visible = 1;
  w.build_frame(-0.5f * W, 0.5f * H, 0.5f * W, H, FRAME_DIALOG);
  w.set_position(0.02f * W, -0.1f * H);
  w.set_title("Tutorial");
  Control& message =
      add(w, TUTORIAL_MESSAGE, 0.05f - 0.5f * W, 0.58f * H, 0.5f * W - 0.05f, H - 0.12f, "");
  message.set_text_buffer(kTutorialMessageBytes);
  message.centred = 0;
  message.font_medium = 1;
  // The row's captions in the small font: in the normal one "<<  Restart" is wider than its
  // button at 640 x 480.
  struct RowButton {
    TutorialSlot slot;
    float x1, x2;
    const char* caption;
  };
  const RowButton row[] = {
      {TUTORIAL_CONTINUE, 0.103f, 0.5f, "Press here to continue  >>"},
      {TUTORIAL_RESTART, -0.3f, -0.103f, "<<  Restart"},
      {TUTORIAL_QUIT, -0.5f, -0.303f, "<<  Quit"},
      {TUTORIAL_BACK, -0.1f, 0.1f, "<<  Back"},
  };
  for (const RowButton& b : row)
    add(w, b.slot, b.x1 * W, 0.5f * H, b.x2 * W, 0.58f * H, b.caption).font_small = 1;
  bool speech_on = g_speech && g_speech->speech_on;
  bool music_on = g_sound && g_sound->music_on;
  add_toggle(w, TUTORIAL_SPEECH, 0.44f * W, 0.94f * H - 0.1f, 0.5f * W - 0.02f, H - 0.1f,
             kBitmapSpeechOff, kBitmapSpeechOn, speech_on);
  add_toggle(w, TUTORIAL_MUSIC, 0.38f * W, 0.94f * H - 0.1f, 0.44f * W - 0.02f, H - 0.1f,
             kBitmapMusicOff, kBitmapMusicOn, music_on);
}

// Continue and Enter: the waiting step goes on.
void go_on(Window& w) {
  w.close();
  if (g_scene) g_scene->script_waiting = false;
}

// The script is read afresh from its first line on the next frame; nothing once it has ended.
void restart(Window& w) {
  if (!g_scene || !g_scene->script_open) return;
  g_scene->script_open = false;
  g_scene->script_waiting = false;
  w.close();
}

void quit(Window& w) {
  if (g_scene) g_scene->end_script();
  w.close();
}

void back(Window& w) {
  w.close();
  if (!g_scene) return;
  g_scene->script_waiting = false;
  g_scene->script_step_back = true;
}

void switch_speech(const Window& w, const Control& toggle) {
  if (!g_speech) return;
  g_speech->speech_on = toggle.state && g_speech->available;
  if (!g_speech->speech_on) {
    g_speech->stop();
    return;
  }
  if (const Control* message = w.slots[TUTORIAL_MESSAGE].control) g_speech->say(message->text);
}

void switch_music(const Control& toggle) {
  if (!g_sound) return;
  g_sound->music_on = toggle.state && g_sound->ready;
  if (g_sound->music_on) g_scene_proxie->play_random_music();
  else if (g_sound->ready) g_sound->music().stop();
}

void on_click(Window& w) {
  int slot = slot_of_control(w, w.pressed_control, TUTORIAL_CONTINUE,
                             TUTORIAL_MUSIC - TUTORIAL_CONTINUE + 1);
  switch (slot) {
    case TUTORIAL_CONTINUE: go_on(w); break;
    case TUTORIAL_RESTART: restart(w); break;
    case TUTORIAL_QUIT: quit(w); break;
    case TUTORIAL_BACK: back(w); break;
    case TUTORIAL_SPEECH: switch_speech(w, *w.slots[slot].control); break;
    case TUTORIAL_MUSIC: switch_music(*w.slots[slot].control); break;
    default: break;
  }
}

}  // namespace

int screen_tutorial(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: build(w); break;
    case GM_CLICK: on_click(w); break;
    case GM_ENTER: go_on(w); break;
    // Esc, the close button and every other way of closing release a waiting step.
    case GM_CLOSE:
      if (g_scene) g_scene->script_waiting = false;
      break;
    default: break;
  }
  return 0;
}
