#pragma once
// A started program without a window on a temporary copy of the bundled models, components,
// robots and programs: the null render system, the headless platform, a fresh populated world.

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <memory>

class Scene;

// Events through the main window's procedure, as the platform delivers them.
void send_key(int virtual_key, bool shift = false);
void send_mouse(EventKind kind, int button, int x, int y);

struct BundledWorldFixture : ::testing::Test {
  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;

  // populate: whether the world is built before the test starts; with a world the next tick
  // enters the simulation.
  void start(bool populate);
  void TearDown() override;
  Scene& scene();
};
