#include "platform/sound_device.h"

namespace {

// Stands in when there is no sound card: nothing can be loaded, so nothing plays.
class NullSoundDevice : public SoundDevice {
 public:
  bool is_real() const override { return false; }
  SoundBuffer* create_buffer(const WaveFormat&, const void*, uint32_t) override { return nullptr; }
  void set_listener_position(float, float, float, bool) override {}
  void set_listener_velocity(float, float, float, bool) override {}
  void set_doppler_factor(float, bool) override {}
  void commit_deferred_settings() override {}
};

}  // namespace

SoundDevice* create_null_sound_device() { return new NullSoundDevice; }
