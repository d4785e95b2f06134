#include "scene/scene_proxie.h"

#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct TimerFixture : ::testing::Test {
  HeadlessPlatform platform;
  std::unique_ptr<SceneProxie> proxie = std::make_unique<SceneProxie>();
  void SetUp() override { g_platform = &platform; }
  void TearDown() override { g_platform = nullptr; }

  // Settles the timer on 20 ms frames, then runs one frame of the given length.
  float contribution_of(int frame_ms) {
    for (int i = 0; i < 200; ++i) {
      platform.advance(20);
      proxie->update_frame_timer();
    }
    float before = proxie->frame_dt;
    platform.advance(frame_ms);
    proxie->update_frame_timer();
    // frame_dt = 0.9 old + 0.1 contribution
    return (proxie->frame_dt - 0.9f * before) / 0.1f;
  }
};

TEST_F(TimerFixture, EachFrameContributesBetween1And100Ms) {
  struct Case {
    int frame_ms;
    float contribution_s;
  } cases[] = {
      {16, 0.016f}, {2000, 0.100f}, {0, 0.001f}, {-500, 0.001f}, {100, 0.100f}, {1, 0.001f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(contribution_of(c.frame_ms), c.contribution_s, 1e-4f) << c.frame_ms << " ms";
}

TEST_F(TimerFixture, TheFirstFrameIsClampedAndStepDtFollowsTheRate) {
  platform.set_clock(123456);
  proxie->sim_rate = 3;
  proxie->update_frame_timer();
  EXPECT_EQ(proxie->now_ms, 123456);
  EXPECT_EQ(proxie->last_tick, 123456);
  EXPECT_NEAR(proxie->frame_dt, 0.9f * 0.1f + 0.1f * 0.1f, 1e-6f);
  EXPECT_NEAR(proxie->step_dt, proxie->frame_dt * 3, 1e-6f);
}

TEST_F(TimerFixture, FpsNeverDividesByZero) {
  // Zero-length frames drive the smoothed length toward zero; a clock stepping back below it.
  for (int i = 0; i < 500; ++i) proxie->update_frame_timer();
  EXPECT_GT(proxie->fps, 0);
  platform.set_clock(-100000);
  for (int i = 0; i < 5; ++i) {
    proxie->update_frame_timer();
    EXPECT_GE(proxie->fps, 0);
    EXPECT_TRUE(std::isfinite(proxie->frame_dt));
    EXPECT_GE(proxie->frame_dt, 0.001f * 0.1f);
  }
  // Steady 40 ms frames settle at 25 frames per second.
  for (int i = 0; i < 300; ++i) {
    platform.advance(40);
    proxie->update_frame_timer();
  }
  EXPECT_EQ(proxie->fps, 25);
  EXPECT_NEAR(proxie->frame_dt, 0.04f, 1e-4f);
}

}  // namespace
