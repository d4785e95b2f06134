// The interface's eight short sounds, the background music and the listener's space.

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/paths.h"
#include "scene/scene_object.h"
#include "platform/file_util.h"
#include "shell/scene.h"
#include "shell/shell_services.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

// The position in this list is the slot number callers pass to play_sound, 0 being the click, so
// reordering it changes which sound they get. The last slot has no file here.
static const char* const kUiSoundFiles[kUiSounds - 1] = {
    "sounds\\click.wav", "sounds\\check.wav", "sounds\\change.wav", "sounds\\beep.wav",
    "sounds\\mark.wav",  "sounds\\bump.wav",  "sounds\\bang.wav",
};
static constexpr int kPreviewSlot = kUiSounds - 1;

static int music_volume() { return std::clamp(g_sound->volume_music, 0, 1000); }

void Scene::load_ui_sounds() {
  if (!g_sound->ready) return;
  for (int i = 0; i < kUiSounds - 1; ++i) {
    // Releasing first lets this run again without leaking the buffers of an earlier load.
    g_sound->release_buffer(ui_sounds[i]);
    g_sound->load_wave(kUiSoundFiles[i], &ui_sounds[i]);
  }
}

void Scene::release_ui_sounds() {
  for (SoundBuffer*& buffer : ui_sounds) g_sound->release_buffer(buffer);
}

void Scene::apply_volumes() {
  // Slots 2, 5 and 6 keep their volume here, and the preview slot gets its own when a file is
  // loaded.
  for (int slot : {0, 1, 3, 4}) g_sound->set_volume(ui_sounds[slot], g_sound->volume_sounds);
  world_root.set_sound_volume();
  g_sound->music().set_volume(music_volume());
  g_speech->set_volume(g_sound->volume_speech);
}

void Scene::stop_sounds() {
  for (SoundBuffer* buffer : ui_sounds) g_sound->stop(buffer);
  world_root.stop_sounds();
}

void Scene::commit_sound() {
  if (g_sound->ready && g_sound->sound_on) g_sound->commit();
}

void ShellServices::play_sound(int slot, bool plain) {
  // The range check admits the preview slot, so the last sound loaded there can be played again by
  // number.
  if (!g_scene || slot < 0 || slot >= kUiSounds) return;
  SoundBuffer* buffer = g_scene->ui_sounds[slot];
  if (plain) g_sound->play(buffer);
  else g_sound->restart(buffer);
}

void ShellServices::play_sound_file(const char* path) {
  if (!g_scene || !g_sound->ready) return;
  // A reference to the slot itself, so the loaded buffer stays there for release_ui_sounds to
  // free.
  SoundBuffer*& buffer = g_scene->ui_sounds[kPreviewSlot];
  // Done before the path is checked: a null or empty path thus just drops the previous preview.
  g_sound->release_buffer(buffer);
  if (!path || !*path) return;
  if (!g_sound->load_wave(path, &buffer)) return;
  g_sound->set_volume(buffer, g_sound->volume_sounds);
  g_sound->play(buffer);
}

void ShellServices::play_random_music() {
  if (!g_sound->ready || !g_sound->music_on) return;
  MusicPlayer& music = g_sound->music();
  // The old track ends before the search, so if no file is found or opened, the music stays
  // silent.
  music.stop();
  music.close();
  // Goes in as the search pattern and comes back as the chosen file's name, which is why the
  // folder is put in front again below.
  char name[260] = "music\\*.*";
  // The intro belongs to the sound settings screen.
  if (!g_file_util.pick_random_file(name, sizeof name, "intro.mp3")) return;
  char data_name[300];
  std::snprintf(data_name, sizeof data_name, "music\\%s", name);
  std::filesystem::path real;
  if (!resolve_data_path(data_name, real)) return;
  // A track that cannot be opened stays silent, as the music device reports nothing.
  if (!music.open(real.c_str())) return;
  music.set_volume(music_volume());
  music.play();
}

// Gives position and velocity relative to the camera, which acts as the listener. Without a scene
// there is no camera, so the world position and zero velocity stand in.
void ShellServices::listener_space(SceneObject& object, Vector3& position, Vector3& velocity) {
  if (!g_scene) {
    position = object.world_position();
    velocity = {};
    return;
  }
  g_scene->camera.world_to_local(object, position);
  g_scene->camera.relative_velocity(object, velocity);
}
