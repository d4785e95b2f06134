/*
 * Loads wave files into device buffers and plays them, with silent null objects standing in
 * whenever no real device or music player is open. Because of these, device_ and music_ are never
 * null and need no checks. A load goes through read_wave_header, seek_wave_data, wave_buffer_size
 * and read_wave_data in that order, passing its state through wave_file, the chunk members and
 * wave_format, so only one load can run at a time. The SoundServices methods reach all this
 * through g_sound and tolerate its being null.
 */
#include "audio/sound_manager.h"

#include "platform/paths.h"
#include "platform/platform_log.h"
#include "render/d3d_app.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

SoundManager* g_sound = nullptr;

SoundManager::SoundManager()
    : device_(create_null_sound_device()), music_(create_null_music_player()) {}

SoundManager::~SoundManager() { release(); }

// Starts from the released state, so a failed device leaves the null device in place and ready at
// 0. A missing music player is only logged: effects still work without it.
bool SoundManager::init() {
  release();
  char error[160] = {};
  SoundDevice* device = device_factory ? device_factory(error, sizeof error) : nullptr;
  if (!device) {
    if (error[0]) platform_log("%s", error);
    QV_CHECK(E_FAIL_RESULT, "sound_manager");
    return false;
  }
  device_.reset(device);
  device_->set_doppler_factor(1.0f, true);
  error[0] = '\0';
  MusicPlayer* music = music_factory ? music_factory(error, sizeof error) : nullptr;
  if (music) {
    music_.reset(music);
  } else if (error[0]) {
    platform_log("%s", error);
  }
  ready = 1;
  return true;
}

void SoundManager::release() {
  music_.reset(create_null_music_player());
  device_.reset(create_null_sound_device());
  ready = 0;
}

static uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before the shift, since a top byte of 128 or more would not fit a signed
// int shifted by 24.
static uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// wave_format is set only at the very end, so it stays null after any failure.
bool SoundManager::read_wave_header() {
  wave_format.reset();
  if (!wave_file.seek(0)) return false;
  // A file cut short plays what it holds: the RIFF and data chunks may announce more.
  if (!wave_file.descend(riff_chunk, nullptr, 0, true)) return false;
  if (riff_chunk.id != riff_id("RIFF") || riff_chunk.form_type != riff_id("WAVE")) return false;
  RiffChunk fmt;
  if (!wave_file.descend(fmt, &riff_chunk, riff_id("fmt "), true)) return false;
  // A plain PCM format ends after these 16 bytes; any other tag needs two more for the length of
  // its extra data.
  if (fmt.size < 16) return false;
  uint8_t raw[16];
  if (wave_file.read(raw, 16) != 16) return false;
  auto format = std::make_unique<WaveFormat>();
  format->format_tag = le16(raw);
  format->channels = le16(raw + 2);
  format->samples_per_sec = le32(raw + 4);
  format->avg_bytes_per_sec = le32(raw + 8);
  format->block_align = le16(raw + 12);
  format->bits_per_sample = le16(raw + 14);
  if (format->format_tag != WAVE_FORMAT_PCM_TAG) {
    uint8_t extra_size[2];
    if (fmt.size < 18 || wave_file.read(extra_size, 2) != 2) return false;
    format->extra_size = le16(extra_size);
    // The extra bytes must lie inside the chunk.
    if (18u + format->extra_size > fmt.size) return false;
    format->extra.resize(format->extra_size);
    if (format->extra_size &&
        wave_file.read(format->extra.data(), format->extra_size) != format->extra_size)
      return false;
  }
  if (!wave_file.ascend(fmt)) return false;
  wave_format = std::move(format);
  return true;
}

// Needs riff_chunk from read_wave_header. It goes back to the start of the RIFF data, so the
// search does not depend on where the header reading stopped.
bool SoundManager::seek_wave_data() {
  if (!wave_file.seek(riff_chunk.data_offset)) return false;
  return wave_file.descend(data_chunk, &riff_chunk, riff_id("data"), true);
}

// Takes the bytes read off data_chunk.size, so repeated calls work through the chunk and then read
// 0. A short read still succeeds; it fails only when bytes were wanted and none came.
bool SoundManager::read_wave_data(uint8_t* buffer, uint32_t size, uint32_t* read) {
  if (read) *read = 0;
  uint32_t wanted = std::min(size, data_chunk.size);
  uint32_t got = wanted ? wave_file.read(buffer, wanted) : 0;
  data_chunk.size -= got;
  if (read) *read = got;
  return wanted == 0 || got > 0;
}

// The buffer's size: the data chunk's, but a chunk that announces more than the file holds gets
// at most kMaxWavePadding bytes of silence behind its data, so that a broken size cannot ask for
// gigabytes.
uint32_t SoundManager::wave_buffer_size() const {
  // A data offset at or past the end of the file counts as nothing held, instead of wrapping round
  // in the unsigned subtraction.
  uint64_t held =
      wave_file.size() > data_chunk.data_offset ? wave_file.size() - data_chunk.data_offset : 0;
  if (data_chunk.size <= held) return data_chunk.size;
  // The sum is made in 64 bits so that it cannot wrap, and the minimum never exceeds the 32-bit
  // chunk size, so the cast loses nothing.
  return static_cast<uint32_t>(std::min<uint64_t>(data_chunk.size, held + kMaxWavePadding));
}

// On success the caller owns the buffer and gives it back through release_buffer; on failure a
// non-null out holds null.
bool SoundManager::load_wave(const char* path, SoundBuffer** out) {
  if (out) *out = nullptr;
  if (!path || !out) return false;
  std::filesystem::path real;
  bool ok = resolve_data_path(path, real) && wave_file.open(real);
  // A file whose header cannot be read, or whose chunks before the data run past the file, is
  // not played at all: what such a file holds cannot be trusted to be sound.
  ok = ok && read_wave_header() && seek_wave_data();
  std::vector<uint8_t> data;
  if (ok) {
    // What the file does not hold is silence: 128 for 8-bit samples, 0 otherwise.
    uint32_t size = wave_buffer_size();
    data.assign(size, wave_format->bits_per_sample == 8 ? 128 : 0);
    uint32_t got = 0;
    // The result is not needed: bytes that were not read keep the silence filled in above.
    read_wave_data(data.data(), size, &got);
    // An empty data chunk counts as a failed load.
    ok = size > 0;
  }
  SoundBuffer* buffer = nullptr;
  if (ok)
    buffer = device_->create_buffer(*wave_format, data.data(), static_cast<uint32_t>(data.size()));
  // Success and failure both pass here, so the file and the format never outlast the call.
  wave_file.close();
  wave_format.reset();
  if (!buffer) {
    app_log("Failed to load %s", path);
    return false;
  }
  buffer->set_current_position(0);
  *out = buffer;
  return true;
}

void SoundManager::play(SoundBuffer* buffer) {
  if (sound_on && buffer) buffer->play(false);
}

// Stops and rewinds first, so the sound begins again from its start even while it is playing.
void SoundManager::restart(SoundBuffer* buffer) {
  if (!sound_on || !buffer) return;
  buffer->stop();
  buffer->set_current_position(0);
  buffer->play(false);
}

// Unlike play, this ignores sound_on, so a sound already running can be stopped after sound is
// switched off.
void SoundManager::stop(SoundBuffer* buffer) {
  if (buffer) buffer->stop();
}

void SoundManager::set_volume(SoundBuffer* buffer, int volume) {
  if (buffer) buffer->set_volume(volume);
}

// Takes the pointer by reference to null the caller's copy, which makes a second call harmless.
void SoundManager::release_buffer(SoundBuffer*& buffer) {
  delete buffer;
  buffer = nullptr;
}

void SoundManager::commit() { device_->commit_deferred_settings(); }

bool SoundServices::sound_ready() const { return g_sound && g_sound->ready; }

// The effect volume is applied once, at loading. The caller owns the buffer; null means that sound
// is not ready or the file did not load.
SoundBuffer* SoundServices::load_effect_sound(const char* path) {
  SoundBuffer* buffer = nullptr;
  if (!sound_ready() || !g_sound->load_wave(path, &buffer)) return nullptr;
  g_sound->set_volume(buffer, g_sound->volume_sounds);
  return buffer;
}

int SoundServices::effect_volume() const { return g_sound ? g_sound->volume_sounds : 0; }

void SoundServices::play_effect_sound(SoundBuffer* buffer) {
  if (g_sound) g_sound->play(buffer);
}
