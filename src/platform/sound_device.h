#pragma once
// The 3-D sound device: buffers of wave data placed around a listener, with volume in
// hundredths of a decibel and 3-D settings that may be deferred until the listener commits
// them. Positions and velocities are in the left-handed listener space of the world
// (x right, y up, z forward), one unit a metre.

#include "platform/wave_format.h"

#include <cstdint>

constexpr int SOUND_VOLUME_MIN = -10000;  // silence
constexpr int SOUND_VOLUME_MAX = 0;       // full
constexpr int SOUND_FREQUENCY_ORIGINAL = 0;
constexpr int SOUND_FREQUENCY_MIN = 100;
constexpr int SOUND_FREQUENCY_MAX = 200000;

class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;

  // Plays from the current position; a buffer that is already playing goes on (only its looping
  // changes). A buffer that played to its end starts again from the beginning.
  virtual void play(bool looping) = 0;
  // Stops at the current position.
  virtual void stop() = 0;
  virtual void set_current_position(uint32_t byte_offset) = 0;
  virtual bool playing() const = 0;
  virtual bool looping() const = 0;

  // Hundredths of a decibel, clamped to SOUND_VOLUME_MIN..SOUND_VOLUME_MAX.
  virtual void set_volume(int volume) = 0;
  virtual int volume() const = 0;
  // Samples per second; SOUND_FREQUENCY_ORIGINAL plays at the wave's own rate.
  virtual void set_frequency(int frequency) = 0;
  virtual int frequency() const = 0;

  // 3-D settings. Deferred ones take effect when the device commits its deferred settings.
  virtual void set_min_distance(float distance, bool deferred) = 0;
  virtual void set_position(float x, float y, float z, bool deferred) = 0;
  virtual void set_velocity(float x, float y, float z, bool deferred) = 0;

  virtual const WaveFormat& format() const = 0;
  virtual uint32_t size_bytes() const = 0;
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;

  // False for the device that stands in when there is no sound card.
  virtual bool is_real() const = 0;
  // A new buffer holding a copy of the data; null when the format cannot be played.
  // Buffers may outlive the device: they then fall silent.
  virtual SoundBuffer* create_buffer(const WaveFormat& format, const void* data, uint32_t size) = 0;

  // The listener.
  virtual void set_listener_position(float x, float y, float z, bool deferred) = 0;
  virtual void set_listener_velocity(float x, float y, float z, bool deferred) = 0;
  virtual void set_doppler_factor(float factor, bool deferred) = 0;
  virtual void commit_deferred_settings() = 0;

  // Loopback devices mix into memory on request: frames of mono float samples. False for
  // devices that play on a sound card.
  virtual bool render(float* out, int frames) { return false; }
};

// The default sound card; null with the reason in error when there is none.
SoundDevice* open_sound_device(char* error, int error_size);
// A device that mixes into memory at the given rate instead of playing (tests, measurements).
SoundDevice* open_loopback_sound_device(int rate, char* error, int error_size);
// The device that does nothing, used when no sound card can be opened.
SoundDevice* create_null_sound_device();
