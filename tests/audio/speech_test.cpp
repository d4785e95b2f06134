// Speech with the installed voices, heard on a loopback sound device.

#include "audio/speech.h"

#include "audio/audio_test_support.h"
#include "audio/sound_manager.h"
#include "render/d3d_app.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace audio_test;

namespace {

// The fixture tests speak through a sound manager whose device is a loopback, so they pull the
// output block by block and judge speech by how many blocks it lasts and how loud it is. Setup
// brings up sound and then speech, teardown undoes them in reverse, and the tests reach them
// through the fixture's members. The last two tests need no sound: one opens speech engines
// directly, the other changes the locale environment and puts LC_ALL back.
constexpr int kRate = 44100;
constexpr int kBlock = 1024;
const char* kLong =
    "Humpty Dumpty sat on a wall, Humpty Dumpty had a great fall. All the King's horses, "
    "and all the King's men, couldn't put Humpty together again.";

SoundDevice* loopback(char* e, int n) { return open_loopback_sound_device(kRate, e, n); }

struct SpeechFixture : ::testing::Test {
  TempDataFolder data;
  D3DApp app;
  SoundManager sound;
  Speech speech;

  void SetUp() override {
    g_d3d_app = &app;
    g_sound = &sound;
    g_speech = &speech;
    sound.device_factory = loopback;
    sound.music_factory = nullptr;
    ASSERT_TRUE(sound.init());
    ASSERT_TRUE(speech.init());
  }
  void TearDown() override {
    // Speech goes before the sound manager, and the globals are cleared last, so they stay valid
    // during both releases and never outlive the fixture.
    speech.release();
    sound.release();
    g_speech = nullptr;
    g_sound = nullptr;
    g_d3d_app = nullptr;
  }
  // Renders until the speech ends; returns the blocks it lasted and their level.
  int blocks_until_quiet(double* level = nullptr, int limit = 2000) {
    int blocks = 0;
    double sum = 0;
    // The limit keeps an endless sentence from hanging the test: 2000 blocks of 1024 frames are
    // about 46 seconds at 44100 Hz.
    while (speech.engine().speaking() && blocks < limit) {
      std::vector<float> s = render(sound.device(), kBlock);
      double r = rms(s);
      // Squares are averaged, not levels, which gives the RMS of the whole sentence: blocks at 0.3
      // and 0.1 make about 0.22.
      sum += r * r;
      ++blocks;
    }
    if (level) *level = blocks ? std::sqrt(sum / blocks) : 0.0;
    return blocks;
  }
};

TEST_F(SpeechFixture, ListsAtMostTwentyFourVoicesWithNames) {
  EXPECT_TRUE(speech.available);
  EXPECT_GT(speech.voice_count, 0);
  EXPECT_LE(speech.voice_count, kMaxVoices);
  // espeak-ng ships far more than 24 voices: the list is cut.
  EXPECT_GT(speech.engine().voice_count(), kMaxVoices);
  EXPECT_EQ(speech.voice_count, kMaxVoices);
  char name[128] = {};
  speech.voice_name(0, name, sizeof name);
  EXPECT_GT(std::strlen(name), 0u);
  char cut[5] = "xxxx";
  // Five bytes leave room for four characters and the terminator, so "German" would come back as
  // "Germ".
  speech.voice_name(0, cut, sizeof cut);
  EXPECT_EQ(std::strlen(cut), std::min<size_t>(4, std::strlen(name)));
  EXPECT_EQ(std::string(name).substr(0, std::strlen(cut)), cut);
  char none[8] = "none";
  // This index is one past the last voice, and the buffer must stay untouched.
  speech.voice_name(kMaxVoices, none, sizeof none);
  EXPECT_STREQ(none, "none");
}

TEST_F(SpeechFixture, ASentenceIsHeard) {
  speech.say("Hello, robot.");
  EXPECT_TRUE(speech.engine().speaking());
  double level = 0;
  int blocks = blocks_until_quiet(&level);
  EXPECT_GT(blocks, 5);
  // Reaching 2000 would mean the loop hit its limit, not that the sentence ended.
  EXPECT_LT(blocks, 2000);
  EXPECT_GT(level, 0.01);
  EXPECT_LT(rms(render(sound.device(), 4 * kBlock)), 1e-4);
}

TEST_F(SpeechFixture, ASecondSentenceCutsTheFirstOff) {
  speech.say("Yes.");
  int short_alone = blocks_until_quiet();
  speech.say(kLong);
  int long_alone = blocks_until_quiet();
  // Without this margin, a first sentence that played on could pass for one cut off.
  ASSERT_GT(long_alone, 4 * short_alone);

  speech.say(kLong);
  for (int i = 0; i < 10; ++i) render(sound.device(), kBlock);
  speech.say("Yes.");
  int after_cut = blocks_until_quiet();
  EXPECT_NEAR(after_cut, short_alone, 2);
  EXPECT_LT(rms(render(sound.device(), 4 * kBlock)), 1e-4);
}

TEST_F(SpeechFixture, VolumeScalesTheLevel) {
  double full = 0, half = 0, tenth = 0;
  sound.volume_speech = 100;
  speech.say("Testing the volume.");
  blocks_until_quiet(&full);
  sound.volume_speech = 50;
  speech.say("Testing the volume.");
  blocks_until_quiet(&half);
  sound.volume_speech = 10;
  speech.say("Testing the volume.");
  blocks_until_quiet(&tenth);
  // Stops before the ratios below divide by a level near zero.
  ASSERT_GT(full, 0.01);
  EXPECT_NEAR(half / full, 0.5, 0.02);
  EXPECT_NEAR(tenth / full, 0.1, 0.01);
  // set_volume changes a sentence while it is spoken.
  sound.volume_speech = 100;
  speech.say(kLong);
  render(sound.device(), 4 * kBlock);
  double before = rms(render(sound.device(), 8 * kBlock));
  speech.set_volume(0);
  // One block is dropped so the new volume can take effect before the level is measured.
  render(sound.device(), kBlock);
  EXPECT_GT(before, 0.01);
  EXPECT_LT(rms(render(sound.device(), 8 * kBlock)), 1e-4);
}

TEST_F(SpeechFixture, SwitchedOffOrEmptySpeaksNothingButStopStillSilences) {
  speech.say("");
  EXPECT_FALSE(speech.engine().speaking());
  speech.speech_on = 0;
  speech.say("Not now.");
  EXPECT_FALSE(speech.engine().speaking());
  speech.speech_on = 1;
  speech.say(kLong);
  EXPECT_TRUE(speech.engine().speaking());
  // Switched off while the sentence still runs, to show that stop() does not depend on speech_on.
  speech.speech_on = 0;
  speech.stop();
  EXPECT_FALSE(speech.engine().speaking());
  EXPECT_LT(rms(render(sound.device(), 4 * kBlock)), 1e-4);
}

TEST_F(SpeechFixture, ChosenVoiceSpeaks) {
  speech.selected_voice = speech.voice_count - 1;
  speech.say("Another voice.");
  EXPECT_TRUE(speech.engine().speaking());
  // Ends this sentence so that the last check cannot see it still speaking.
  speech.stop();
  speech.selected_voice = speech.voice_count;  // no such voice
  speech.say("Nothing.");
  EXPECT_FALSE(speech.engine().speaking());
}

TEST(SpeechVoices, TheUsersLanguageComesFirst) {
  char error[64];
  struct Case {
    const char* language;
    const char* first;
  } cases[] = {{"de", "German"}, {"en-us", "English (America)"}, {"fr-fr", "French (France)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    std::unique_ptr<SpeechEngine> engine(open_speech_engine(c.language, error, sizeof error));
    ASSERT_NE(engine, nullptr) << error;
    EXPECT_EQ(std::string(engine->voice_description(0)), c.first);
  }
}

TEST(SpeechVoices, LanguageComesFromTheLocale) {
  struct Case {
    const char* lang;
    const char* expected;
  } cases[] = {
      {"de_DE.UTF-8", "de-de"}, {"C", "en"}, {"en_GB", "en-gb"}, {"", "en"}, {"pt_BR@x", "pt-br"}};
  const char* saved_all = std::getenv("LC_ALL");
  // Copied at once, because setenv may invalidate the pointer from getenv.
  std::string keep = saved_all ? saved_all : "";
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lang, 1);
    // The empty case stands for no locale at all, so all three variables go.
    if (!*c.lang) {
      unsetenv("LC_ALL");
      unsetenv("LC_MESSAGES");
      unsetenv("LANG");
    }
    char out[32];
    // "pt_BR@x" loses its suffix, is lowercased and gets a hyphen: "pt-br". "C" and no locale both
    // give "en".
    user_language(out, sizeof out);
    EXPECT_STREQ(out, c.expected) << c.lang;
  }
  if (saved_all) setenv("LC_ALL", keep.c_str(), 1);
  else unsetenv("LC_ALL");
}

}  // namespace
