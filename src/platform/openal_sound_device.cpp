// The sound device over OpenAL Soft. The listener stays at the origin in its default
// orientation unless moved; our left-handed space maps to OpenAL's right-handed one by
// negating z. Deferred 3-D settings are kept per buffer and applied on commit.

#include "platform/platform_log.h"
#include "platform/sound_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// OpenAlBuffer and OpenAlDevice call each other, so the buffer methods that use the device are
// defined after both classes.
class OpenAlDevice;

// The context last made current, or null. make_current compares against it to skip needless
// switches, so code that changes the current context by another way must update it too, as
// ~OpenAlDevice does.
ALCcontext* g_current_context = nullptr;

void make_current(ALCcontext* context) {
  if (context && context != g_current_context) {
    alcMakeContextCurrent(context);
    g_current_context = context;
  }
}

// Volume counts hundredths of a decibel, and 20 dB is a factor of ten in amplitude: 0 gives 1.0,
// and the formula turns -2000 into 0.1. The minimum is cut to true silence, which the power alone
// would never reach.
float gain_of(int volume) {
  if (volume <= SOUND_VOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

// The OpenAL format of a wave format, or 0 when it cannot be played.
ALenum al_format(const WaveFormat& f) {
  uint16_t tag = f.format_tag;
  int bits = f.bits_per_sample;
  if (tag == WAVE_FORMAT_EXTENSIBLE_TAG) {
    // The extensible part is 22 bytes: valid bits in bytes 0-1, the channel mask in 2-5 and the
    // sub-format GUID from 6. A shorter one cannot be read.
    if (f.extra.size() < 22) return 0;
    tag = static_cast<uint16_t>(f.extra[6] | f.extra[7] << 8);  // the sub-format GUID's first word
    int valid = f.extra[0] | f.extra[1] << 8;
    // Samples padded inside a larger container are refused; zero valid bits counts as unspecified.
    if (valid != 0 && valid != bits) return 0;
  }
  if (f.channels < 1 || f.channels > 2 || f.samples_per_sec == 0) return 0;
  // Frames must be tightly packed: 16-bit stereo needs 2 * 16 / 8 = 4 bytes. For an accepted
  // format this also makes block_align nonzero, which create_buffer relies on when it divides by
  // it.
  if (f.block_align != f.channels * bits / 8) return 0;
  bool mono = f.channels == 1;
  if (tag == WAVE_FORMAT_PCM_TAG && bits == 8) return mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
  if (tag == WAVE_FORMAT_PCM_TAG && bits == 16) return mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  // The extension query asks the current context, so create_buffer selects its context before
  // calling here.
  if (tag == WAVE_FORMAT_IEEE_FLOAT_TAG && bits == 32 && alIsExtensionPresent("AL_EXT_float32"))
    return mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
  return 0;
}

// One source with its own sample buffer. The settings are also kept in fields, so the getters
// still answer after the device is gone. The caller owns the object; the device only lists it.
class OpenAlBuffer : public SoundBuffer {
 public:
  OpenAlBuffer(OpenAlDevice* device, ALuint source, ALuint buffer, const WaveFormat& format,
               uint32_t size)
      : device_(device), source_(source), buffer_(buffer), format_(format), size_(size) {}
  ~OpenAlBuffer() override;

  void play(bool looping) override {
    looping_ = looping;
    if (!live()) return;
    alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // alSourcePlay on a playing source would start it again from the beginning; here a second play
    // only changes the looping flag.
    if (state() != AL_PLAYING) alSourcePlay(source_);
  }
  void stop() override {
    // Pausing rather than stopping keeps the position, so the next play continues from there.
    if (live() && state() == AL_PLAYING) alSourcePause(source_);
  }
  void set_current_position(uint32_t offset) override {
    if (!live()) return;
    offset = std::min(offset, size_);
    // Rounds down to a whole frame: with 4-byte frames, offset 1003 becomes 1000.
    offset -= offset % std::max<uint32_t>(1, format_.block_align);
    // Rewinding also takes a paused or finished source back to its initial state; a playing source
    // must not be rewound, as that would silence it, so its offset is set instead.
    if (offset == 0 && state() != AL_PLAYING) {
      alSourceRewind(source_);
    } else {
      alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(offset));
    }
  }
  bool playing() const override { return live() && state() == AL_PLAYING; }
  // looping_ keeps the last request even after the sound stops, hence the test for playing.
  bool looping() const override { return looping_ && playing(); }

  void set_volume(int volume) override {
    volume_ = std::clamp(volume, SOUND_VOLUME_MIN, SOUND_VOLUME_MAX);
    if (live()) alSourcef(source_, AL_GAIN, gain_of(volume_));
  }
  int volume() const override { return volume_; }
  void set_frequency(int frequency) override {
    // Zero stands for the wave's own rate, which frequency() turns back into samples_per_sec.
    frequency_ = frequency == SOUND_FREQUENCY_ORIGINAL
                     ? 0
                     : std::clamp(frequency, SOUND_FREQUENCY_MIN, SOUND_FREQUENCY_MAX);
    if (!live()) return;
    // OpenAL takes a ratio, not a rate: a frequency of 44100 on a 22050 Hz wave is pitch 2.0.
    // al_format has already refused a zero sample rate.
    float pitch = frequency_ == 0 ? 1.0f
                                  : static_cast<float>(frequency_) /
                                        static_cast<float>(format_.samples_per_sec);
    alSourcef(source_, AL_PITCH, pitch);
  }
  int frequency() const override {
    return frequency_ == 0 ? static_cast<int>(format_.samples_per_sec) : frequency_;
  }

  void set_min_distance(float distance, bool deferred) override {
    // Keeps the reference distance above zero even for a zero or negative request.
    pending_.min_distance = std::max(distance, 1e-6f);
    pending_.has_min_distance = true;
    // An immediate change applies everything pending on this buffer, including values that were
    // deferred earlier.
    if (!deferred) apply_pending();
  }
  void set_position(float x, float y, float z, bool deferred) override {
    pending_.position[0] = x, pending_.position[1] = y, pending_.position[2] = z;
    pending_.has_position = true;
    if (!deferred) apply_pending();
  }
  void set_velocity(float x, float y, float z, bool deferred) override {
    pending_.velocity[0] = x, pending_.velocity[1] = y, pending_.velocity[2] = z;
    pending_.has_velocity = true;
    if (!deferred) apply_pending();
  }

  const WaveFormat& format() const override { return format_; }
  uint32_t size_bytes() const override { return size_; }

  void apply_pending();
  // The device goes away: the buffer's OpenAL objects go with it and the buffer falls silent.
  void orphan();

 private:
  // The 3-D values set since the last apply_pending; a flag marks each one that has to be sent.
  struct Pending {
    bool has_min_distance = false, has_position = false, has_velocity = false;
    float min_distance = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
  };
  bool live() const;
  // Call only after live() has returned true, since source names are looked up in the current
  // context. If the query fails, s keeps AL_STOPPED.
  ALint state() const {
    ALint s = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &s);
    return s;
  }

  // Null once the device has been destroyed.
  OpenAlDevice* device_;
  ALuint source_;
  ALuint buffer_;
  WaveFormat format_;
  uint32_t size_;
  int volume_ = 0;
  int frequency_ = 0;
  bool looping_ = false;
  Pending pending_;
};

// Owns the OpenAL device and context and keeps a list of its buffers, through which it commits
// their deferred settings and detaches them on destruction.
class OpenAlDevice : public SoundDevice {
 public:
  OpenAlDevice(ALCdevice* device, ALCcontext* context, bool loopback)
      : device_(device), context_(context), loopback_(loopback) {
    // The distance model and the extension query below act on the current context, so this comes
    // first.
    make_current(context_);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    spatialize_ = alIsExtensionPresent("AL_SOFT_source_spatialize");
  }
  ~OpenAlDevice() override {
    make_current(context_);
    // Buffers may outlive the device. orphan() deletes their OpenAL objects while the context
    // still exists and clears their back pointer; the buffer objects themselves stay with their
    // owners.
    for (OpenAlBuffer* b : buffers_) b->orphan();
    buffers_.clear();
    // A context must not be current when it is destroyed. Clearing the cached pointer also matters
    // because a later context could be given the same address and would be taken for the current
    // one.
    if (g_current_context == context_) {
      alcMakeContextCurrent(nullptr);
      g_current_context = nullptr;
    }
    // The context belongs to the device, so it has to go first.
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  bool is_real() const override { return true; }

  SoundBuffer* create_buffer(const WaveFormat& format, const void* data, uint32_t size) override {
    make_current(context_);
    ALenum al = al_format(format);
    if (al == 0 || !data) return nullptr;
    // Drops an incomplete last frame: 1003 bytes of 4-byte frames become 1000. A wave shorter than
    // one frame ends up empty and is refused.
    size -= size % format.block_align;
    if (size == 0) return nullptr;
    // Clears any older error, so that the checks below report only their own calls.
    alGetError();
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alBufferData(buffer, al, data, static_cast<ALsizei>(size),
                 static_cast<ALsizei>(format.samples_per_sec));
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return nullptr;
    }
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return nullptr;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // With the clamped inverse model and rolloff 1, gain is reference / distance beyond the
    // reference: 0.25 at distance 4 here. The huge maximum lets the fading go on practically
    // without limit.
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, 1e9f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    // Stereo waves are placed in 3-D like mono ones.
    if (spatialize_) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
    auto* b = new OpenAlBuffer(this, source, buffer, format, size);
    buffers_.push_back(b);
    return b;
  }

  void set_listener_position(float x, float y, float z, bool deferred) override {
    listener_position_[0] = x, listener_position_[1] = y, listener_position_[2] = z;
    listener_dirty_ = true;
    if (!deferred) apply_listener();
  }
  void set_listener_velocity(float x, float y, float z, bool deferred) override {
    listener_velocity_[0] = x, listener_velocity_[1] = y, listener_velocity_[2] = z;
    listener_dirty_ = true;
    if (!deferred) apply_listener();
  }
  void set_doppler_factor(float factor, bool deferred) override {
    // OpenAL rejects a negative Doppler factor.
    doppler_ = std::max(0.0f, factor);
    listener_dirty_ = true;
    if (!deferred) apply_listener();
  }
  void commit_deferred_settings() override {
    make_current(context_);
    apply_listener();
    for (OpenAlBuffer* b : buffers_) b->apply_pending();
  }

  bool render(float* out, int frames) override {
    // Only a loopback device is rendered by its caller; otherwise out is left untouched.
    if (!loopback_ || frames <= 0) return false;
    make_current(context_);
    alcRenderSamplesSOFT(device_, out, frames);
    return true;
  }

  // Called by a buffer's destructor, so that the device never visits a deleted buffer.
  void forget(OpenAlBuffer* b) {
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), b), buffers_.end());
  }
  void select() { make_current(context_); }

 private:
  // Sends all listener values together, so one immediate setter also applies those deferred before
  // it.
  void apply_listener() {
    if (!listener_dirty_) return;
    make_current(context_);
    alListener3f(AL_POSITION, listener_position_[0], listener_position_[1], -listener_position_[2]);
    alListener3f(AL_VELOCITY, listener_velocity_[0], listener_velocity_[1], -listener_velocity_[2]);
    alDopplerFactor(doppler_);
    listener_dirty_ = false;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  bool spatialize_ = false;
  // Not owned: create_buffer adds an entry, and the buffer's destructor removes it.
  std::vector<OpenAlBuffer*> buffers_;
  float listener_position_[3] = {};
  float listener_velocity_[3] = {};
  float doppler_ = 1.0f;
  // May start false because the values above equal OpenAL's own defaults.
  bool listener_dirty_ = false;
};

// Besides testing for the device, this makes its context current, so it has to precede the OpenAL
// calls made on the source.
bool OpenAlBuffer::live() const {
  if (!device_) return false;
  device_->select();
  return true;
}

OpenAlBuffer::~OpenAlBuffer() {
  if (!device_) return;
  device_->select();
  alSourceStop(source_);
  // The source goes before the buffer, because OpenAL will not delete a buffer that is still
  // attached to a source.
  alDeleteSources(1, &source_);
  alDeleteBuffers(1, &buffer_);
  device_->forget(this);
}

// Expects the device's context to be current already. It does not call forget(), since the device
// is walking its buffer list at that moment.
void OpenAlBuffer::orphan() {
  alSourceStop(source_);
  alDeleteSources(1, &source_);
  alDeleteBuffers(1, &buffer_);
  device_ = nullptr;
}

void OpenAlBuffer::apply_pending() {
  // Without a device the values simply stay pending.
  if (!live()) return;
  if (pending_.has_min_distance) alSourcef(source_, AL_REFERENCE_DISTANCE, pending_.min_distance);
  if (pending_.has_position)
    alSource3f(source_, AL_POSITION, pending_.position[0], pending_.position[1],
               -pending_.position[2]);
  if (pending_.has_velocity)
    alSource3f(source_, AL_VELOCITY, pending_.velocity[0], pending_.velocity[1],
               -pending_.velocity[2]);
  pending_.has_min_distance = pending_.has_position = pending_.has_velocity = false;
}

// Takes over the opened device: it is closed here if no context can be made, and otherwise by
// ~OpenAlDevice.
SoundDevice* make_device(ALCdevice* device, const ALCint* attributes, bool loopback, char* error,
                         int error_size) {
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    std::snprintf(error, static_cast<size_t>(error_size), "Cannot create a sound context");
    alcCloseDevice(device);
    return nullptr;
  }
  return new OpenAlDevice(device, context, loopback);
}

}  // namespace

SoundDevice* open_sound_device(char* error, int error_size) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    std::snprintf(error, static_cast<size_t>(error_size), "No sound device");
    return nullptr;
  }
  return make_device(device, nullptr, false, error, error_size);
}

SoundDevice* open_loopback_sound_device(int rate, char* error, int error_size) {
  // The loopback functions may be called only where the extension exists, so this check precedes
  // opening.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    std::snprintf(error, static_cast<size_t>(error_size), "No loopback sound device");
    return nullptr;
  }
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) {
    std::snprintf(error, static_cast<size_t>(error_size), "No loopback sound device");
    return nullptr;
  }
  // Name and value pairs ended by a zero. Mono float output means render() writes one float per
  // frame.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_MONO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               rate,
                               0};
  // Asks about the same rate, channels and type as the attributes, before a context is made with
  // them.
  if (!alcIsRenderFormatSupportedSOFT(device, rate, ALC_MONO_SOFT, ALC_FLOAT_SOFT)) {
    std::snprintf(error, static_cast<size_t>(error_size), "Loopback format not supported");
    alcCloseDevice(device);
    return nullptr;
  }
  return make_device(device, attributes, true, error, error_size);
}
