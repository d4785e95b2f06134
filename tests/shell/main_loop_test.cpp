/*
 * Drives the program on a headless platform and checks what a pass of the main loop does when it
 * is running, paused, minimised, closing or without a usable device. Some tests script timed
 * events and call run(), which covers start-up, loop and shutdown; others call startup()
 * themselves, step through tick() and render() by hand and finish with shutdown(). SetUp installs
 * a render system that keeps the created device in g_device, through which a test changes the
 * device's state. The device is gone after shutdown, so its reset count is copied into
 * g_resets_at_release as it is destroyed.
 */
#include "shell/app.h"

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The live device, or null before one is created and after it is destroyed. It is a plain view:
// the program owns the device.
NullRenderDevice* g_device = nullptr;
// Written only when a device is destroyed and not cleared between tests, so it is meaningful only
// once the test's own device has been released.
int g_resets_at_release = 0;

// The program releases its device at shutdown; keep what the test reads after that.
struct RecordingDevice : NullRenderDevice {
  using NullRenderDevice::NullRenderDevice;
  ~RecordingDevice() override {
    g_resets_at_release = resets;
    // The comparison keeps an older device, destroyed late, from wiping the pointer to a newer
    // one.
    if (g_device == this) g_device = nullptr;
  }
};

struct RecordingSystem : NullRenderSystem {
  // Reports success each time and passes ownership to the caller through the raw pointer; g_device
  // merely remembers it.
  RenderDevice* create_device(const PresentParams& params, uint32_t, Result& result) override {
    result = RESULT_OK;
    g_device = new RecordingDevice(params);
    return g_device;
  }
};

RenderSystem* make_recording_system(Platform&) { return new RecordingSystem; }

// Width and height stay 0 for the kinds of event that carry no size.
Event make(EventKind kind, int width = 0, int height = 0) {
  Event e;
  e.kind = kind;
  e.width = width;
  e.height = height;
  return e;
}

struct MainLoopFixture : ::testing::Test {
  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;

  void SetUp() override {
    app = std::make_unique<App>(platform);
    // Has to be in place before start-up, which creates the device through it. A test can still
    // replace it before calling run().
    app->d3d_app->system_factory = make_recording_system;
  }
  void TearDown() override {
    // Some tests have already destroyed the app to see what it writes; resetting an empty pointer
    // does nothing.
    app.reset();
    g_device = nullptr;
  }
  // Runs the whole program on the scripted events; the script must end with a close.
  int run() { return run_program(*app); }
  // The whole line has to match, not just a part of it.
  bool logged(const char* text) const {
    const SceneProxie& p = *app->scene_proxie;
    for (const auto& line : p.log_lines)
      if (std::strcmp(line, text) == 0) return true;
    return false;
  }
};

TEST_F(MainLoopFixture, ATickRunsSimRateSteps) {
  ASSERT_TRUE(app->scene->startup(platform));
  for (float rate : {1.0f, 3.0f, 12.0f}) {
    app->scene_proxie->sim_rate = rate;
    // steps_run keeps growing over the rounds (1, then 4, then 16 in total), so each round
    // compares against its own starting value.
    long long before = app->scene->steps_run;
    app->scene->tick();
    EXPECT_EQ(app->scene->steps_run - before, static_cast<long long>(rate)) << rate;
  }
  app->scene->shutdown();
}

TEST_F(MainLoopFixture, PausedRunsNoStepButTheFrameGoesOn) {
  ASSERT_TRUE(app->scene->startup(platform));
  app->scene_proxie->sim_rate = 3;
  app->d3d_app->paused = 1;
  platform.set_clock(500);
  app->scene->tick();
  EXPECT_EQ(app->scene->steps_run, 0);
  EXPECT_EQ(app->scene_proxie->now_ms, 500);  // the frame timer still runs
  app->scene->render();
  EXPECT_EQ(app->scene->frames_drawn, 1);
  app->scene->shutdown();
}

TEST_F(MainLoopFixture, ClosingTheWindowEndsWithExitCodeZeroAndWritesTheLog) {
  platform.script_event(200, make(EventKind::close));
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(platform.has_window());
  // Loose lower bounds: the test asks that the loop kept going until the close, not for an exact
  // number of passes.
  EXPECT_GT(app->scene->frames_drawn, 5);
  EXPECT_GT(app->scene->steps_run, 5);
  // Destroying the app before the check allows for a log written as late as its destructor.
  app.reset();
  EXPECT_TRUE(data.exists("Logfile.txt"));
}

// A data folder where nothing can be written: every write of the exit reaches standard error,
// the log's own included, since neither the log nor the status line would be seen.
TEST_F(MainLoopFixture, WritesThatFailAtExitArePrintedOnStandardError) {
  // A folder takes the place of each file, so it cannot be opened for writing, and the folder
  // inside keeps it from being removed as an empty one.
  for (const char* in_the_way :
       {"Logfile.txt", "qvn.ini", "ode.ini", "situations/+Default.txt", "situations/+Default.jpg"})
    std::filesystem::create_directories(data.path() / in_the_way / "in the way");
  platform.script_event(200, make(EventKind::close));
  // The capture spans both the run and the app's destruction, since either may be where a write
  // fails.
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 0);
  app.reset();
  std::string err = testing::internal::GetCapturedStderr();
  for (const char* name : {"Logfile.txt", "qvn.ini", "ode.ini", "situations\\+Default.txt",
                           "situations\\+Default.jpg"})
    EXPECT_NE(err.find(std::string("quorvane: Could not write ") + name + "\n"), std::string::npos)
        << name << " in:\n"
        << err;
}

// A device that cannot be reset ends the program: the world it saves on the way out is reported
// the same way (no picture is drawn without the device).
TEST_F(MainLoopFixture, AWorldNotSavedAfterAFailedResetIsPrintedOnStandardError) {
  std::filesystem::create_directories(data.path() / "situations/+Default.txt/in the way");
  ASSERT_TRUE(app->scene->startup(platform));
  // render() then tries the reset, which fails with the result set below, and saves the world
  // before it returns. That is why the capture can end before shutdown().
  g_device->device_state = DeviceState::needs_reset;
  g_device->reset_result = E_FAIL_RESULT;
  testing::internal::CaptureStderr();
  app->scene->render();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("quorvane: Could not write situations\\+Default.txt\n"), std::string::npos)
      << err;
  // A picture that was never drawn must not be reported as a failed write.
  EXPECT_EQ(err.find("+Default.jpg"), std::string::npos) << err;
  app->scene->shutdown();
}

TEST_F(MainLoopFixture, MinimisedNeitherTicksNorRenders) {
  // Due at time 0, so the window is minimised before the first frame and both counters stay at 0.
  platform.script_event(0, make(EventKind::minimised));
  platform.script_event(1000, make(EventKind::close));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(app->scene->frames_drawn, 0);
  EXPECT_EQ(app->scene->steps_run, 0);
  EXPECT_GE(platform.slept_ms(), 1000);  // idle passes sleep 100 ms each
}

TEST_F(MainLoopFixture, TheFirstSizeMessageAfterARestoreOnlyResumes) {
  platform.script_event(0, make(EventKind::minimised));
  platform.script_event(300, make(EventKind::restored));
  platform.script_event(400, make(EventKind::resized, 800, 600));
  platform.script_event(600, make(EventKind::close));
  EXPECT_EQ(run(), 0);
  // Read after run() has released the device. A count of 2 would mean that the restore had reset
  // it as well.
  EXPECT_EQ(g_resets_at_release, 1);  // the resize, not the restore
  // The new size comes from the resize event at 400 ms, so the back buffer follows the window.
  EXPECT_EQ(app->d3d_app->back_buffer_width, 800);
  EXPECT_GT(app->scene->frames_drawn, 0);
}

TEST_F(MainLoopFixture, AltTwicePausesThenRestores) {
  platform.script_event(100, make(EventKind::system_menu_key));
  platform.script_event(300, make(EventKind::system_menu_key));
  platform.script_event(500, make(EventKind::close));
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(app->d3d_app->paused);
  EXPECT_TRUE(logged("Simulation is paused"));
  EXPECT_TRUE(logged("Simulation is restored"));
  // Newest first: the restore came after the pause.
  const SceneProxie& p = *app->scene_proxie;
  int paused_at = -1, restored_at = -1;
  // A lower index is a newer line. An index left at -1 could pass the comparison below, so the two
  // logged() checks above are needed to show that both lines exist.
  for (int i = 0; i < kLogLines; ++i) {
    if (std::strcmp(p.log_lines[i], "Simulation is paused") == 0) paused_at = i;
    if (std::strcmp(p.log_lines[i], "Simulation is restored") == 0) restored_at = i;
  }
  EXPECT_LT(restored_at, paused_at);
}

TEST_F(MainLoopFixture, AFailedDeviceEndsStartUpWithANonZeroCode) {
  // Replaces the recording system, so no device comes into being. The reason must reach both
  // standard error and the log buffer, and no frame is drawn.
  app->d3d_app->system_factory = make_refusing_render_system;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot create the render device"), std::string::npos);
  EXPECT_EQ(app->scene->frames_drawn, 0);
  EXPECT_NE(std::string(app->d3d_app->log_buffer()).find("Cannot create the render device"),
            std::string::npos);
}

TEST_F(MainLoopFixture, ALostDeviceDrawsNothingAndAFailedResetQuits) {
  ASSERT_TRUE(app->scene->startup(platform));
  // While the device is lost, render() leaves the frame out and does not end the program; only the
  // failed reset further down does.
  g_device->device_state = DeviceState::lost;
  app->scene->render();
  EXPECT_EQ(app->scene->frames_drawn, 0);
  g_device->device_state = DeviceState::needs_reset;
  g_device->reset_result = E_FAIL_RESULT;
  app->scene->render();
  EXPECT_EQ(app->scene->frames_drawn, 0);
  Event e;
  // The failed reset ends the program by queueing a quit event, which the main loop would pick up.
  // No loop runs here, so the test polls for it.
  ASSERT_TRUE(platform.poll_event(e));
  EXPECT_EQ(e.kind, EventKind::quit);
  app->scene->shutdown();
}

}  // namespace
