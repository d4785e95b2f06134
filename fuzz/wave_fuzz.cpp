// Loads arbitrary bytes as a wave file into a buffer of a loopback sound device.

#include "audio/sound_manager.h"
#include "render/d3d_app.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

namespace {

SoundDevice* loopback(char* error, int size) {
  return open_loopback_sound_device(22050, error, size);
}

struct Setup {
  FuzzDataFolder folder{"wave"};
  D3DApp app;
  SoundManager sound;
  Setup() {
    g_d3d_app = &app;
    sound.device_factory = loopback;
    sound.music_factory = nullptr;
    sound.init();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup;
  setup->folder.write("sounds/fuzz.wav", fuzz_bytes(data, size));
  SoundBuffer* buffer = nullptr;
  if (setup->sound.load_wave("sounds\\fuzz.wav", &buffer)) {
    // Never more than the file held and the silence a cut file is padded with.
    if (buffer->size_bytes() > size + SoundManager::kMaxWavePadding) __builtin_trap();
    setup->sound.release_buffer(buffer);
  }
  // The log fills up and then drops lines; nothing else grows.
  return 0;
}
