/*
 * Checks the scene hub's message log, status line, pixel conversion and service calls by calling
 * them and then reading the public fields they change. A status waits on the hub until take_status
 * hands it out, and that same call passes it to the log, so messages and statuses both end in
 * log_lines, newest first. The pixel test supplies its picture size through g_d3d_app. The service
 * tests either set proxie.services or leave it unset to get the fallback answers. Each test builds
 * its own hub, so no log or origin carries over.
 */
#include "scene/scene_proxie.h"

#include "render/d3d_app.h"
#include "scene/matrix_math.h"
#include "scene/scene_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(MessageLog, KeepsTheNewest1024LinesNewestFirst) {
  auto proxie = std::make_unique<SceneProxie>();
  for (int i = 0; i < 1025; ++i) proxie->log_message(("line " + std::to_string(i)).c_str());
  // log_count counts the messages logged, not the lines held, so it passes the 1024 slots and must
  // not be used as an index bound.
  EXPECT_EQ(proxie->log_count, 1025);
  EXPECT_STREQ(proxie->log_lines[0], "line 1024");
  EXPECT_STREQ(proxie->log_lines[1023], "line 1");  // line 0 fell off
}

TEST(MessageLog, AfterAClearHoldsTheNewLinesAndNothingOfTheOld) {
  auto proxie = std::make_unique<SceneProxie>();
  for (const char* text : {"old 1", "old 2", "old 3"}) proxie->log_message(text);
  proxie->clear_log();
  proxie->log_message("new 1");
  proxie->log_message("new 2");
  EXPECT_STREQ(proxie->log_lines[0], "new 2");
  EXPECT_STREQ(proxie->log_lines[1], "new 1");
  // Comparing whole lines rather than first characters means clear_log must wipe the text itself.
  // A lone terminator at the front would leave the rest of "old 1" to be found here.
  const char empty[kLogLineChars] = {};
  for (int i = 2; i < kLogLines; ++i)
    EXPECT_EQ(std::memcmp(proxie->log_lines[i], empty, sizeof empty), 0) << "line " << i;
}

TEST(MessageLog, CutsLinesAt127CharactersAndTracksTheWidth) {
  auto proxie = std::make_unique<SceneProxie>();
  std::string long_text(200, 'x');
  EXPECT_EQ(proxie->log_message(long_text.c_str()), 1);
  EXPECT_EQ(std::string(proxie->log_lines[0]), std::string(127, 'x'));
  // The width is the length before the cut, 200 rather than 127. It is a running maximum, so the
  // shorter line that follows does not lower it.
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
  // A second set_status replaces the first before anything takes it, so "first 1" never reaches
  // the log and log_count ends at 1.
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
  // The size given to the D3DApp constructor does not count here: the conversion uses the back
  // buffer fields, and while they are unset it reports failure.
  EXPECT_FALSE(proxie->pixel_to_ndc(x, y, 0, 0));  // no back buffer yet
  app->back_buffer_width = 800;
  app->back_buffer_height = 600;
  ASSERT_TRUE(proxie->pixel_to_ndc(x, y, 0, 0));
  EXPECT_FLOAT_EQ(x, -1.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  ASSERT_TRUE(proxie->pixel_to_ndc(x, y, 800, 600));
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, -1.0f);
  // x = 2 × 400 / 800 − 1 = 0 and y = 1 − 2 × 150 / 600 = 0.5. The y axis flips because pixel rows
  // count downwards.
  ASSERT_TRUE(proxie->pixel_to_ndc(x, y, 400, 150));
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.5f);
  app->log_written = true;
  g_d3d_app = nullptr;
}

// What the layers above are asked for, recorded.
struct RecordingServices : SceneServices {
  bool nearest_robot(const Robot*, float& distance, float& bearing,
                     float& elevation) const override {
    distance = 10.0f;
    bearing = 0.5f;
    elevation = -0.25f;
    return true;
  }
  void play_sound(int slot, bool plain) override {
    sound_slot = slot;
    sound_plain = plain;
  }
  void move_world(float dx, float dy, float dz) override { moved = {dx, dy, dz}; }
  // Starts at −1 so that a call with slot 0 would still be told apart from no call.
  int sound_slot = -1;
  bool sound_plain = false;
  Vector3 moved{};
};

TEST(SceneServices, WithNobodyAboveTheHubAnswersNothingAndKeepsTheOrigin) {
  SceneProxie proxie;
  float distance = 7.0f, bearing = 7.0f, elevation = 7.0f;
  EXPECT_FALSE(proxie.nearest_robot(nullptr, distance, bearing, elevation));
  EXPECT_FLOAT_EQ(distance, 7.0f);  // the outputs stay as they were
  EXPECT_FLOAT_EQ(bearing, 7.0f);
  EXPECT_FLOAT_EQ(elevation, 7.0f);
  EXPECT_FLOAT_EQ(proxie.joystick_axis(0), 0.0f);
  EXPECT_FLOAT_EQ(proxie.joystick_button(0), 0.0f);

  SceneObject object;
  object.world = matrix_translation(1.0f, 2.0f, 3.0f);
  // The velocity starts at 9 so that the zero length below proves it was written, not merely left
  // alone.
  Vector3 position{}, velocity{9.0f, 9.0f, 9.0f};
  proxie.listener_space(object, position, velocity);
  EXPECT_FLOAT_EQ(position.x, 1.0f);  // no listener: the world position at rest
  EXPECT_FLOAT_EQ(position.y, 2.0f);
  EXPECT_FLOAT_EQ(position.z, 3.0f);
  EXPECT_FLOAT_EQ(vec3_length(velocity), 0.0f);

  // The offset is kept on the hub itself, so it moves even with no services to move the world.
  proxie.shift_origin(4.0f, 0.0f, -4.0f);
  EXPECT_FLOAT_EQ(proxie.origin_offset[0], 4.0f);
  EXPECT_FLOAT_EQ(proxie.origin_offset[2], -4.0f);
}

TEST(SceneServices, TheHubHandsItsOperationsToTheServicesSetOnIt) {
  SceneProxie proxie;
  RecordingServices services;
  proxie.services = &services;
  float distance = 0.0f, bearing = 0.0f, elevation = 0.0f;
  ASSERT_TRUE(proxie.nearest_robot(nullptr, distance, bearing, elevation));
  EXPECT_FLOAT_EQ(distance, 10.0f);
  EXPECT_FLOAT_EQ(bearing, 0.5f);
  EXPECT_FLOAT_EQ(elevation, -0.25f);
  proxie.play_sound(3, true);
  EXPECT_EQ(services.sound_slot, 3);
  EXPECT_TRUE(services.sound_plain);
  // The origin grows by the shift while the world moves the opposite way.
  proxie.shift_origin(1.0f, 2.0f, 3.0f);
  EXPECT_FLOAT_EQ(proxie.origin_offset[1], 2.0f);
  EXPECT_FLOAT_EQ(services.moved.x, -1.0f);
  EXPECT_FLOAT_EQ(services.moved.y, -2.0f);
  EXPECT_FLOAT_EQ(services.moved.z, -3.0f);
}

}  // namespace
