// Music over SDL2_mixer. The end-of-track hook runs on the audio thread and only posts an event;
// SDL_mixer also calls it when a track is halted, which we tell apart by a flag set around the
// halt (the halt holds the audio lock, so the two never run at once).

#include "platform/music_player.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<bool> g_halting{false};
// True while a started track still owes its music_ended event. The hook swaps it to false, so one
// play() posts at most one event.
std::atomic<bool> g_notify{false};

void on_music_finished() {
  if (g_halting.load() || !g_notify.exchange(false)) return;
  if (!g_platform) return;
  Event event;
  event.kind = EventKind::music_ended;
  g_platform->post_event(event);
}

class SdlMusicPlayer : public MusicPlayer {
 public:
  // The track has to be freed while the mixer is still open, so close() comes first and the
  // subsystem goes last.
  ~SdlMusicPlayer() override {
    close();
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool is_real() const override { return true; }

  // The previous track is closed before loading, so after a failure no track is open.
  bool open(const char* path) override {
    close();
    music_ = Mix_LoadMUS(path);
    if (!music_) return false;
    path_ = path;
    return true;
  }
  void play() override {
    if (!music_) return;
    // Ends a running track silently, so that its end is not reported as the end of the new one.
    halt();
    Mix_VolumeMusic(mixer_volume());
    // Set before the start because a very short track could finish on the audio thread before
    // Mix_PlayMusic returns; a failed start takes it back.
    g_notify = true;
    if (Mix_PlayMusic(music_, 0) != 0) g_notify = false;
  }
  void stop() override {
    if (music_) halt();
  }
  void close() override {
    if (!music_) return;
    halt();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    path_.clear();
  }
  void set_volume(int volume) override {
    volume_ = std::clamp(volume, 0, 1000);
    Mix_VolumeMusic(mixer_volume());
  }
  int volume() const override { return volume_; }
  bool is_open() const override { return music_ != nullptr; }
  bool playing() const override { return music_ && Mix_PlayingMusic(); }
  const char* open_path() const override { return path_.c_str(); }

 private:
  // Scales 0..1000 to SDL_mixer's 0..128; the 500 rounds to nearest. 700 gives (89600 + 500) /
  // 1000 = 90, where plain division would give 89.
  int mixer_volume() const { return (volume_ * MIX_MAX_VOLUME + 500) / 1000; }
  void halt() {
    g_notify = false;
    g_halting = true;
    Mix_HaltMusic();
    g_halting = false;
  }

  Mix_Music* music_ = nullptr;
  std::string path_;
  int volume_ = 1000;
};

// Stands in where no music can play: it opens nothing, but keeps the clamped volume so that
// volume() still returns what was set.
class NullMusicPlayer : public MusicPlayer {
 public:
  bool is_real() const override { return false; }
  bool open(const char*) override { return false; }
  void play() override {}
  void stop() override {}
  void close() override {}
  void set_volume(int volume) override { volume_ = std::clamp(volume, 0, 1000); }
  int volume() const override { return volume_; }
  bool is_open() const override { return false; }
  bool playing() const override { return false; }
  const char* open_path() const override { return ""; }

 private:
  int volume_ = 1000;
};

}  // namespace

// On failure, whatever was already started is shut down again, the reason is written to error and
// the result is null. The caller owns the returned player.
MusicPlayer* open_music_player(char* error, int error_size) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::snprintf(error, static_cast<size_t>(error_size), "No audio output: %s", SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    std::snprintf(error, static_cast<size_t>(error_size), "No music output: %s", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Hooked once for the player's lifetime; g_notify decides whether a finished track is reported.
  Mix_HookMusicFinished(on_music_finished);
  return new SdlMusicPlayer;
}

MusicPlayer* create_null_music_player() { return new NullMusicPlayer; }
