/*
 * Checks SceneProxie on its own, with no App or Scene behind it: the message log, the status line
 * and the mapping from pixels to device coordinates. New log lines go in at index 0, and a status
 * text reaches the log only when take_status fetches it. The pixel mapping takes the back buffer's
 * size through g_d3d_app, so its test installs a D3DApp first.
 */
#include "scene/scene_proxie.h"

#include "render/d3d_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(MessageLog, KeepsTheNewest1024LinesNewestFirst) {
  auto proxie = std::make_unique<SceneProxie>();
  for (int i = 0; i < 1025; ++i) proxie->log_message(("line " + std::to_string(i)).c_str());
  // The count goes on past the 1024 lines kept, so readers of the log must clamp it.
  EXPECT_EQ(proxie->log_count, 1025);
  EXPECT_STREQ(proxie->log_lines[0], "line 1024");
  EXPECT_STREQ(proxie->log_lines[1023], "line 1");  // line 0 fell off
}

TEST(MessageLog, CutsLinesAt127CharactersAndTracksTheWidth) {
  auto proxie = std::make_unique<SceneProxie>();
  std::string long_text(200, 'x');
  EXPECT_EQ(proxie->log_message(long_text.c_str()), 1);
  EXPECT_EQ(std::string(proxie->log_lines[0]), std::string(127, 'x'));
  // The width is that of the uncut text, 200 and not 127, and a shorter line does not lower it.
  EXPECT_EQ(proxie->log_width, 200);
  proxie->log_message("short");
  EXPECT_EQ(proxie->log_width, 200);

  proxie->clear_log();
  EXPECT_EQ(proxie->log_count, 0);
  EXPECT_EQ(proxie->log_width, 0);
  for (const auto& line : proxie->log_lines) EXPECT_EQ(line[0], '\0');
}

TEST(StatusLine, ReachesTheLogOnceAndOnlyTheLastOfAFrame) {
  auto proxie = std::make_unique<SceneProxie>();
  proxie->set_status("first %d", 1);
  proxie->set_status("second %d", 2);
  char shown[128] = {};
  EXPECT_TRUE(proxie->take_status(shown, sizeof shown));
  EXPECT_STREQ(shown, "second 2");
  EXPECT_FALSE(proxie->take_status(shown, sizeof shown));  // emptied: not logged again
  EXPECT_EQ(proxie->log_count, 1);
  EXPECT_STREQ(proxie->log_lines[0], "second 2");

  std::string long_text(300, 'y');
  proxie->set_status("%s", long_text.c_str());
  EXPECT_EQ(std::string(proxie->status_text), std::string(127, 'y'));
}

TEST(PixelToNdc, MapsCornersOfTheBackBuffer) {
  auto app = std::make_unique<D3DApp>(800, 600);
  g_d3d_app = app.get();
  auto proxie = std::make_unique<SceneProxie>();
  float x = 0, y = 0;
  EXPECT_FALSE(proxie->pixel_to_ndc(x, y, 0, 0));  // no back buffer yet
  app->back_buffer_width = 800;
  app->back_buffer_height = 600;
  ASSERT_TRUE(proxie->pixel_to_ndc(x, y, 0, 0));
  EXPECT_FLOAT_EQ(x, -1.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  ASSERT_TRUE(proxie->pixel_to_ndc(x, y, 800, 600));
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, -1.0f);
  // 400 / 800 * 2 - 1 is 0, and 1 - 150 / 600 * 2 is 0.5, as y points up.
  ASSERT_TRUE(proxie->pixel_to_ndc(x, y, 400, 150));
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.5f);
  app->log_written = true;
  g_d3d_app = nullptr;
}

}  // namespace
