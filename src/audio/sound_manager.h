#pragma once
// The sound device and its settings: loads wave files into 3-D sound buffers, plays, restarts
// and stops them, and keeps the sound and music switches and the four volumes that the settings
// file and the sound screen change. Also owns the music player, which plays only when the sound
// device exists.

#include "platform/music_player.h"
#include "platform/riff_file.h"
#include "platform/sound_device.h"
#include "platform/wave_format.h"
#include "scene/scene_proxie.h"

#include <cstdint>
#include <memory>

using SoundDeviceFactory = SoundDevice* (*)(char* error, int error_size);
using MusicPlayerFactory = MusicPlayer* (*)(char* error, int error_size);

class SoundManager {
 public:
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Opens the device and the listener; ready on success. Without a device every operation
  // does nothing.
  bool init();
  void release();

  // Loads a wave file (a data name such as "sounds\click.wav") into a new 3-D buffer.
  // Failures log "Failed to load %s" and leave out null.
  bool load_wave(const char* path, SoundBuffer** out);
  // The steps of load_wave, on the open wave_file.
  bool read_wave_header();
  bool seek_wave_data();
  bool read_wave_data(uint8_t* buffer, uint32_t size, uint32_t* read);
  uint32_t wave_buffer_size() const;
  static constexpr uint32_t kMaxWavePadding = 16u << 20;

  void play(SoundBuffer* buffer);
  void restart(SoundBuffer* buffer);
  void stop(SoundBuffer* buffer);
  void set_volume(SoundBuffer* buffer, int volume);
  // Frees a buffer and nulls the pointer.
  void release_buffer(SoundBuffer*& buffer);

  // Applies the deferred 3-D settings of the listener and every buffer.
  void commit();

  SoundDevice& device() { return *device_; }
  MusicPlayer& music() { return *music_; }

  // Wave reading state (owned while a file is read).
  std::unique_ptr<WaveFormat> wave_format;
  RiffFile wave_file;
  RiffChunk data_chunk;
  RiffChunk riff_chunk;

  uint8_t sound_on = 1;
  uint8_t music_on = 1;
  uint8_t ready = 0;
  int volume_engine = 0;    // hundredths of a decibel, 0 full
  int volume_sounds = 0;    // hundredths of a decibel, 0 full
  int volume_music = 1024;  // the music player's scale; clamped to 0..1000 when applied
  int volume_speech = 100;  // 0..100

  // How the devices are made; tests put a loopback device here.
  SoundDeviceFactory device_factory = open_sound_device;
  MusicPlayerFactory music_factory = open_music_player;

 private:
  std::unique_ptr<SoundDevice> device_;
  std::unique_ptr<MusicPlayer> music_;
};

extern SoundManager* g_sound;

// The hub's effect sounds, through g_sound; the joystick's and the shell's services build on
// them.
class SoundServices : public SceneServices {
 public:
  bool sound_ready() const override;
  SoundBuffer* load_effect_sound(const char* path) override;
  int effect_volume() const override;
  void play_effect_sound(SoundBuffer* buffer) override;
};
