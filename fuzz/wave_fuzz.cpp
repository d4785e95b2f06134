// Loads arbitrary bytes as a wave file into a buffer of a loopback sound device.

#include "audio/sound_manager.h"
#include "platform/paths.h"
#include "render/d3d_app.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

SoundDevice* loopback(char* error, int size) { return open_loopback_sound_device(22050, error, size); }

struct Setup {
  std::filesystem::path root;
  D3DApp app;
  SoundManager sound;
  Setup() {
    root = std::filesystem::temp_directory_path() / ("qv-wave-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "sounds");
    set_data_root(root);
    g_d3d_app = &app;
    sound.device_factory = loopback;
    sound.music_factory = nullptr;
    sound.init();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup;
  std::FILE* f = std::fopen((setup->root / "sounds" / "fuzz.wav").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  SoundBuffer* buffer = nullptr;
  if (setup->sound.load_wave("sounds\\fuzz.wav", &buffer)) {
    // Never more than the file held and the silence a cut file is padded with.
    if (buffer->size_bytes() > size + SoundManager::kMaxWavePadding) __builtin_trap();
    setup->sound.release_buffer(buffer);
  }
  // The log fills up and then drops lines; nothing else grows.
  return 0;
}
