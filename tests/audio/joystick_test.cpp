/*
 * Feeds scripted device states into the joystick code and checks the axis values, view turns and
 * actions that come out. In the fixture tests a FakeDevices sits under a Joystick: a test sets raw
 * states, masks and the clock, calls poll, then reads axis_value, pitch and yaw, or the action
 * numbers that the hook appends to g_actions. Results are mostly read after many polls, because
 * each poll keeps 0.75 of the old value; 40 polls leave about 0.00001 of it. The last test leaves
 * Joystick out and runs the SDL device layer on virtual sticks.
 */
#include "audio/joystick.h"

#include "render/d3d_app.h"
#include "scene/scene_proxie.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FakeDevices : JoystickDevices {
  int count = 1;
  // Bit k stands for source k + 1. Only device 0 gets a mask here, the rest start at 0, so a test
  // with a second device must set its mask too.
  uint16_t masks[kMaxJoysticks] = {0x7F | 0x80};
  JoystickState states[kMaxJoysticks];
  bool acquired = false;
  bool unplugged[kMaxJoysticks] = {};
  int open_all() override { return count; }
  void close_all() override { count = 0; }
  // A failed read leaves out untouched. It fails until acquire(true), which no fixture test calls,
  // so readings depend on Joystick acquiring the devices itself.
  bool read(int i, JoystickState& out) override {
    if (!acquired || unplugged[i]) return false;
    out = states[i];
    return true;
  }
  uint16_t source_mask(int i) const override { return masks[i]; }
  // Answers true for whatever index it gets, so the refusal in the test without devices has to
  // come from Joystick.
  bool name(int i, char* out, int size) const override {
    // Cut to size as a real device name would be; the tests ask for short buffers on purpose.
    std::string text = "Fake stick " + std::to_string(i);
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
    return true;
  }
  void acquire(bool on) override { acquired = on; }
};

// The hook is a free function and can't reach the fixture, so it records into this global. It
// outlives a test, hence the clear in SetUp.
std::vector<int> g_actions;
void record_action(int action) { g_actions.push_back(action); }

struct JoystickFixture : ::testing::Test {
  std::unique_ptr<D3DApp> app = std::make_unique<D3DApp>(800, 600);
  std::unique_ptr<SceneProxie> proxie = std::make_unique<SceneProxie>();
  FakeDevices fake;
  Joystick joystick;
  float pitch = 0, yaw = 0;

  void SetUp() override {
    app->log_written = true;
    // Starts switched on so that the test without devices can see init set it to 0.
    app->use_joystick = 1;
    g_d3d_app = app.get();
    g_scene_proxie = proxie.get();
    g_actions.clear();
    joystick.devices = &fake;
    joystick.action_hook = record_action;
  }
  void TearDown() override {
    g_d3d_app = nullptr;
    g_scene_proxie = nullptr;
  }
  // Time stands still between these polls: now_ms and frame_dt stay as the test left them, and
  // only the smoothing advances.
  void poll_times(int n) {
    for (int i = 0; i < n; ++i) joystick.poll(pitch, yaw);
  }
};

TEST_F(JoystickFixture, NoDeviceSwitchesTheJoystickOffAndReadsZero) {
  fake.count = 0;
  EXPECT_NE(joystick.init(false), RESULT_OK);
  EXPECT_EQ(app->use_joystick, 0);
  poll_times(3);
  for (float v : joystick.axis_value) EXPECT_EQ(v, 0.0f);
  // Filled beforehand to show that a failed device_name empties the buffer instead of leaving old
  // text in it.
  char name[40] = "junk";
  EXPECT_FALSE(joystick.device_name(name, sizeof name, 0));
  EXPECT_STREQ(name, "");

  Joystick unsupported;  // no device layer at all
  EXPECT_NE(unsupported.init(false), RESULT_OK);
}

// Axis codes are source numbers counted from 1, and 0 means unmapped. For 0x4B bits 0, 1, 3 and 6
// are set, so sources 1, 2, 4 and 7 exist: axes 0 and 1 take X and Y, axis 2 falls back from the
// missing Z to 7, and axis 3 from the missing 6 to 4.
TEST_F(JoystickFixture, DefaultMapFollowsTheFirstDevicesSources) {
  struct Case {
    uint16_t mask;
    uint16_t expected[4];
  } cases[] = {
      {0x7F, {1, 2, 3, 6}},  // everything: X, Y, Z, Z rotation
      {0x4B, {1, 2, 7, 4}},  // X, Y, X rotation, slider: slider for axis 2, X rotation for 3
      {0x03, {1, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    Joystick j;
    FakeDevices f;
    f.masks[0] = c.mask;
    j.devices = &f;
    ASSERT_EQ(j.init(false), RESULT_OK);
    for (int a = 0; a < 4; ++a) EXPECT_EQ(j.axis_map[a], c.expected[a]) << std::hex << c.mask;
    EXPECT_EQ(j.enabled_axes[0], c.mask);
  }
}

TEST_F(JoystickFixture, SourcesAreSmoothedTowardTheirDeflection) {
  ASSERT_EQ(joystick.init(false), RESULT_OK);
  fake.states[0].source[0] = 1000;  // stick fully right
  float expected = 0.0f;
  for (int i = 0; i < 40; ++i) {
    joystick.poll(pitch, yaw);
    // A raw 1000 is a deflection of 1, and a quarter of the remaining way is covered per poll:
    // 0.25, 0.4375, 0.578 and so on.
    expected = 0.75f * expected + 0.25f;
    EXPECT_NEAR(joystick.axis_value[0], expected, 1e-5f) << "poll " << i;
  }
  EXPECT_NEAR(joystick.axis_value[0], 1.0f, 1e-4f);
  // Y reads the other way round, and a gain of -2 turns it again and doubles it.
  fake.states[0].source[1] = 500;
  // Raw 500 on Y reads as -0.5, and times -2 that gives +1.0.
  joystick.source_gain[Joystick::storage_of_source(2)][0] = -2.0f;
  poll_times(60);
  EXPECT_NEAR(joystick.axis_value[1], 1.0f, 1e-4f);  // clamped
  EXPECT_TRUE(joystick.axis_active[1]);
}

// A dead zone of 0.2 cuts off smaller deflections and stretches the rest to the full range: raw
// 600 gives (0.6 - 0.2) / 0.8 = 0.5. At 0.01 the value passes unstretched, since stretching would
// give 0.091 and not 0.1.
TEST_F(JoystickFixture, DeadZoneAndRelativeMode) {
  ASSERT_EQ(joystick.init(false), RESULT_OK);
  struct Case {
    float dead_zone;
    int raw;
    float expected;
  } cases[] = {{0.2f, 100, 0.0f},
               {0.2f, 600, 0.5f},
               {0.2f, -600, -0.5f},
               {0.01f, 100, 0.1f},
               {0.0f, 600, 0.6f}};
  for (const Case& c : cases) {
    joystick.dead_zone = c.dead_zone;
    fake.states[0].source[0] = c.raw;
    // The same joystick serves all cases, so the previous case's value must fade first; 80 polls
    // leave nothing measurable of it.
    poll_times(80);
    EXPECT_NEAR(joystick.axis_value[0], c.expected, 1e-4f) << c.dead_zone << " " << c.raw;
  }

  joystick.dead_zone = 0;
  joystick.relative = true;
  proxie->frame_dt = 0.1f;
  fake.states[0].source[0] = 500;
  joystick.axis_map[2] = 7;         // the slider stays absolute
  fake.states[0].source[6] = -500;  // slider reads the other way round: +0.5
  // Lets the smoothed sources settle at 0.5. The axes are then zeroed to measure a single poll.
  // That the slider axis is back at 0.5 after it shows that smoothing is kept apart from
  // axis_value; otherwise it would read 0.125.
  poll_times(80);
  joystick.axis_value[0] = 0.0f;
  joystick.axis_value[2] = 0.0f;
  joystick.poll(pitch, yaw);
  EXPECT_NEAR(joystick.axis_value[0], 0.05f, 1e-4f);  // grows by 0.5 x frame time
  EXPECT_NEAR(joystick.axis_value[2], 0.5f, 1e-4f);   // follows the slider at once
  // Thirty more steps of 0.05 would reach 1.55, so the exact 1.0 shows the clamp.
  poll_times(30);
  EXPECT_EQ(joystick.axis_value[0], 1.0f);
  EXPECT_NEAR(joystick.axis_value[2], 0.5f, 1e-4f);  // and never grows past it
}

// The button and hat are held and the clock is far along, so the centred sources are all that
// holds the actions back. The next test deflects X for this reason.
TEST_F(JoystickFixture, NothingHappensBeforeASourceLeavesItsCentre) {
  ASSERT_EQ(joystick.init(false), RESULT_OK);
  fake.states[0].button[0] = true;
  fake.states[0].pov = 9000;
  proxie->now_ms = 10000;
  poll_times(5);
  EXPECT_TRUE(g_actions.empty());
  EXPECT_EQ(yaw, 0.0f);
}

TEST_F(JoystickFixture, HeldButtonsRepeatAndHatTurnsTheView) {
  ASSERT_EQ(joystick.init(false), RESULT_OK);
  fake.states[0].source[0] = 1000;
  fake.states[0].button[0] = true;  // action 0, repeat 300 ms
  proxie->frame_dt = 0.02f;
  // Action 0 fires at 1000, 1350 and 1700. At 1300 exactly 300 ms have passed, which is not yet
  // more than 300, and the next firing would be at 2050, after the loop.
  for (int t = 1000; t <= 2000; t += 50) {
    proxie->now_ms = t;
    joystick.poll(pitch, yaw);
  }
  // Fires once the first time and then whenever more than 300 ms have passed.
  EXPECT_EQ(g_actions, (std::vector<int>{0, 0, 0}));

  fake.states[0].button[0] = false;
  fake.states[0].button[9] = true;  // action 9, the program's button 3
  g_actions.clear();
  proxie->now_ms = 3000;
  joystick.poll(pitch, yaw);
  EXPECT_EQ(g_actions, (std::vector<int>{9}));
  // The time up to which the action is held back: 3000 plus a repeat time of 100 ms for this
  // action.
  EXPECT_EQ(joystick.action_until[9], 3100);

  fake.states[0].button[9] = false;
  // Hat angles are hundredths of a degree clockwise from up. A poll turns the view by the frame
  // time, here 0.02, and right lowers yaw.
  fake.states[0].pov = 9000;  // right
  float before_yaw = yaw, before_pitch = pitch;
  joystick.poll(pitch, yaw);
  EXPECT_NEAR(yaw - before_yaw, -0.02f, 1e-5f);
  EXPECT_NEAR(pitch - before_pitch, 0.0f, 1e-5f);
  fake.states[0].pov = kPovCentred;
  joystick.poll(pitch, yaw);
  EXPECT_NEAR(yaw - before_yaw, -0.02f, 1e-5f);
}

// The refused calls use the same arguments as the accepted one, so only the mode can make the
// difference. The last call has an action number outside the table.
TEST_F(JoystickFixture, NoActionsInEditModeOrOnTheStartScreen) {
  ASSERT_EQ(joystick.init(false), RESULT_OK);
  proxie->editor_mode = 0x100;
  EXPECT_FALSE(joystick.button_action(1, 10000));
  proxie->editor_mode = 0;
  app->start_screen = 1;
  EXPECT_FALSE(joystick.button_action(1, 10000));
  app->start_screen = 0;
  EXPECT_TRUE(joystick.button_action(1, 10000));
  EXPECT_FALSE(joystick.button_action(1, 300));  // not beyond its repeat time
  EXPECT_FALSE(joystick.button_action(99, 10000));
}

TEST_F(JoystickFixture, AnUnreadableDeviceIsSkippedAndTheOthersWork) {
  fake.count = 2;
  fake.masks[1] = 0x03;
  ASSERT_EQ(joystick.init(false), RESULT_OK);
  // An axis code is device * 256 + source, so 257 is X on the second device.
  joystick.axis_map[4] = 256 + 1;  // device 1, X
  fake.states[0].source[0] = 1000;
  fake.states[1].source[0] = -1000;
  poll_times(40);
  fake.unplugged[0] = true;
  fake.states[1].source[0] = 1000;
  // Axis 4 has to travel from -1 to +1 here, which shows that device 1 is still read after device
  // 0 fails.
  poll_times(40);
  EXPECT_NEAR(joystick.axis_value[0], 1.0f, 1e-4f);  // keeps its last value
  EXPECT_NEAR(joystick.axis_value[4], 1.0f, 1e-4f);
  // Axis codes outside the tables are skipped.
  joystick.axis_map[5] = 9 * 256 + 1;
  // Device 0 with source 8, one past the seven sources.
  joystick.axis_map[6] = 8;
  joystick.poll(pitch, yaw);
  EXPECT_FALSE(joystick.axis_active[5]);
  EXPECT_FALSE(joystick.axis_active[6]);
}

// The SDL layer with SDL's virtual joysticks: no hardware needed.
TEST(SdlJoystickDevices, VirtualDevicesReadTheirSourcesButtonsAndHat) {
  // SDL drops joystick input while the program has no focused window, and this test has none; the
  // hint lifts that.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Comes before the attach calls, which need SDL's joystick subsystem running; the test doesn't
  // start it itself.
  std::unique_ptr<JoystickDevices> devices(create_sdl_joystick_devices());
  // The numbers are axes, buttons and hats.
  int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 7, 16, 1);
  int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  ASSERT_GE(first, 0) << SDL_GetError();
  ASSERT_GE(second, 0) << SDL_GetError();
  ASSERT_EQ(devices->open_all(), 2);
  EXPECT_EQ(devices->source_mask(0), 0x7F | 0x80);
  EXPECT_EQ(devices->source_mask(1), 0x03);
  char name[64];
  EXPECT_TRUE(devices->name(0, name, sizeof name));
  EXPECT_GT(std::strlen(name), 0u);
  char tiny[4];
  EXPECT_TRUE(devices->name(0, tiny, sizeof tiny));
  EXPECT_EQ(std::strlen(tiny), 3u);  // cut to its buffer

  // Finds the handles that open_all opened; SDL returns null for a stick that isn't open. They are
  // borrowed, so the test doesn't close them.
  SDL_Joystick* j0 = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(0));
  SDL_Joystick* j1 = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(1));
  ASSERT_NE(j0, nullptr);
  ASSERT_NE(j1, nullptr);
  SDL_JoystickSetVirtualAxis(j0, 0, 32767);
  SDL_JoystickSetVirtualAxis(j0, 6, -32768);
  SDL_JoystickSetVirtualButton(j0, 5, 1);
  SDL_JoystickSetVirtualHat(j0, 0, SDL_HAT_RIGHT);
  SDL_JoystickSetVirtualAxis(j1, 1, 16384);

  JoystickState state;
  EXPECT_FALSE(devices->read(0, state));  // not acquired: the window has no focus
  devices->acquire(true);
  ASSERT_TRUE(devices->read(0, state));
  // Raw values are scaled by 1000 / 32768 and cut toward zero: 32767 gives 999, -32768 gives -1000
  // and 16384 gives 500.
  EXPECT_EQ(state.source[0], 999);
  EXPECT_EQ(state.source[6], -1000);
  EXPECT_TRUE(state.button[5]);
  EXPECT_FALSE(state.button[4]);
  EXPECT_EQ(state.pov, 9000u);

  // SDL renumbers its device indexes after a detach, but the layer's index 1 still means the
  // second stick. That stick is now SDL's index 0, which is why the last line detaches 0 again.
  SDL_JoystickDetachVirtual(0);  // unplug the first
  EXPECT_FALSE(devices->read(0, state));
  ASSERT_TRUE(devices->read(1, state));
  EXPECT_EQ(state.source[1], 500);
  EXPECT_EQ(state.pov, kPovCentred);
  devices->close_all();
  SDL_JoystickDetachVirtual(0);
}

}  // namespace
