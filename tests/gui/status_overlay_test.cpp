// The status overlay: the status line shown for three seconds and logged once, the rate and the
// indicators on the top line, the console's place.

#include "support/gui_driver.h"

#include "audio/sound_manager.h"
#include "gui/status_overlay.h"

#include <string>
#include <vector>

namespace {

// Each test sets the clock by hand, runs one overlay pass and checks the texts that the pass
// leaves behind. Messages go in through set_status, and pass_at stores the time, draws the overlay
// and then collects the texts, so a check always sees the state of the pass just run. The status
// line's end time and the sound manager are globals: the constructor resets the first and points
// the second at the fixture's own member, and the destructor clears that pointer before the member
// goes.
struct OverlayTest : GuiDriver {
  OverlayTest() {
    g_sound = &sound;
    g_status_line_until = 0;
    app.use_joystick = 1;
    enter_simulation();
    proxie.console_visible = 0;
    proxie.clear_log();
  }
  ~OverlayTest() override { g_sound = nullptr; }

  std::vector<OverlayText> texts() {
    OverlayText out[kOverlayTexts];
    int n = status_overlay_texts(out);
    return {out, out + n};
  }
  // The texts of one overlay pass at the time given.
  std::vector<OverlayText> pass_at(int now) {
    proxie.now_ms = now;
    gui.draw_status_overlay();
    return texts();
  }

  SoundManager sound;
};

// A text first drawn at 10000 is still there at 12999 and gone at 13000, so the end of the
// interval is exclusive. The pass takes the text out of status_text, which is why later passes
// don't log it again.
TEST_F(OverlayTest, TheStatusTextShowsForThreeSecondsUnderTheRateAndIsLoggedOnce) {
  proxie.fps = 57;
  proxie.set_status("Sim rate x %d", 4);
  std::vector<OverlayText> shown = pass_at(10000);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_STREQ(shown[0].text, "57 fps");
  EXPECT_STREQ(shown[1].text, "Sim rate x 4");
  float w = painter.gui_half_width, h = painter.gui_half_height;
  EXPECT_NEAR(shown[1].x1, 0.05f - w, 1e-6f);
  EXPECT_NEAR(shown[1].y1, h - 0.16f, 1e-6f);  // under the rate
  EXPECT_NEAR(shown[1].y2, h - 0.08f, 1e-6f);
  EXPECT_EQ(proxie.status_text[0], '\0');
  EXPECT_EQ(proxie.log_count, 1);
  EXPECT_STREQ(proxie.log_lines[0], "Sim rate x 4");
  EXPECT_EQ(pass_at(12999).size(), 2u);
  EXPECT_EQ(pass_at(13000).size(), 1u);  // gone after 3000 ms
  EXPECT_EQ(proxie.log_count, 1);        // and logged only once
}

// The second call replaces the waiting text before any pass has seen it, so the first message
// leaves no trace, even in the log.
TEST_F(OverlayTest, OfTwoMessagesInOneFrameOnlyTheLaterIsShownAndLogged) {
  proxie.set_status("first");
  proxie.set_status("second");
  std::vector<OverlayText> shown = pass_at(500);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_STREQ(shown[1].text, "second");
  EXPECT_EQ(proxie.log_count, 1);
  EXPECT_STREQ(proxie.log_lines[0], "second");
}

TEST_F(OverlayTest, WithTheConsoleOnMessagesGoOnlyIntoTheLog) {
  proxie.console_visible = 1;
  proxie.set_status("Joystick Disabled");
  EXPECT_EQ(pass_at(100).size(), 1u);
  EXPECT_EQ(proxie.log_count, 1);
  EXPECT_EQ(console_line_count(), 23);  // at 480 pixels of height
  float w = painter.gui_half_width;
  // The console moves left by 0.016 for each character of the logged line; "Joystick Disabled" has
  // 17, which gives 0.272.
  EXPECT_NEAR(console_left(), 0.8f * w - 0.016f * 17, 1e-5f);
  proxie.clear_log();
  EXPECT_NEAR(console_left(), 0.8f * w, 1e-6f);  // an empty log starts at 0.8 W
}

struct IndicatorCase {
  float rate;
  bool joystick, sound;
  int show_indicators;
  std::vector<std::string> expected;  // after the rate
};

// An indicator names what is switched off, and the rate appears only when it isn't 1, cut to a
// whole number (2.7 reads 2). Clearing show_indicators hides Joystick and Sound but not the rate.
// Slots close up: Sound starts at w - 1.6 behind the rate alone, and at w - 2.0 when Joystick
// comes between.
TEST_F(OverlayTest, IndicatorsFillTheirSlotsFromTheRightLeftwards) {
  const IndicatorCase cases[] = {
      {1, true, true, 1, {}},
      {4, true, false, 1, {"Sim Rate x 4", "Sound"}},
      {2.7f, false, false, 1, {"Sim Rate x 2", "Joystick", "Sound"}},
      {1, false, false, 0, {}},
      {12, false, false, 0, {"Sim Rate x 12"}},
  };
  float w = painter.gui_half_width;
  for (const IndicatorCase& c : cases) {
    SCOPED_TRACE(c.rate);
    proxie.sim_rate = c.rate;
    app.use_joystick = c.joystick;
    sound.sound_on = c.sound;
    proxie.show_indicators = c.show_indicators;
    std::vector<OverlayText> shown = pass_at(0);
    ASSERT_EQ(shown.size(), c.expected.size() + 1);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const OverlayText& t = shown[i + 1];
      EXPECT_EQ(t.text, c.expected[i]);
      EXPECT_TRUE(t.centred);
      EXPECT_NEAR(t.x1, w - 1.2f - 0.4f * static_cast<float>(i), 1e-5f);
      EXPECT_NEAR(t.x2 - t.x1, 0.4f, 1e-5f);
    }
  }
}

}  // namespace
