// A bird's call through the hub's sound services on a loopback device: loaded at the effects
// volume, heard from the bird's radius on, played when the bird comes near, following the bird,
// and a missing wave is logged while the bird flies on.

#include "audio/sound_manager.h"
#include "scene/animal.h"
#include "scene/object_factories.h"

#include "audio/audio_test_support.h"
#include "render/d3d_app.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace audio_test;

namespace {

constexpr int kRate = 22050;

struct BirdCall : ::testing::Test {
  TempDataFolder data;
  D3DApp app;
  SceneProxie proxie;
  SoundManager sound;
  SoundServices services;
  Matrix camera = matrix_identity();

  static SoundDevice* loopback(char* e, int n) { return open_loopback_sound_device(kRate, e, n); }
  void SetUp() override {
    app.log_written = true;
    g_d3d_app = &app;
    g_scene_proxie = &proxie;
    g_sound = &sound;
    proxie.services = &services;
    proxie.camera_world = &camera;
    sound.device_factory = loopback;
    sound.music_factory = nullptr;
    ASSERT_TRUE(sound.init());
    sound.volume_sounds = -300;
    std::filesystem::create_directories(data.path() / "graphics");
    std::filesystem::copy_file(QV_DATA "/graphics/animal.x", data.path() / "graphics" / "animal.x");
    WaveSpec w;
    w.rate = kRate;
    w.data = sine16(880, kRate, kRate / 4);
    data.write("sounds/animal.wav", make_wave(w));
  }
  void TearDown() override {
    sound.release();
    g_sound = nullptr;
    g_scene_proxie = nullptr;
    g_d3d_app = nullptr;
  }
};

TEST_F(BirdCall, NearBirdCallsAtTheEffectsVolume) {
  SceneObject root;
  Animal* bird = nullptr;
  ASSERT_EQ(create_object(&root, &bird), RESULT_OK);
  ASSERT_TRUE(bird->load("animal"));
  ASSERT_NE(bird->sound_buffer, nullptr);
  EXPECT_EQ(bird->sound_buffer->volume(), -300);
  proxie.frame_dt = proxie.step_dt = 0.01f;
  // Far: silent.
  bird->set_position(0, 0, 100);
  bird->render();
  bird->update();
  EXPECT_FALSE(bird->sound_buffer->playing());
  // Near: it calls.
  bird->set_position(0, 0, 10);
  bird->render();
  bird->update();
  EXPECT_TRUE(bird->sound_buffer->playing());
  sound.volume_sounds = -700;
  root.set_sound_volume();
  EXPECT_EQ(bird->sound_buffer->volume(), -700);
  root.stop_sounds();
  EXPECT_FALSE(bird->sound_buffer->playing());
  // Sounds switched off: near, and still silent.
  sound.sound_on = 0;
  bird->update();
  EXPECT_FALSE(bird->sound_buffer->playing());
}

// The call comes from where the bird flies: beyond its radius (the call's minimum distance) it
// grows fainter as the bird flies away, once the tick commits the deferred position.
TEST_F(BirdCall, TheCallIsHeardFromWhereTheBirdIs) {
  WaveSpec w;
  w.rate = kRate;
  w.data = sine16(441, kRate, 2 * kRate);  // long enough to be heard at both places
  data.write("sounds/animal.wav", make_wave(w));
  SceneObject root;
  Animal* bird = nullptr;
  ASSERT_EQ(create_object(&root, &bird), RESULT_OK);
  ASSERT_TRUE(bird->load("animal"));
  ASSERT_LT(bird->radius, 6.0f);
  proxie.frame_dt = proxie.step_dt = 0.0f;
  auto level_at = [&](float z) {
    bird->set_position(0, 0, z);
    bird->render();
    bird->update();
    sound.commit();
    render(sound.device(), 2048);  // the gain settles
    return rms(render(sound.device(), 4096));
  };
  double near = level_at(6.0f);
  ASSERT_TRUE(bird->sound_buffer->playing());
  ASSERT_GT(near, 0.01);
  EXPECT_NEAR(level_at(18.0f) / near, 6.0 / 18.0, 0.03);
}

TEST_F(BirdCall, MissingCallIsLoggedAndTheBirdStillFlies) {
  std::filesystem::copy_file(data.path() / "graphics" / "animal.x",
                             data.path() / "graphics" / "crow.x");
  Animal bird;
  EXPECT_FALSE(bird.load("crow"));
  EXPECT_EQ(bird.sound_buffer, nullptr);
  EXPECT_NE(std::string(app.log_buffer()).find("Failed to load sounds\\crow.wav"),
            std::string::npos);
  EXPECT_NE(bird.element, nullptr);
  bird.respawn();
  Vector3 before = bird.world_position();
  proxie.step_dt = 1.0f;
  bird.update();
  EXPECT_NEAR(vec3_length(bird.world_position() - before), 10.0f, 1e-3f);
}

}  // namespace
