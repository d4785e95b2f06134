// What the user sees of the status overlay in a drawn frame: the frame rate at the top left,
// the console's log lines at the bottom, growing leftwards from 0.8 W, in yellow over the world.

#include "gui/gui_manager.h"
#include "render/d3d_app.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"
#include "support/gl_world_fixture.h"
#include "support/png_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct OverlayRender : GlWorldFixture {
  // Yellow pixels in the rectangle of pixels [x1, x2) x [y1, y2), y down from the top.
  int yellow_in(int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        Rgb c = at(x, y);
        n += c.r > 200 && c.g > 200 && c.b < 90;
      }
    return n;
  }
  void draw_frame() {
    scene().tick();
    scene().render();
    read();
  }
};

TEST_F(OverlayRender, TheRateShowsAtTheTopLeftAndTheConsoleItsLinesAtTheBottom) {
  start(640, 480);
  draw_frame();  // the first tick takes the GUI into the simulation, console on
  ASSERT_TRUE(g_gui->in_simulation());
  ASSERT_EQ(g_scene_proxie->console_visible, 1);
  ASSERT_GT(g_scene_proxie->log_count, 0);  // the start-up's lines
  draw_frame();
  if (const char* dump = std::getenv("QV_DUMP")) write_png_file(dump, pixels, width, height);
  EXPECT_GT(yellow_in(0, 0, 120, 20), 20) << "no frame rate at the top left";
  EXPECT_GT(yellow_in(320, 400, 640, 480), 40) << "no console lines at the bottom right";
  // With the console off, the bottom holds no yellow.
  g_scene_proxie->console_visible = 0;
  draw_frame();
  EXPECT_EQ(yellow_in(0, 400, 640, 480), 0);
  EXPECT_GT(yellow_in(0, 0, 120, 20), 20);
}

}  // namespace
