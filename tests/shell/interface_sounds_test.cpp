// Interface sounds, volumes, music and the listener's space, on a whole program set with a
// loopback sound device and SDL's dummy audio output.

#include "shell/app.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/null_render_device.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "scene/scene_object.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"
#include "support/locked_headless_platform.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Samples per second of the loopback device. Tests measure time by how many they render: 44100 are
// one second.
constexpr int kRate = 44100;

SoundDevice* loopback(char* e, int n) { return open_loopback_sound_device(kRate, e, n); }
// Stands for a machine without a sound card: the factory gives back no device.
SoundDevice* no_sound_card(char*, int) { return nullptr; }

// Writes the low byte first, as WAVE files need: 0x1234 becomes 0x34, 0x12. Bits above the lowest
// 16 are dropped.
void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so all four bytes end up in little-endian order whatever the host's own
// order is.
void put32(std::string& s, unsigned v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
// A mono 16-bit tone of the given length.
std::string tone_wave(int frames, double frequency = 441.0) {
  std::string data;
  // At 22050 samples a second, the default 441 Hz repeats every 50 samples. The cast through
  // int16_t keeps negative values in two's complement: -1 is written as 0xFF, 0xFF.
  for (int i = 0; i < frames; ++i)
    put16(data, static_cast<unsigned>(static_cast<int16_t>(
                    std::lround(12000.0 * std::sin(2 * M_PI * frequency * i / 22050.0)))));
  std::string f = "RIFF";
  // The RIFF size leaves out its own eight leading bytes: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header make 36, plus the samples. For 22050 frames that is 36 +
  // 44100 = 44136.
  put32(f, static_cast<unsigned>(36 + data.size()));
  f += "WAVEfmt ";
  // The format chunk has 16 bytes: PCM, one channel, 22050 frames a second, 44100 bytes a second
  // (22050 times 2), 2 bytes a frame and 16 bits a sample. These figures must agree with the rate
  // used for the samples above.
  put32(f, 16);
  put16(f, 1);
  put16(f, 1);
  put32(f, 22050);
  put32(f, 44100);
  put16(f, 2);
  put16(f, 16);
  f += "data";
  put32(f, static_cast<unsigned>(data.size()));
  return f + data;
}

// The order is the slot order in ui_sounds: "click" is slot 0 and "bang" slot 6. Slot 7 has no
// name here because it holds the preview.
const char* const kNames[] = {"click", "check", "change", "beep", "mark", "bump", "bang"};

struct InterfaceSoundsFixture : ::testing::Test {
  TempDataFolder data;
  LockedHeadlessPlatform platform;
  std::unique_ptr<App> app;

  void SetUp() override {
    // Has to be set before SDL opens its audio, since SDL picks the output driver then.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The files must exist before start(), because start-up loads them. Each lasts one second.
    for (const char* name : kNames)
      data.write(std::string("sounds/") + name + ".wav", tone_wave(22050));
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
  }
  void TearDown() override { app.reset(); }
  // The factory is set first because start-up opens the device with it. A failed assertion in here
  // leaves only this helper, and the test body goes on.
  void start(SoundDeviceFactory factory = loopback) {
    app->sound->device_factory = factory;
    ASSERT_TRUE(app->scene->startup(platform));
  }
  Scene& scene() { return *app->scene; }
  SceneProxie& proxie() { return *app->scene_proxie; }
  SoundManager& sound() { return *app->sound; }
  // Root mean square of the next 4096 samples, about 93 ms. Rendering moves playing sounds forward
  // by that time, so calling this twice measures two different stretches.
  double heard() {
    std::vector<float> out(4096);
    sound().device().render(out.data(), 4096);
    double sum = 0;
    for (float v : out) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / 4096);
  }
  bool logged(const char* text) const { return std::strstr(app->d3d_app->log_buffer(), text); }
  // Waits in real time for the music's end notification and hands it to the window procedure.
  bool music_ended_within(int ms) {
    // Counts only the sleeps, so the real wait can be longer than ms. Other events met on the way
    // are handed on too, and the end event is handled before the return, so the next track has
    // already been started when this gives true.
    for (int waited = 0; waited < ms; waited += 5) {
      Event e;
      while (platform.poll_event(e)) {
        window_procedure(e);
        if (e.kind == EventKind::music_ended) return true;
      }
      // 5,000,000 ns is the 5 ms that the loop counts for each round.
      struct timespec t = {0, 5000000L};
      nanosleep(&t, nullptr);
    }
    return false;
  }
};

TEST_F(InterfaceSoundsFixture, StartUpLoadsTheSevenSoundsAndShutdownReleasesThem) {
  start();
  ASSERT_TRUE(sound().ready);
  EXPECT_TRUE(app->speech->available);
  for (int i = 0; i < 7; ++i) EXPECT_NE(scene().ui_sounds[i], nullptr) << kNames[i];
  EXPECT_EQ(scene().ui_sounds[7], nullptr);
  scene().shutdown();
  for (SoundBuffer* b : scene().ui_sounds) EXPECT_EQ(b, nullptr);
  EXPECT_FALSE(sound().ready);
  EXPECT_FALSE(app->speech->available);
}

TEST_F(InterfaceSoundsFixture, AMissingSoundFileLeavesItsSlotEmpty) {
  // Removed between SetUp, which wrote it, and start-up, which looks for it. The other sounds keep
  // their slots: 5 is still filled while 6 stays null.
  std::filesystem::remove(data.path() / "sounds" / "bang.wav");
  start();
  EXPECT_EQ(scene().ui_sounds[6], nullptr);
  EXPECT_NE(scene().ui_sounds[5], nullptr);
  EXPECT_TRUE(logged("Failed to load sounds\\bang.wav"));
  proxie().play_sound(6, false);  // nothing to play
}

TEST_F(InterfaceSoundsFixture, PlayRestartAndStop) {
  start();
  SoundBuffer* click = scene().ui_sounds[0];
  proxie().play_sound(0, true);
  EXPECT_TRUE(click->playing());
  // The tone's own level is about 0.26 of full scale (12000 / 32768 / 1.41), so 0.01 leaves ample
  // room.
  EXPECT_GT(heard(), 0.01);
  scene().stop_sounds();
  EXPECT_FALSE(click->playing());
  EXPECT_LT(heard(), 1e-4);
  // Plain play goes on from where it stopped; a restart plays the whole second again.
  std::vector<float> skip(kRate * 3 / 4);
  proxie().play_sound(0, true);
  sound().device().render(skip.data(), static_cast<int>(skip.size()));
  // Here false asks for the restart. The tone lasts one second and each render takes three
  // quarters of one, so going on from the old position would have passed the end before the check
  // below. Only a tone begun again is still playing then.
  proxie().play_sound(0, false);
  sound().device().render(skip.data(), static_cast<int>(skip.size()));
  EXPECT_TRUE(click->playing());
  // Slots out of range are ignored.
  proxie().play_sound(-1, true);
  proxie().play_sound(8, false);
  // With sounds off nothing starts.
  scene().stop_sounds();
  sound().sound_on = 0;
  // Slot 1 has not been played in this test, so its state can come only from this call.
  proxie().play_sound(1, false);
  EXPECT_FALSE(scene().ui_sounds[1]->playing());
}

TEST_F(InterfaceSoundsFixture, VolumesReachTheirSounds) {
  start();
  sound().volume_sounds = -1500;
  // Music volume is held within 0 to 1000: 2500 arrives as 1000, and -5 further down as 0. The
  // setting itself may lie outside that range.
  sound().volume_music = 2500;
  sound().volume_speech = 40;
  scene().apply_volumes();
  // The sounds volume goes to slots 0, 1, 3 and 4 only; 2, 5 and 6 stay at 0 whatever the setting
  // is.
  for (int slot : {0, 1, 3, 4}) EXPECT_EQ(scene().ui_sounds[slot]->volume(), -1500) << slot;
  for (int slot : {2, 5, 6}) EXPECT_EQ(scene().ui_sounds[slot]->volume(), 0) << slot;
  EXPECT_EQ(sound().music().volume(), 1000);
  sound().volume_music = -5;
  scene().apply_volumes();
  EXPECT_EQ(sound().music().volume(), 0);
  EXPECT_EQ(app->speech->engine().volume(), 40);
}

TEST_F(InterfaceSoundsFixture, PreviewPlaysAFileAtTheSoundsVolume) {
  start();
  // Written after start-up, so the preview must be read from disk when it is asked for. The
  // backslashes in the requested path have to lead to this same file.
  data.write("sounds/extra/preview.wav", tone_wave(22050));
  // No apply_volumes() follows: the preview takes the setting over as it is loaded.
  sound().volume_sounds = -700;
  proxie().play_sound_file("sounds\\extra\\preview.wav");
  SoundBuffer* preview = scene().ui_sounds[7];
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->playing());
  EXPECT_EQ(preview->volume(), -700);
  proxie().play_sound_file("");  // stops the preview
  EXPECT_EQ(scene().ui_sounds[7], nullptr);
  // An empty name must not be tried as a file, which would log a failure with nothing between
  // "load " and the line's end.
  EXPECT_FALSE(logged("Failed to load \r"));
  proxie().play_sound_file("sounds\\none.wav");
  EXPECT_EQ(scene().ui_sounds[7], nullptr);
  EXPECT_TRUE(logged("Failed to load sounds\\none.wav"));
}

TEST_F(InterfaceSoundsFixture, MusicNeverPicksTheIntroAndStartsTheNextTrackAtTheEnd) {
  // Half a second each: long enough that a loaded machine still finds the last one playing.
  data.write("music/a.wav", tone_wave(11025));
  data.write("music/b.wav", tone_wave(11025));
  // The name alone rules this file out. Its content is an ordinary wave of 50 ms, which is never
  // opened.
  data.write("music/intro.mp3", tone_wave(1100));
  start();
  ASSERT_TRUE(sound().music().is_real());
  std::set<std::string> picked;
  for (int t = 0; t < 30; ++t) {
    // The clock goes from 0 to 203 ms in steps of 7, and over the 30 picks both tracks have to
    // turn up.
    platform.set_clock(t * 7);
    proxie().play_random_music();
    std::string path = sound().music().open_path();
    EXPECT_EQ(path.find("intro.mp3"), std::string::npos);
    picked.insert(std::filesystem::path(path).filename().string());
  }
  EXPECT_EQ(picked, (std::set<std::string>{"a.wav", "b.wav"}));
  // The track ends by itself; the window procedure starts the next one.
  ASSERT_TRUE(sound().music().playing());
  ASSERT_TRUE(music_ended_within(5000));
  EXPECT_TRUE(sound().music().is_open());
  EXPECT_TRUE(sound().music().playing());
  ASSERT_TRUE(music_ended_within(5000));
  EXPECT_TRUE(sound().music().playing());
  scene().shutdown();
  // Stopping the music at shutdown must not look like a track that ended, or the window procedure
  // would start another one.
  EXPECT_FALSE(music_ended_within(200));
}

TEST_F(InterfaceSoundsFixture, MusicWithOnlyTheIntroOrSwitchedOffPlaysNothing) {
  data.write("music/intro.mp3", tone_wave(1100));
  start();
  proxie().play_random_music();
  EXPECT_FALSE(sound().music().is_open());
  // Added after start-up and still found by the last call below, so the folder is read when music
  // is asked for. With a track present, the call in between can fail only because music is off.
  data.write("music/a.wav", tone_wave(1100));
  sound().music_on = 0;
  proxie().play_random_music();
  EXPECT_FALSE(sound().music().is_open());
  sound().music_on = 1;
  sound().volume_music = 2500;
  proxie().play_random_music();
  EXPECT_TRUE(sound().music().is_open());
  // Starting a track applies the volume by itself, with the same upper limit of 1000.
  EXPECT_EQ(sound().music().volume(), 1000);
}

TEST_F(InterfaceSoundsFixture, WithoutASoundDeviceEverythingRunsAndNothingLoads) {
  data.write("music/a.wav", tone_wave(1100));
  start(no_sound_card);
  EXPECT_FALSE(sound().ready);
  for (SoundBuffer* b : scene().ui_sounds) EXPECT_EQ(b, nullptr);
  // Without a device no file is even tried, so the log must not blame the files.
  EXPECT_FALSE(logged("Failed to load"));
  proxie().play_sound(0, true);
  proxie().play_sound(3, false);
  proxie().play_sound_file("sounds\\click.wav");
  EXPECT_EQ(scene().ui_sounds[7], nullptr);
  proxie().play_random_music();
  EXPECT_FALSE(sound().music().is_open());
  scene().apply_volumes();
  scene().stop_sounds();
  scene().commit_sound();
  scene().tick();
  app->speech->say("Nobody hears this.");
  // An end notification with no music open must not start a track, although a.wav is there to be
  // picked.
  Event ended;
  ended.kind = EventKind::music_ended;
  window_procedure(ended);
  EXPECT_FALSE(sound().music().is_open());
  scene().shutdown();
}

TEST_F(InterfaceSoundsFixture, ListenerSpaceIsTheCameraSpace) {
  start();
  Camera& camera = scene().camera;
  SceneObject bird;
  camera.set_position(10, 0, 0);
  camera.set_rotation_ypr(static_cast<float>(M_PI / 2), 0, 0);  // facing +x
  bird.set_position(10, 0, 5);
  Vector3 position, velocity;
  // Only the position is checked for this call; the velocity depends on step_dt, which is set
  // further down.
  proxie().listener_space(bird, position, velocity);
  // Five units to the camera's left (it looks along +x, z is to its left).
  EXPECT_NEAR(position.x, -5.0f, 1e-4f);
  EXPECT_NEAR(position.y, 0.0f, 1e-4f);
  EXPECT_NEAR(position.z, 0.0f, 1e-4f);
  // Moving 2 units along world +x per 0.1 s step while the camera stands: 20 forward.
  proxie().step_dt = 0.1f;
  bird.displacement = {2.0f, 0.0f, 0.0f};
  camera.displacement = {};
  // Velocity is the bird's displacement less the camera's, divided by step_dt and turned into
  // camera axes: 2 / 0.1 = 20, with world +x becoming the camera's +z.
  proxie().listener_space(bird, position, velocity);
  EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
  EXPECT_NEAR(velocity.z, 20.0f, 1e-3f);
  // The camera following at the same speed: no relative motion, no Doppler shift.
  camera.displacement = {2.0f, 0.0f, 0.0f};
  proxie().listener_space(bird, position, velocity);
  EXPECT_NEAR(velocity.z, 0.0f, 1e-3f);
}

}  // namespace
