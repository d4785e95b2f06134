// What the listener hears, measured on a loopback device that mixes into memory.

#include "audio/sound_manager.h"

#include "audio/audio_test_support.h"
#include "render/d3d_app.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace audio_test;

namespace {

constexpr int kRate = 44100;
constexpr double kTone = 441.0;  // a whole number of periods in one second: seamless loops
constexpr int kSettle = 8192;    // frames for gain and pitch changes to settle
// Half a second holds 220.5 periods of the tone. The square of a sine repeats every half period,
// so the RMS still covers whole cycles.
constexpr int kMeasure = 22050;

// Sound time moves only when a test renders. One level or pitch call uses 8192 + 22050 = 30242
// frames, about 0.69 s, so a source measured more than once has to loop.
struct DeviceFixture : ::testing::Test {
  std::unique_ptr<SoundDevice> device;

  void SetUp() override {
    char error[128] = {};
    device.reset(open_loopback_sound_device(kRate, error, sizeof error));
    ASSERT_NE(device, nullptr) << error;
  }
  // A looping tone source at (x, y, z) with the given minimum distance.
  std::unique_ptr<SoundBuffer> tone(float z, float min_distance = 1.0f) {
    // One second at 100 frames per period, so the end joins the start without a click. The caller
    // starts the buffer.
    std::vector<uint8_t> samples = sine16(kTone, kRate, kRate);
    std::unique_ptr<SoundBuffer> b(device->create_buffer(pcm16_mono(kRate), samples.data(),
                                                         static_cast<uint32_t>(samples.size())));
    b->set_min_distance(min_distance, false);
    b->set_position(0, 0, z, false);
    return b;
  }
  double level() {
    // Rendered and thrown away, so the measurement doesn't include the glide from the previous
    // setting.
    render(*device, kSettle);
    return rms(render(*device, kMeasure));
  }
  double pitch() {
    render(*device, kSettle);
    return tone_frequency(render(*device, kMeasure), kRate);
  }
};

// The gain is the minimum distance divided by the distance, and at most 1: 4 with a minimum of 2
// gives 0.5, while 0.5 with a minimum of 1 stays at 1. A source behind the listener is as loud as
// one in front.
TEST_F(DeviceFixture, LevelFallsWithDistanceBeyondTheMinimumDistance) {
  auto b = tone(1.0f);
  b->play(true);
  // At the minimum distance the gain is 1, so this level is the reference for the ratios.
  double at_one = level();
  ASSERT_GT(at_one, 0.05);
  struct Case {
    float z, min_distance;
    double ratio;
  } cases[] = {
      {4.0f, 1.0f, 0.25}, {2.0f, 1.0f, 0.5},   {0.5f, 1.0f, 1.0},
      {4.0f, 2.0f, 0.5},  {-4.0f, 1.0f, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    b->set_min_distance(c.min_distance, false);
    b->set_position(0, 0, c.z, false);
    EXPECT_NEAR(level() / at_one, c.ratio, 0.02 * c.ratio + 0.005);
  }
}

// The ratio is 10 to the power of volume / 2000: -600 gives 0.5012 and -2000 gives 0.1. Volumes
// are kept within -10000 to 0, so a positive one doesn't amplify. The cases share one buffer, and
// the 0 after -4000 checks the way back up.
TEST_F(DeviceFixture, VolumeIsInHundredthsOfADecibel) {
  auto b = tone(1.0f);
  b->play(true);
  double full = level();
  struct Case {
    int volume;
    double ratio;
    int kept;
  } cases[] = {
      {-600, 0.5012, -600}, {-2000, 0.1, -2000},   {-4000, 0.01, -4000},  {0, 1.0, 0},
      {500, 1.0, 0},        {-10000, 0.0, -10000}, {-20000, 0.0, -10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    b->set_volume(c.volume);
    EXPECT_EQ(b->volume(), c.kept);
    EXPECT_NEAR(level() / full, c.ratio, 0.02 * c.ratio + 0.001);
  }
}

// The pitch is tone / (1 + factor * v / c), with v positive when the source moves away. Setting a
// velocity doesn't move the source, so its distance and level stay the same throughout.
TEST_F(DeviceFixture, AMovingSourceShiftsPitchByTheDopplerFactor) {
  auto b = tone(10.0f);
  b->play(true);
  EXPECT_NEAR(pitch(), kTone, 1.0);
  const double c = 343.3;
  // Approaching at a tenth of the speed of sound; deferred until committed.
  b->set_velocity(0, 0, static_cast<float>(-0.1 * c), true);
  EXPECT_NEAR(pitch(), kTone, 1.0);
  device->commit_deferred_settings();
  // 441 / 0.9 = 490 Hz.
  EXPECT_NEAR(pitch(), kTone / 0.9, 2.0);
  // Receding.
  b->set_velocity(0, 0, static_cast<float>(0.1 * c), false);
  EXPECT_NEAR(pitch(), kTone / 1.1, 2.0);
  // The factor scales the effect; 0 removes it.
  device->set_doppler_factor(2.0f, false);
  // The source still recedes at a tenth of the speed of sound, and the factor doubles that: 441 /
  // 1.2 = 367.5 Hz.
  EXPECT_NEAR(pitch(), kTone / 1.2, 2.0);
  device->set_doppler_factor(0.0f, true);
  device->commit_deferred_settings();
  EXPECT_NEAR(pitch(), kTone, 1.0);
}

// Playing the samples at twice their rate doubles the pitch, 441 to 882 Hz, and half the rate
// gives 220.5 Hz. SOUND_FREQUENCY_ORIGINAL goes back to the rate of the wave format, and
// frequency() then reports that rate and not the constant.
TEST_F(DeviceFixture, FrequencySetsThePlaybackRate) {
  auto b = tone(1.0f);
  b->play(true);
  b->set_frequency(2 * kRate);
  EXPECT_EQ(b->frequency(), 2 * kRate);
  EXPECT_NEAR(pitch(), 2 * kTone, 2.0);
  b->set_frequency(kRate / 2);
  EXPECT_NEAR(pitch(), kTone / 2, 1.0);
  b->set_frequency(SOUND_FREQUENCY_ORIGINAL);
  EXPECT_EQ(b->frequency(), kRate);
  EXPECT_NEAR(pitch(), kTone, 1.0);
}

TEST_F(DeviceFixture, DeferredPositionWaitsForTheCommit) {
  auto b = tone(1.0f);
  b->play(true);
  double near_level = level();
  b->set_position(0, 0, 4.0f, true);
  // Measured between the deferred call and the commit: an early move would already show 0.25 here.
  EXPECT_NEAR(level() / near_level, 1.0, 0.02);
  device->commit_deferred_settings();
  EXPECT_NEAR(level() / near_level, 0.25, 0.01);
}

TEST_F(DeviceFixture, StoppedAndFinishedSoundsAreSilent) {
  auto b = tone(1.0f);
  b->play(true);
  EXPECT_TRUE(b->playing());
  EXPECT_TRUE(b->looping());
  EXPECT_GT(level(), 0.05);
  b->stop();
  EXPECT_FALSE(b->playing());
  EXPECT_LT(level(), 1e-4);
  // Played once, a one-second tone ends and falls silent; played again, it starts over.
  b->set_current_position(0);
  // The rewind just before is needed because stop keeps the position; without it less than the
  // full second would be left.
  b->play(false);
  EXPECT_FALSE(b->looping());
  // The tone lasts kRate frames, so the extra kSettle frames carry the rendering past its end.
  render(*device, kRate + kSettle);
  EXPECT_FALSE(b->playing());
  EXPECT_LT(level(), 1e-4);
  b->play(false);
  EXPECT_TRUE(b->playing());
  EXPECT_GT(rms(render(*device, 4096)), 0.05);
}

TEST_F(DeviceFixture, PlayingAgainDoesNotRestart) {
  // A short click at the start of a silent second: it is heard only when the buffer starts.
  std::vector<uint8_t> samples(kRate * 2, 0);
  // The first 2000 bytes are 1000 samples, about 23 ms, that alternate between -16192 and 16448.
  for (int i = 0; i < 2000; ++i) samples[static_cast<size_t>(i)] = (i & 2) ? 0x40 : 0xC0;
  std::unique_ptr<SoundBuffer> b(device->create_buffer(pcm16_mono(kRate), samples.data(),
                                                       static_cast<uint32_t>(samples.size())));
  b->play(false);
  EXPECT_GT(rms(render(*device, 2048)), 0.01);
  // Clears what is left of the click. In all 10240 of 44100 frames are rendered by the end, so the
  // buffer is still playing at the second play, and a restart would be heard.
  render(*device, 4096);
  b->play(false);  // already playing: goes on
  EXPECT_LT(rms(render(*device, 4096)), 1e-4);
}

// After the device is gone, calls on the buffer must still be harmless. play no longer starts
// anything, but settings such as the volume are kept.
TEST_F(DeviceFixture, BuffersOutliveTheirDevice) {
  auto b = tone(1.0f);
  b->play(true);
  device.reset();
  b->play(true);
  b->stop();
  b->set_current_position(0);
  b->set_volume(-100);
  b->set_frequency(1000);
  b->set_position(1, 2, 3, false);
  b->set_velocity(1, 2, 3, true);
  b->set_min_distance(2, false);
  EXPECT_FALSE(b->playing());
  EXPECT_EQ(b->volume(), -100);
}

// The sound manager on the same device: play, restart and stop with the sound switch.
struct ManagerFixture : ::testing::Test {
  TempDataFolder data;
  D3DApp app;
  SoundManager sound;
  SoundBuffer* buffer = nullptr;

  static SoundDevice* loopback(char* e, int n) { return open_loopback_sound_device(kRate, e, n); }
  void SetUp() override {
    g_d3d_app = &app;
    sound.device_factory = loopback;
    // No music player is needed here, and without a factory none is opened.
    sound.music_factory = nullptr;
    ASSERT_TRUE(sound.init());
    ASSERT_TRUE(sound.ready);
    WaveSpec w;
    w.rate = kRate;
    w.data = sine16(kTone, kRate, kRate);
    data.write("sounds/tone.wav", make_wave(w));
    // The backslash path must find the file written with a forward slash above.
    ASSERT_TRUE(sound.load_wave("sounds\\tone.wav", &buffer));
  }
  // The buffer is released before its manager. One test has already released the manager by then,
  // so both calls must also work after a release.
  void TearDown() override {
    sound.release_buffer(buffer);
    sound.release();
    g_d3d_app = nullptr;
  }
  double heard() { return rms(render(sound.device(), 4096)); }
};

// With the switch off, play and restart do nothing, but stop and set_volume still work, so a sound
// that is already running can be silenced.
TEST_F(ManagerFixture, SoundSwitchGatesPlayAndRestartButNotStop) {
  sound.sound_on = 0;
  sound.play(buffer);
  sound.restart(buffer);
  EXPECT_FALSE(buffer->playing());
  sound.sound_on = 1;
  sound.play(buffer);
  EXPECT_TRUE(buffer->playing());
  EXPECT_GT(heard(), 0.05);
  sound.sound_on = 0;
  sound.stop(buffer);
  EXPECT_FALSE(buffer->playing());
  sound.set_volume(buffer, -1000);
  EXPECT_EQ(buffer->volume(), -1000);
}

TEST_F(ManagerFixture, RestartRewindsToTheStart) {
  sound.play(buffer);
  render(sound.device(), kRate / 2);
  sound.stop(buffer);
  sound.play(buffer);  // resumes with half a second left
  // 22050 frames are left and 26146 are rendered, so the sound ends. Had stop rewound it, it would
  // still be playing.
  render(sound.device(), kRate / 2 + 4096);
  EXPECT_FALSE(buffer->playing());
  sound.play(buffer);
  render(sound.device(), kRate / 2);
  sound.restart(buffer);  // a whole second again
  // After the rewind 44100 frames are left, so 26146 don't reach the end; without it the sound
  // would have finished.
  render(sound.device(), kRate / 2 + 4096);
  EXPECT_TRUE(buffer->playing());
}

TEST_F(ManagerFixture, ReleaseLeavesNoDevice) {
  sound.release();
  EXPECT_FALSE(sound.ready);
  EXPECT_FALSE(sound.device().is_real());
  sound.play(buffer);  // the buffer outlived its device
  EXPECT_FALSE(buffer->playing());
}

}  // namespace
