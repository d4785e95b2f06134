#pragma once
// A started program drawing with the OpenGL device through SDL's offscreen driver, on a
// temporary copy of the bundled data, with a window of the size the test asks for.

#include "shell/app.h"
#include "support/driver_allocations.h"
#include "support/offscreen_gl.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class Scene;

struct GlWorldFixture : ::testing::Test {
  IgnoreDriverAllocations driver_allocations;
  TempDataFolder data;
  std::unique_ptr<App> app;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;

  // Copies the bundled data and starts the program on a width x height window.
  void start(int window_width, int window_height);
  void TearDown() override;
  Scene& scene();
  // The back buffer into pixels.
  void read();
  Rgb at(int x, int y) const;
};
