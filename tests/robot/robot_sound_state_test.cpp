// Sound rows played by their values on a loopback device that keeps each buffer's state; the
// engine sounds follow the inputs; the path trail keeps at most 825 points.

#include "audio/audio_test_support.h"
#include "audio/sound_manager.h"
#include "robot_world.h"

#include <cmath>
#include <limits>

namespace {

// Checks what update_sounds does to a robot's sound rows, using a loopback device whose buffers
// can be asked whether they play, loop and at what frequency. The fixture starts the sound
// manager, publishes it as g_sound and writes the waves before it loads the cart, because rows get
// their buffers during loading. Tests then set a row value, a program variable or an input, call
// update_sounds, and read the row and its buffer back. One test swaps in buffers that only record
// their placement. The path trail test uses the same robot but is driven by the clock in
// proxie->now_ms.
SoundDevice* loopback(char* error, int size) {
  return open_loopback_sound_device(22050, error, size);
}

class SoundState : public RobotWorld {
 protected:
  // The waves must exist before load_robot, since a row whose wave is missing keeps a null buffer.
  // The cart has six rows: horn, beep, laser, shot, and speed1 twice for the two engine sounds.
  void SetUp() override {
    RobotWorld::SetUp();
    sound.device_factory = loopback;
    sound.music_factory = nullptr;
    ASSERT_TRUE(sound.init());
    g_sound = &sound;
    audio_test::WaveSpec wave;
    wave.data.assign(4000, 0x10);
    for (const char* name : {"horn", "beep", "laser", "shot", "speed1"})
      data.write(std::string("sounds/") + name + ".wav", audio_test::make_wave(wave));
    robot = load_robot("cart");
    ASSERT_NE(robot, nullptr);
    ASSERT_EQ(robot->sound_count, 6);
    for (int row = 0; row < 6; ++row) ASSERT_NE(robot->sounds.buffer[row], nullptr) << row;
  }
  // The robot goes first because its buffers belong to the manager, which must still be alive to
  // take them back. The base TearDown releases root again, by then already empty.
  void TearDown() override {
    root.release();
    g_sound = nullptr;
    sound.release();
    RobotWorld::TearDown();
  }
  SoundManager sound;
  Robot* robot = nullptr;
};

// The steps share one buffer, so their order matters: each starts from the state the last one
// left. Zero stops the loop in the fifth step but leaves the single play alone in the seventh. The
// frequency is the value times 22050, so 2 gives 44100. NaN neither starts nor stops anything and
// stays in the row.
TEST_F(SoundState, ValuesLoopPlayOnceOrStop) {
  struct Step {
    float value;
    bool playing, looping;
    int frequency;  // checked while looping
    float value_after;
  } const steps[] = {
      {1.0f, true, true, 22050, 1.0f},
      {2.0f, true, true, 44100, 2.0f},
      {0.005f, false, false, 0, 0.005f},              // below the threshold a looping sound stops
      {1e9f, true, true, SOUND_FREQUENCY_MAX, 1e9f},  // clamped to what a device takes
      {0.0f, false, false, 0, 0.0f},
      {-1.0f, true, false, 0, 0.0f},  // played once, and the value goes back to 0
      {0.0f, true, false, 0, 0.0f},   // a sound playing once is left to finish
      {std::numeric_limits<float>::quiet_NaN(), true, false, 0,
       std::numeric_limits<float>::quiet_NaN()},
  };
  const int row = 2;  // "laser"
  SoundBuffer* buffer = robot->sounds.buffer[row];
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    robot->sounds.value[row] = s.value;
    robot->update_sounds();
    EXPECT_EQ(buffer->playing(), s.playing);
    if (s.playing) {
      EXPECT_EQ(buffer->looping(), s.looping);
    }
    if (s.looping) {
      EXPECT_EQ(buffer->frequency(), s.frequency);
    }
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(s.value_after)) EXPECT_TRUE(std::isnan(robot->sounds.value[row]));
    else EXPECT_EQ(robot->sounds.value[row], s.value_after);
  }
}

// The -1 travels from the program variable to the row, and playing it puts 0 back in both. If only
// the row were cleared, the next read_program_outputs would copy -1 again and restart the sound.
TEST_F(SoundState, ComponentSoundPlayedOnceClearsItsVariable) {
  Program& p = *robot->program;
  int variable = robot->sounds.variable[0];
  ASSERT_GE(variable, 0);
  p.set_variable(variable, -1.0f);
  robot->read_program_outputs();
  robot->update_sounds();
  EXPECT_TRUE(robot->sounds.buffer[0]->playing());
  EXPECT_FALSE(robot->sounds.buffer[0]->looping());
  EXPECT_EQ(p.get_variable(variable), 0.0f);
  EXPECT_EQ(robot->sounds.value[0], 0.0f);
}

TEST_F(SoundState, BeepPlaysItsRowOnce) {
  // beep() only stores -1 in row 1; the sound starts at the next update_sounds.
  robot->beep();
  EXPECT_EQ(robot->sounds.value[1], -1.0f);
  robot->update_sounds();
  EXPECT_TRUE(robot->sounds.buffer[1]->playing());
  EXPECT_FALSE(robot->sounds.buffer[1]->looping());
}

TEST_F(SoundState, EngineSoundFollowsTheSmoothedSpeed) {
  // With the cart's single component sound this is row 4. The row hears a tenth of the speed's
  // size, at most 2: 5 gives 0.5, and -30 would give 3 but is held at 2.
  const int engine_row = robot->component_sound_count + 3;  // input 0
  struct Case {
    float value, smoothed, heard;
  } const cases[] = {
      {20.0f, 20.0f, 2.0f}, {5.0f, 5.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, {-30.0f, -30.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    robot->inputs.value[0] = c.value;
    robot->inputs.smoothed[0] = c.smoothed;
    robot->update_sounds();
    EXPECT_NEAR(robot->sounds.value[engine_row], c.heard, 1e-5f);
  }
  // A new speed is heard by the smoothed value, which moves a tenth of the way each update.
  robot->inputs.value[0] = 10.0f;
  robot->inputs.smoothed[0] = 0.0f;
  robot->update_sounds();
  EXPECT_NEAR(robot->inputs.smoothed[0], 1.0f, 1e-5f);
  robot->update_sounds();
  // The row is filled before the smoothed value moves on, so the second update hears the 1.0 left
  // by the first: 1.0 / 10 = 0.1, and 0.1 * 22050 = 2205.
  EXPECT_NEAR(robot->sounds.value[engine_row], 0.1f, 1e-5f);
  EXPECT_TRUE(robot->sounds.buffer[engine_row]->looping());
  EXPECT_EQ(robot->sounds.buffer[engine_row]->frequency(), 2205);
}

// An angle is heard by the gap between its value and its smoothed value: 1.0 - 0.9 = 0.1 gives
// 0.5. The speed rule would have given 0.09.
TEST_F(SoundState, AngleInputIsHeardWhileItMoves) {
  robot->inputs.kind[1] = INPUT_ANGLE1;
  robot->inputs.value[1] = 1.0f;
  robot->inputs.smoothed[1] = 0.9f;
  robot->update_sounds();
  EXPECT_NEAR(robot->sounds.value[robot->component_sound_count + 4], 0.5f, 1e-5f);
}

// Remembers where it was placed; plays nothing.
class PlacedBuffer : public SoundBuffer {
 public:
  void play(bool) override {}
  void stop() override {}
  void set_current_position(uint32_t) override {}
  bool playing() const override { return false; }
  bool looping() const override { return false; }
  void set_volume(int) override {}
  int volume() const override { return SOUND_VOLUME_MAX; }
  void set_frequency(int) override {}
  int frequency() const override { return SOUND_FREQUENCY_ORIGINAL; }
  void set_min_distance(float, bool) override {}
  void set_position(float x, float y, float z, bool) override { position = {x, y, z}; }
  void set_velocity(float x, float y, float z, bool) override { velocity = {x, y, z}; }
  const WaveFormat& format() const override { return wave_format; }
  uint32_t size_bytes() const override { return 0; }
  // The starting -1 differs from every number the listener returns, so a call that never came
  // shows up even where 0 is expected.
  Vector3 position = {-1.0f, -1.0f, -1.0f};
  Vector3 velocity = {-1.0f, -1.0f, -1.0f};
  WaveFormat wave_format = {};
};

TEST_F(SoundState, EveryBufferIsPlacedWhereTheListenerHearsTheRobot) {
  struct Listener : RobotServices {
    // The answer ignores the object passed in, so these numbers can reach a buffer only through
    // the service, not from the robot's own position.
    void listener_space(SceneObject&, Vector3& position, Vector3& velocity) override {
      position = {1.5f, -2.0f, 7.25f};
      velocity = {0.5f, 0.0f, -3.0f};
    }
  } listener;
  proxie->services = &listener;
  robot->set_position(4.0f, 5.0f, 6.0f);
  // The first rows without a buffer, then two that are placed with the real ones between.
  SoundBuffer* kept[3] = {robot->sounds.buffer[0], robot->sounds.buffer[1],
                          robot->sounds.buffer[2]};
  PlacedBuffer placed[2];
  // Empty leading rows make sure that placing the later buffers does not depend on row 0 having
  // one.
  robot->sounds.buffer[0] = nullptr;
  robot->sounds.buffer[1] = nullptr;
  robot->sounds.buffer[2] = &placed[0];
  SoundBuffer* fifth = robot->sounds.buffer[5];
  robot->sounds.buffer[5] = &placed[1];
  robot->update_sounds();
  for (const PlacedBuffer& buffer : placed) {
    EXPECT_EQ(buffer.position.x, 1.5f);
    EXPECT_EQ(buffer.position.y, -2.0f);
    EXPECT_EQ(buffer.position.z, 7.25f);
    EXPECT_EQ(buffer.velocity.x, 0.5f);
    EXPECT_EQ(buffer.velocity.y, 0.0f);
    EXPECT_EQ(buffer.velocity.z, -3.0f);
  }
  // The placed buffers live on the stack, so they must leave the rows before the robot is
  // released; the real ones must return to be given back to the manager. The services pointer is
  // restored for the same reason, as listener is local too.
  for (int row = 0; row < 3; ++row) robot->sounds.buffer[row] = kept[row];
  robot->sounds.buffer[5] = fifth;
  proxie->services = &services;
}

TEST_F(SoundState, NothingPlaysWithSoundOff) {
  sound.sound_on = 0;
  // With sound on, this value would start a loop.
  robot->sounds.value[2] = 1.0f;
  robot->update_sounds();
  EXPECT_FALSE(robot->sounds.buffer[2]->playing());
}

TEST_F(SoundState, PathTrailSamplesTenTimesASecondAndKeepsAtMost825Points) {
  // Points are stored with the world origin's offset added, so x = 1 is recorded as 101.
  proxie->origin_offset[0] = 100.0f;
  robot->set_position(1.0f, 2.0f, 3.0f);
  proxie->now_ms = 50;
  robot->record_path();
  robot->record_path();  // before the next sample time
  ASSERT_EQ(robot->path_count, 1);
  EXPECT_FLOAT_EQ(robot->path[0][0], 101.0f);
  EXPECT_FLOAT_EQ(robot->path[0][2], 3.0f);
  int most = 0;
  for (int i = 1; i < 1000; ++i) {
    // A step of 101 ms is just over the sample interval, so each pass records one point.
    proxie->now_ms += 101;
    robot->set_position(static_cast<float>(i), 2.0f, 3.0f);
    robot->record_path();
    most = std::max(most, robot->path_count);
    if (i == 824) {
      EXPECT_EQ(robot->path_count, 825);
    }
    // The trail is full at 825 points, so this sample first drops 200: 825 - 200 + 1 = 626. The
    // new first point was recorded at i = 200, which is 300 with the offset.
    if (i == 825) {
      // The oldest 200 went: the first point is the 201st recorded.
      EXPECT_EQ(robot->path_count, 626);
      EXPECT_FLOAT_EQ(robot->path[0][0], 300.0f);
    }
  }
  EXPECT_EQ(most, 825);
  robot->clear_path();
  EXPECT_EQ(robot->path_count, 0);
  // A next time of 0 lets recording start again at once, whatever the clock says.
  EXPECT_EQ(robot->path_next_time, 0);
}

}  // namespace
