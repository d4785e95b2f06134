// Sound properties: the four volumes, the speech, music and sound switches with a test each,
// and the speaking voice. Without a sound device music and sounds stay off; without speech the
// voice stays silent.

#include "screens/screens.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/paths.h"
#include "scene/scene_proxie.h"
#include "screens/screen_helpers.h"
#include "screens/settings_dialog.h"
#include "shell/scene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Builds the sound settings dialog and writes what the user changes straight into the global sound
// and speech objects, with no separate accept step. The build functions record the volume sliders,
// the switches, their buttons and the voice list in the window's slots. The handlers later
// recognise what was used by comparing pointers with those slots, so building must come before any
// other message is handled. Each switch has two copies, the flag in the global object and the
// state of its box, and the handlers that change one also set the other.
enum SoundSlot {
  SLOT_ENGINES = 0,  // the four sliders, in the order of kVolumes
  SLOT_SOUNDS,
  SLOT_MUSIC_VOLUME,
  SLOT_SPEECH_VOLUME,
  SLOT_PLAY_SPEECH,
  SLOT_PLAY_MUSIC,
  SLOT_PLAY_SOUND,
  SLOT_TEST_SPEECH,
  SLOT_TEST_MUSIC,
  SLOT_STOP_ALL,
  SLOT_VOICES,
};

// A volume and its slider: position = value * scale + offset, value = (position - offset) *
// inverse, cut toward zero.
struct VolumeSlider {
  const char* label;
  float top;
  // A pointer to member lets one table row serve both for reading the volume in build_volumes and
  // for writing it in change_volume.
  int SoundManager::*volume;
  float scale, offset, inverse;
};

// Row i belongs to slot SLOT_ENGINES + i, so rows and the first four slots must be reordered
// together. In each row inverse is 1 / scale, which makes the two conversions undo each other: an
// engine volume of -500 gives -500 * 0.1 + 255 = 205, and (205 - 255) * 10 gives -500 again.
constexpr VolumeSlider kVolumes[] = {
    {"Engines Volume", 0.75f, &SoundManager::volume_engine, 0.1f, 255.0f, 10.0f},
    {"Sounds Volume", 0.6f, &SoundManager::volume_sounds, 0.1f, 255.0f, 10.0f},
    {"Music Volume", 0.45f, &SoundManager::volume_music, 0.25f, 0.0f, 4.0f},
    {"Speech Volume", 0.3f, &SoundManager::volume_speech, 2.5f, 0.0f, 0.4f},
};

constexpr float kTabX[8] = {-0.75f, -0.45f, -0.4f, -0.1f, -0.05f, 0.25f, 0.3f, 0.6f};
constexpr int kMusicVolumeLimit = 1000;
constexpr int kVoiceNameChars = 128;
constexpr const char* kIntroTrack = "music\\intro.mp3";
constexpr const char* kSampleText =
    "Humpty Dumpty sat on a wall,\t\t\t\tHumpty Dumpty had a great fall.\t\t\t\t"
    "All the King's horses,\t\t\t\tAnd all the King's men,\t\t\t\t"
    "Couldn't  put Humpty together again.";

// Reads g_sound without a null check; screen_sound_properties returns early when either hub is
// null, so code reached through it may rely on both.
bool sound_available() { return g_sound->ready != 0; }
bool speech_available() { return g_speech->available != 0; }

void build_volumes(Window& w) {
  for (int i = 0; i < 4; ++i) {
    const VolumeSlider& v = kVolumes[i];
    add_control(w, -0.5f, v.top - 0.1f, -0.12f, v.top, CTRL_LABEL, v.label);
    Window& slider = add_framed_child(w, -0.09f, v.top - 0.1f, 0.5f, v.top, FRAME_HSLIDER);
    slider.slider_set(static_cast<float>(g_sound->*v.volume) * v.scale + v.offset);
    w.slots[SLOT_ENGINES + i].window = &slider;
  }
}

void build_switches(Window& w) {
  // The box starts ticked only if the switch is on and the device is available, so a switch left
  // on without a device shows as off.
  w.slots[SLOT_PLAY_SPEECH].control = &add_check_box(w, -0.1f, -0.55f, 0.5f, -0.45f, "Play Speech",
                                                     g_speech->speech_on && speech_available());
  w.slots[SLOT_TEST_SPEECH].control =
      &add_control(w, -0.4f, -0.55f, -0.1f, -0.45f, CTRL_BUTTON, "Play >>");
  w.slots[SLOT_PLAY_MUSIC].control = &add_check_box(w, -0.1f, -0.7f, 0.5f, -0.6f, "Play Music",
                                                    g_sound->music_on && sound_available());
  w.slots[SLOT_TEST_MUSIC].control =
      &add_control(w, -0.4f, -0.7f, -0.1f, -0.6f, CTRL_BUTTON, "Play >>");
  w.slots[SLOT_PLAY_SOUND].control = &add_check_box(w, -0.1f, -0.85f, 0.5f, -0.75f, "Play Sound",
                                                    g_sound->sound_on && sound_available());
  w.slots[SLOT_STOP_ALL].control =
      &add_control(w, -0.4f, -0.85f, -0.1f, -0.75f, CTRL_BUTTON, "Stop All");
}

void build_voices(Window& w) {
  add_control(w, -0.4f, 0.0f, 0.5f, 0.08f, CTRL_CAPTION, "Available Voices");
  Window& voices = add_framed_child(w, -0.4f, -0.3f, 0.5f, 0.0f, FRAME_LIST);
  w.slots[SLOT_VOICES].window = &voices;
  for (int i = 0; i < g_speech->voice_count; ++i) {
    // The extra byte leaves room for the terminator, and clearing the buffer on each pass keeps
    // the previous voice's name from showing through.
    char name[kVoiceNameChars + 1] = {};
    g_speech->voice_name(i, name, sizeof name);
    voices.list_add(name);
  }
  // Rows are added in voice order, so a row index is also a voice index. choose_voice relies on
  // this when it stores the selected row, so sorting or filtering the list would need a mapping.
  voices.list_select_index(g_speech->selected_voice);
}

void build(Window& w) {
  begin_settings_dialog(w, -0.8f, -1.0f, 0.8f, 1.08f, "Sound properties");
  build_volumes(w);
  build_switches(w);
  build_voices(w);
  add_settings_tabs(w, kTabX, -1.1f, -1.0f, false);
}

void stop_music() {
  g_sound->music().stop();
  g_sound->music().close();
}

void stop_scene_sounds() {
  if (g_scene) g_scene->stop_sounds();
}

// Pressing the test also turns the speech switch on when speech is available, and the box is
// updated to match.
void test_speech(const Window& w) {
  g_speech->speech_on = speech_available();
  slot_control(w, SLOT_PLAY_SPEECH).state = g_speech->speech_on;
  g_speech->say(kSampleText);
}

// The intro track from the start, at the music volume.
void test_music(const Window& w) {
  g_sound->music_on = sound_available();
  slot_control(w, SLOT_PLAY_MUSIC).state = g_sound->music_on;
  // Stopping comes before the switch is checked and before open, so an earlier track is closed
  // even when the intro then fails to play.
  stop_music();
  if (!g_sound->music_on) return;
  std::filesystem::path real;
  // The short circuit means open is tried only with a path that was resolved; either failure ends
  // in the same status message and leaves the music switch on.
  if (!resolve_data_path(kIntroTrack, real) || !g_sound->music().open(real.c_str())) {
    g_scene_proxie->set_status("Cannot play %s", kIntroTrack);
    return;
  }
  // The stored volume may lie outside the player's range, so it is limited here without being
  // changed itself: 1200 plays at 1000 and -5 at 0.
  g_sound->music().set_volume(std::clamp(g_sound->volume_music, 0, kMusicVolumeLimit));
  g_sound->music().play();
}

void stop_all(const Window& w) {
  stop_music();
  g_speech->stop();
  stop_scene_sounds();
  // The flags are cleared along with the boxes below; otherwise the next store_switches would read
  // boxes that disagree with the flags.
  g_sound->music_on = g_sound->sound_on = 0;
  g_speech->speech_on = 0;
  for (int slot : {SLOT_PLAY_SPEECH, SLOT_PLAY_MUSIC, SLOT_PLAY_SOUND})
    slot_control(w, slot).state = 0;
}

// The switches take the boxes, as far as the devices allow, and the boxes show what was taken.
void store_switches(const Window& w) {
  g_sound->music_on = slot_control(w, SLOT_PLAY_MUSIC).state && sound_available();
  g_speech->speech_on = slot_control(w, SLOT_PLAY_SPEECH).state && speech_available();
  g_sound->sound_on = slot_control(w, SLOT_PLAY_SOUND).state && sound_available();
  slot_control(w, SLOT_PLAY_MUSIC).state = g_sound->music_on;
  slot_control(w, SLOT_PLAY_SPEECH).state = g_speech->speech_on;
  slot_control(w, SLOT_PLAY_SOUND).state = g_sound->sound_on;
  // Turning a switch off also silences what is already playing. The availability tests keep these
  // calls away from a device that isn't there.
  if (sound_available() && !g_sound->music_on) g_sound->music().stop();
  if (speech_available() && !g_speech->speech_on) g_speech->stop();
  if (sound_available() && !g_sound->sound_on) stop_scene_sounds();
}

// Tabs are tried first, because a followed tab leaves this dialog. After the three buttons are
// ruled out, a click on any other control re-reads all three boxes, which makes it unnecessary to
// know which box was hit.
void on_click(Window& w) {
  if (follow_settings_tab(w)) return;
  Control* control = clicked_control(w);
  if (!control) return;
  if (control == &slot_control(w, SLOT_TEST_SPEECH)) test_speech(w);
  else if (control == &slot_control(w, SLOT_TEST_MUSIC)) test_music(w);
  else if (control == &slot_control(w, SLOT_STOP_ALL)) stop_all(w);
  else store_switches(w);
}

// The chosen voice says its own name.
void choose_voice(const Window& w) {
  Window* child = selecting_child(w);
  // A selection can come from another child window, so only the voice list is let through, and
  // only while speech is available.
  if (!child || child != w.slots[SLOT_VOICES].window || !speech_available()) return;
  const char* name = selected_item_text(*child);
  if (!name) return;
  // The voice is stored before say is called, so that the sample is spoken with the new choice.
  g_speech->selected_voice = child->list_selected_index();
  g_speech->speech_on = 1;
  slot_control(w, SLOT_PLAY_SPEECH).state = 1;
  g_speech->say(name);
}

void change_volume(const Window& w) {
  Window* child = selecting_child(w);
  for (int i = 0; child && i < 4; ++i) {
    if (child != w.slots[SLOT_ENGINES + i].window) continue;
    const VolumeSlider& v = kVolumes[i];
    // Undoes the conversion in build_volumes: a music slider at 100 gives (100 - 0) * 4 = 400. The
    // cast drops the fraction, so a speech slider at 99 gives 39.6 and stores 39.
    g_sound->*v.volume = static_cast<int>((slider_position(*child) - v.offset) * v.inverse);
    // The new value is passed on at once if there is a scene; without one it is just stored.
    if (g_scene) g_scene->apply_volumes();
  }
}

}  // namespace

int screen_sound_properties(Window* window, int message) {
  Window& w = *window;
  if (!g_sound || !g_speech) return 0;  // a GUI without the sound hubs has nothing to show
  switch (message) {
    // Opened again, it shows the switches and volumes as they are now (keys change them too).
    case GM_CREATE:
    case GM_REOPEN: build(w); break;
    case GM_CLICK: on_click(w); break;
    case GM_CHILD_SELECT: choose_voice(w); break;
    case GM_CHILD_CHANGE: change_volume(w); break;
    default: break;
  }
  return 0;
}
