// The music player on SDL's dummy audio output: tracks play, end by themselves with a
// notification, and stop without one.

#include "platform/music_player.h"

#include "audio/audio_test_support.h"
#include "support/locked_headless_platform.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace audio_test;

namespace {

// Opens a fresh player for each test and writes a short and a long track. End notifications arrive
// as music_ended events in the platform's queue, which ended_within reads.
struct MusicFixture : ::testing::Test {
  TempDataFolder data;
  LockedHeadlessPlatform platform;
  std::unique_ptr<MusicPlayer> music;

  void SetUp() override {
    // Must be set before the player opens, because SDL picks its audio driver when audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_platform = &platform;
    char error[160] = {};
    music.reset(open_music_player(error, sizeof error));
    ASSERT_NE(music, nullptr) << error;
    WaveSpec w;
    w.data = sine16(441, 22050, 1100);  // 50 ms
    data.write("music/short.wav", make_wave(w));
    w.data = sine16(441, 22050, 22050 * 30);  // half a minute
    data.write("music/long.wav", make_wave(w));
  }
  void TearDown() override {
    // The player goes first, while g_platform still points to a live platform that can take a late
    // event.
    music.reset();
    g_platform = nullptr;
  }
  std::string track(const char* name) const { return (data.path() / "music" / name).string(); }
  // Waits (in real time: the dummy output plays at its own pace) for the end notification.
  bool ended_within(int ms) {
    // Counts only the sleeps, so the real wait can be longer than ms. Events of other kinds are
    // thrown away, and later ones stay queued after a hit, so a second call can find a duplicate.
    for (int waited = 0; waited < ms; waited += 5) {
      Event e;
      while (platform.poll_event(e))
        if (e.kind == EventKind::music_ended) return true;
      sleep_real_ms(5);
    }
    return false;
  }
  // Valid below 1000 ms only: the nanosecond field must stay under one second.
  static void sleep_real_ms(int ms) {
    struct timespec t = {0, ms * 1000000L};
    nanosleep(&t, nullptr);
  }
};

TEST_F(MusicFixture, ATrackPlaysToItsEndAndNotifiesOnce) {
  ASSERT_TRUE(music->open(track("short.wav").c_str()));
  EXPECT_TRUE(music->is_open());
  EXPECT_EQ(std::string(music->open_path()), track("short.wav"));
  music->play();
  EXPECT_TRUE(ended_within(5000));
  EXPECT_FALSE(music->playing());
  // The first notification was consumed above, so one found here would be a duplicate.
  EXPECT_FALSE(ended_within(200));
  // Played again after its end, it notifies again.
  music->play();
  EXPECT_TRUE(ended_within(5000));
}

// The track lasts far longer than the waits, so an event could only come from stop or close.
TEST_F(MusicFixture, StoppingOrClosingDoesNotNotify) {
  ASSERT_TRUE(music->open(track("long.wav").c_str()));
  music->play();
  EXPECT_TRUE(music->playing());
  music->stop();
  EXPECT_FALSE(music->playing());
  EXPECT_FALSE(ended_within(300));
  // Started again so that close meets a playing track.
  music->play();
  music->close();
  EXPECT_FALSE(music->is_open());
  EXPECT_STREQ(music->open_path(), "");
  EXPECT_FALSE(ended_within(300));
}

TEST_F(MusicFixture, VolumeClampsToItsRange) {
  struct Case {
    int set, kept;
  } cases[] = {{2500, 1000}, {-5, 0}, {500, 500}, {1000, 1000}, {0, 0}};
  for (const Case& c : cases) {
    music->set_volume(c.set);
    EXPECT_EQ(music->volume(), c.kept) << c.set;
  }
}

TEST_F(MusicFixture, MissingOrBrokenFilesDoNotOpen) {
  EXPECT_FALSE(music->open(track("none.ogg").c_str()));
  // The RIFF and WAVE marks are in place, but no usable chunk follows them.
  data.write("music/broken.wav", "RIFF....WAVEjunk");
  EXPECT_FALSE(music->open(track("broken.wav").c_str()));
  EXPECT_FALSE(music->is_open());
  // With nothing open, play and stop must neither fail nor notify.
  music->play();
  music->stop();
  EXPECT_FALSE(ended_within(100));
}

}  // namespace
