// Sound rows with a sound device: buffers for the rows whose waves exist, volumes by the rule,
// names kept where a wave is missing.

#include "audio/audio_test_support.h"
#include "audio/sound_manager.h"
#include "robot_world.h"

namespace {

SoundDevice* loopback(char* error, int size) {
  return open_loopback_sound_device(22050, error, size);
}

class RobotSounds : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    sound.device_factory = loopback;
    sound.music_factory = nullptr;
    ASSERT_TRUE(sound.init());
    g_sound = &sound;
    audio_test::WaveSpec wave;
    wave.data.assign(2000, 0x10);
    for (const char* name : {"horn", "beep", "laser", "shot"})
      data.write(std::string("sounds/") + name + ".wav", audio_test::make_wave(wave));
  }
  void TearDown() override {
    root.release();  // the robots' buffers go back to the manager
    g_sound = nullptr;
    sound.release();
    RobotWorld::TearDown();
  }
  SoundManager sound;
};

TEST_F(RobotSounds, RowsLoadTheirWavesWithVolumesByTheRule) {
  sound.volume_engine = -1000;
  sound.volume_sounds = -500;
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  ASSERT_EQ(robot->sound_count, 6);
  struct Row {
    const char* name;
    bool loaded;
    int volume;
  } const rows[] = {{"horn", true, -1000}, {"beep", true, -1000}, {"laser", true, -500},
                    {"shot", true, -500},  {"speed1", false, 0},  {"speed1", false, 0}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(robot->sounds.name[i], rows[i].name);
    ASSERT_EQ(robot->sounds.buffer[i] != nullptr, rows[i].loaded);
    if (rows[i].loaded) {
      EXPECT_EQ(robot->sounds.buffer[i]->volume(), rows[i].volume);
    }
  }
  EXPECT_NE(log_text().find("Failed to load sounds\\speed1.wav"), std::string::npos);
  // Reloading releases the old buffers before making new ones.
  robot->load("cart");
  EXPECT_NE(robot->sounds.buffer[0], nullptr);
  robot->stop_sounds();
  EXPECT_FALSE(robot->sounds.buffer[0]->playing());
}

}  // namespace
