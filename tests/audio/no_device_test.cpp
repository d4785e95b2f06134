// Without a sound card, music output or voices every operation does nothing and returns.

#include "audio/sound_manager.h"
#include "audio/speech.h"

#include "audio/audio_test_support.h"
#include "render/d3d_app.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace audio_test;

namespace {

// Fails as a device factory does: it returns null and leaves the reason in error, which init is
// expected to log.
SoundDevice* no_device(char* error, int size) {
  std::snprintf(error, static_cast<size_t>(size), "no sound card");
  return nullptr;
}

// Runs the sound, music and speech calls in the order a program would. Apart from the return
// values and log lines checked, the test is that each call comes back.
TEST(NoDevice, EverySoundOperationRunsAndDoesNothing) {
  TempDataFolder data;
  D3DApp app;
  // Set before init, because the failures are read from this app's log.
  g_d3d_app = &app;
  SoundManager sound;
  g_sound = &sound;
  sound.device_factory = no_device;
  EXPECT_FALSE(sound.init());
  EXPECT_FALSE(sound.ready);
  EXPECT_NE(std::strstr(app.log_buffer(), "no sound card"), nullptr);
  EXPECT_NE(std::strstr(app.log_buffer(), "E_FAIL sound_manager line"), nullptr);

  // The wave itself is valid, so the load can fail only for want of a device.
  WaveSpec w;
  w.data = sine16(441, 22050, 1000);
  data.write("sounds/click.wav", make_wave(w));
  SoundBuffer* buffer = nullptr;
  EXPECT_FALSE(sound.load_wave("sounds\\click.wav", &buffer));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_NE(std::strstr(app.log_buffer(), "Failed to load sounds\\click.wav"), nullptr);
  // buffer is still null here, so these five calls also check that the manager accepts null.
  sound.play(buffer);
  sound.restart(buffer);
  sound.stop(buffer);
  sound.set_volume(buffer, -500);
  sound.release_buffer(buffer);
  sound.device().set_listener_position(1, 2, 3, true);
  sound.device().set_listener_velocity(1, 2, 3, false);
  sound.device().set_doppler_factor(1, true);
  sound.commit();
  float out[16];
  EXPECT_FALSE(sound.device().render(out, 16));

  MusicPlayer& music = sound.music();
  EXPECT_FALSE(music.is_real());
  EXPECT_FALSE(music.open("music/a.ogg"));
  music.play();
  music.set_volume(5000);
  // The silent player still keeps its volume and clamps 5000 to the top of the range.
  EXPECT_EQ(music.volume(), 1000);
  music.stop();
  music.close();
  EXPECT_FALSE(music.playing());
  EXPECT_STREQ(music.open_path(), "");

  // Speech lists its voices but speaks into nothing.
  Speech speech;
  speech.init();
  speech.say("Nobody hears this.");
  EXPECT_FALSE(speech.engine().speaking());
  speech.set_volume(50);
  speech.stop();
  speech.release();
  // Released while both globals still point to live objects.
  sound.release();
  g_sound = nullptr;
  g_d3d_app = nullptr;
}

TEST(NoDevice, SpeechWithoutVoicesDoesNothing) {
  Speech speech;  // never initialised: no engine
  EXPECT_FALSE(speech.available);
  EXPECT_EQ(speech.voice_count, 0);
  speech.say("Hello");
  speech.stop();
  speech.set_volume(30);
  // Without an engine voice_name leaves the buffer as it was, unlike the joystick's device_name,
  // which empties it.
  char name[16] = "unchanged";
  speech.voice_name(0, name, sizeof name);
  EXPECT_STREQ(name, "unchanged");
  EXPECT_FALSE(speech.engine().speaking());
}

}  // namespace
