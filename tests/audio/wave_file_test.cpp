#include "audio/sound_manager.h"

#include "audio/audio_test_support.h"
#include "render/d3d_app.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace audio_test;

namespace {

SoundDevice* loopback(char* error, int size) {
  return open_loopback_sound_device(44100, error, size);
}

struct WaveFixture : ::testing::Test {
  TempDataFolder data;
  D3DApp app;
  SoundManager sound;

  void SetUp() override {
    g_d3d_app = &app;
    g_sound = &sound;
    sound.device_factory = loopback;
    sound.music_factory = nullptr;
    ASSERT_TRUE(sound.init());
  }
  void TearDown() override {
    sound.release();
    g_sound = nullptr;
    g_d3d_app = nullptr;
  }
  bool logged(const std::string& text) const {
    return std::strstr(app.log_buffer(), text.c_str()) != nullptr;
  }
};

std::vector<uint8_t> bytes(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i * 7);
  return v;
}

struct GoodCase {
  const char* name;
  WaveSpec wave;
  uint32_t expected_size;
};

TEST_F(WaveFixture, ReadableFilesLoadWithTheirLengthAndRate) {
  WaveSpec mono8;
  mono8.bits = 8;
  mono8.rate = 11025;
  mono8.data = bytes(1000);
  WaveSpec stereo8 = mono8;
  stereo8.channels = 2;
  stereo8.rate = 22050;
  WaveSpec mono16;
  mono16.rate = 44100;
  mono16.data = bytes(2000);
  WaveSpec stereo16 = mono16;
  stereo16.channels = 2;
  stereo16.rate = 22050;
  stereo16.data = bytes(4000);
  // A chunk of odd size (with its pad byte) between "fmt " and "data" is skipped.
  WaveSpec with_list = mono16;
  with_list.chunk_before_data = std::string("LIST\x05\0\0\0INFOx\0", 14);
  // A sample cut in half at the end is dropped: buffers hold whole samples.
  WaveSpec odd_data = mono16;
  odd_data.data = bytes(2001);
  // A data chunk with less than the file holds (trailing bytes) reads only the chunk.
  WaveSpec trailing = mono16;
  trailing.data = bytes(2000);
  trailing.data_size = 1500;
  trailing.riff_size = -1;
  // A file cut short: the RIFF chunk announces more than the file holds.
  WaveSpec riff_too_big = mono16;
  riff_too_big.riff_size = 100000;

  const GoodCase cases[] = {
      {"mono8", mono8, 1000},       {"stereo8", stereo8, 1000},
      {"mono16", mono16, 2000},     {"stereo16", stereo16, 4000},
      {"list", with_list, 2000},    {"odd", odd_data, 2000},
      {"trailing", trailing, 1500}, {"riff_too_big", riff_too_big, 2000},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::string("sounds\\") + c.name + ".wav";
    data.write(std::string("sounds/") + c.name + ".wav", make_wave(c.wave));
    SoundBuffer* buffer = nullptr;
    ASSERT_TRUE(sound.load_wave(name.c_str(), &buffer));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->size_bytes(), c.expected_size);
    EXPECT_EQ(buffer->format().samples_per_sec, c.wave.rate);
    EXPECT_EQ(buffer->format().channels, c.wave.channels);
    EXPECT_EQ(buffer->format().bits_per_sample, c.wave.bits);
    EXPECT_EQ(buffer->frequency(), static_cast<int>(c.wave.rate));
    EXPECT_EQ(sound.wave_format, nullptr);  // freed after reading
    EXPECT_FALSE(sound.wave_file.is_open());
    sound.release_buffer(buffer);
    EXPECT_EQ(buffer, nullptr);
  }
  EXPECT_FALSE(logged("Failed to load"));
}

TEST_F(WaveFixture, NonPcmFormatsKeepTheirExtraBytes) {
  // Float samples in an extensible record: 22 extra bytes (valid bits, channel mask, sub-format).
  WaveSpec w;
  w.format_tag = WAVE_FORMAT_EXTENSIBLE_TAG;
  w.bits = 32;
  w.rate = 8000;
  w.write_extra_size = true;
  w.extra = {32, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  std::vector<uint8_t> samples;
  for (int i = 0; i < 100; ++i) {
    float f = 0.25f;
    uint8_t raw[4];
    std::memcpy(raw, &f, 4);
    samples.insert(samples.end(), raw, raw + 4);
  }
  w.data = samples;
  data.write("sounds/ext.wav", make_wave(w));
  SoundBuffer* buffer = nullptr;
  ASSERT_TRUE(sound.load_wave("sounds\\ext.wav", &buffer));
  EXPECT_EQ(buffer->format().format_tag, WAVE_FORMAT_EXTENSIBLE_TAG);
  EXPECT_EQ(buffer->format().extra_size, 22);
  EXPECT_EQ(buffer->format().extra, w.extra);
  EXPECT_EQ(buffer->size_bytes(), 400u);
  sound.release_buffer(buffer);
}

// A file cut short plays the data it holds and then the announced rest as silence: 128 for
// 8-bit samples, 0 for 16-bit ones. Heard on the loopback device at 44100 Hz.
TEST_F(WaveFixture, ACutFilePlaysItsDataThenSilence) {
  for (uint16_t bits : {8, 16}) {
    SCOPED_TRACE(bits);
    WaveSpec cut;
    cut.bits = bits;
    cut.rate = 11025;
    // A loud square wave, 1000 samples, in a chunk that announces 4000.
    for (int i = 0; i < 1000; ++i) {
      bool high = (i / 10) % 2 == 0;
      if (bits == 8) {
        cut.data.push_back(high ? 230 : 26);
      } else {
        cut.data.push_back(0);
        cut.data.push_back(high ? 0x60 : 0xA0);
      }
    }
    cut.data_size = 4000 * bits / 8;
    cut.riff_size = 100000;
    data.write("sounds/cut.wav", make_wave(cut));
    SoundBuffer* buffer = nullptr;
    ASSERT_TRUE(sound.load_wave("sounds\\cut.wav", &buffer));
    EXPECT_EQ(buffer->size_bytes(), 4000u * bits / 8);
    buffer->play(false);
    // Four output frames per sample: the data lasts 4000 frames, the silence 12000 more.
    std::vector<float> data_part = render(sound.device(), 3500);
    render(sound.device(), 2500);
    std::vector<float> silent_part = render(sound.device(), 8000);
    EXPECT_GT(rms(data_part), 0.05);
    EXPECT_LT(rms(silent_part), 0.001);
    sound.release_buffer(buffer);
  }
  EXPECT_FALSE(logged("Failed to load"));
}

struct BadCase {
  const char* name;
  std::string file;
};

TEST_F(WaveFixture, BrokenFilesFailCleanly) {
  WaveSpec good;
  good.data = bytes(2000);
  std::string whole = make_wave(good);

  WaveSpec fmt_too_small = good;
  fmt_too_small.fmt_size = 14;
  WaveSpec fmt_too_big = good;
  fmt_too_big.fmt_size = 60000;
  WaveSpec no_data = good;
  no_data.omit_data = true;
  WaveSpec empty_data = good;
  empty_data.data.clear();
  WaveSpec extra_past_chunk = good;  // a non-PCM record whose extra size runs past "fmt "
  extra_past_chunk.format_tag = WAVE_FORMAT_IEEE_FLOAT_TAG;
  extra_past_chunk.bits = 32;
  extra_past_chunk.write_extra_size = true;
  extra_past_chunk.extra = {1, 2};
  std::string extra_file = make_wave(extra_past_chunk);
  extra_file[36] = static_cast<char>(0xFF);  // the extra size
  WaveSpec adpcm = good;                     // a format no device plays
  adpcm.format_tag = 2;
  adpcm.bits = 4;
  adpcm.block_align = 256;
  adpcm.write_extra_size = true;
  adpcm.extra = {0xF4, 0x01};
  WaveSpec no_channels = good;
  no_channels.channels = 0;
  no_channels.block_align = 2;
  WaveSpec wrong_align = good;
  wrong_align.block_align = 3;
  WaveSpec zero_rate = good;
  zero_rate.rate = 0;
  std::string not_wave = whole;
  not_wave.replace(8, 4, "AVI ");
  std::string rifx = whole;
  rifx.replace(0, 4, "RIFX");
  std::string garbage;
  for (int i = 0; i < 300; ++i) garbage += static_cast<char>((i * 73 + 11) & 0xFF);

  const BadCase cases[] = {
      {"cut_in_header", whole.substr(0, 30)},
      {"cut_in_fmt", whole.substr(0, 24)},
      {"fmt_too_small", make_wave(fmt_too_small)},
      {"fmt_too_big", make_wave(fmt_too_big)},
      {"no_data", make_wave(no_data)},
      {"empty_data", make_wave(empty_data)},
      {"extra_past_chunk", extra_file},
      {"adpcm", make_wave(adpcm)},
      {"no_channels", make_wave(no_channels)},
      {"wrong_align", make_wave(wrong_align)},
      {"zero_rate", make_wave(zero_rate)},
      {"not_wave", not_wave},
      {"rifx", rifx},
      {"garbage", garbage},
      {"empty", ""},
      {"three_bytes", "RIF"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::string("sounds\\") + c.name + ".wav";
    data.write(std::string("sounds/") + c.name + ".wav", c.file);
    SoundBuffer* buffer = reinterpret_cast<SoundBuffer*>(&app);  // must be overwritten
    EXPECT_FALSE(sound.load_wave(name.c_str(), &buffer));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(logged("Failed to load " + name));
    EXPECT_FALSE(sound.wave_file.is_open());
  }
}

TEST_F(WaveFixture, MissingAndRefusedNamesFail) {
  SoundBuffer* buffer = nullptr;
  EXPECT_FALSE(sound.load_wave("sounds\\missing.wav", &buffer));
  EXPECT_TRUE(logged("Failed to load sounds\\missing.wav"));
  EXPECT_FALSE(sound.load_wave("..\\outside.wav", &buffer));
  EXPECT_TRUE(logged("Failed to load ..\\outside.wav"));
  EXPECT_EQ(buffer, nullptr);
}

// Every single-byte change and every cut of a valid file either loads a buffer (a cut one padded
// to the data it announces, with at most kMaxWavePadding bytes of silence) or fails with the log
// line; none reads outside the file (the sanitizer build).
TEST_F(WaveFixture, MutatedFilesNeverReadPastTheFile) {
  WaveSpec w;
  w.data = bytes(64);
  w.chunk_before_data = std::string("junk\x03\0\0\0abc\0", 12);
  std::string base = make_wave(w);
  uint32_t state = 1;
  int loaded = 0, failed = 0;
  for (size_t cut = 0; cut <= base.size(); ++cut) {
    std::string file = base.substr(0, cut);
    for (int round = 0; round < 4; ++round) {
      if (round > 0 && !file.empty()) {
        state = state * 214013u + 2531011u;
        file[(state >> 16) % file.size()] = static_cast<char>(state >> 24);
      }
      data.write("sounds/m.wav", file);
      SoundBuffer* buffer = nullptr;
      if (sound.load_wave("sounds\\m.wav", &buffer)) {
        ++loaded;
        EXPECT_LE(buffer->size_bytes(), file.size() + SoundManager::kMaxWavePadding);
        if (round == 0) {
          EXPECT_EQ(buffer->size_bytes(), 64u) << "cut at " << cut;
        }
        sound.release_buffer(buffer);
      } else {
        ++failed;
        EXPECT_EQ(buffer, nullptr);
      }
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(failed, 0);
}

}  // namespace
