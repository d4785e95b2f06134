// The Robot Log panel: its list follows the message log, oldest first and at most 25 new lines
// a frame; "Save Log" writes Output.txt with CR LF lines; "Clear" empties list and log; while it
// is open the console lines are off.

#include "support/gui_driver.h"
#include "support/temp_data_folder.h"

#include "screens/screens.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The fixture for the log panel: it writes messages through the proxie, runs frames so that the
// panel picks them up, and reads the list back as strings. Its buttons are clicked by position,
// measured from the panel's frame.
struct RobotLog : GuiDriver {
  RobotLog() {
    register_screens();
    enter_simulation();
  }
  Window* panel() const { return gui.find_dialog(screen_robot_log); }
  // Needs the panel to exist: there is no null check, so open() or a layout must come first.
  Window* list() const { return panel()->slots[0].window; }
  std::vector<std::string> items() const {
    std::vector<std::string> out;
    Window& l = *list();
    // Starts at the list's first item, since the controls before that index belong to the list
    // itself and are not log lines.
    for (int i = l.first_item_index(); i < l.control_count; ++i)
      out.emplace_back(l.controls[i]->text);
    return out;
  }
  void open() {
    gui.open_screen(ScreenId::robot_log);
    frame();
  }
  void log(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) proxie.log_message(line.c_str());
  }
  // The buttons' middles, as a user finds them below the list.
  void click_below_list(float fraction_of_w) {
    const Window& p = *panel();
    // The frame rectangle is relative to the window's position, so the two are added. The
    // horizontal offset scales with the screen width, while the height is a fixed 0.1 above the
    // lower edge.
    click(p.position_x() + p.frame_rect[0] + fraction_of_w * painter.gui_half_width,
          p.position_y() + p.frame_rect[1] + 0.1f);
  }
  // The panel is 0.3 of the half width wide, from -W to -0.7W. Save at 0.085 falls in its left
  // half and Clear at 0.215 in its right half.
  void click_save() { click_below_list(0.085f); }
  void click_clear() { click_below_list(0.215f); }
  TempDataFolder data;
};

TEST_F(RobotLog, OpensInTheLowerLeftCornerWithTheLogOldestFirstAndTheConsoleOff) {
  log({"first", "second", "third"});
  // Switched on beforehand, so that the zero below is the panel's doing and the toggles show the
  // console returning when the panel hides.
  proxie.console_visible = 1;
  open();
  ASSERT_NE(panel(), nullptr);
  float W = painter.gui_half_width, H = painter.gui_half_height;
  const float* r = panel()->frame_rect;
  EXPECT_NEAR(panel()->position_x() + r[0], -W, 1e-5f);
  EXPECT_NEAR(panel()->position_y() + r[1], -H, 1e-5f);
  EXPECT_NEAR(panel()->position_x() + r[2], -0.7f * W, 1e-5f);
  EXPECT_NEAR(panel()->position_y() + r[3], 0.198f * H, 1e-5f);
  EXPECT_EQ(items(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(proxie.console_visible, 0);
  gui.toggle_dialog(screen_robot_log);
  EXPECT_EQ(proxie.console_visible, 1);
  gui.toggle_dialog(screen_robot_log);
  EXPECT_EQ(proxie.console_visible, 0);
}

TEST_F(RobotLog, ALayoutPlacesItAtItsRectangleAndMaximiseWidensItInItsCorner) {
  float W = painter.gui_half_width, H = painter.gui_half_height;
  auto left_bottom_right_top = [this] {
    const Window& p = *panel();
    const float* r = p.frame_rect;
    return std::vector<float>{p.position_x() + r[0], p.position_y() + r[1], p.position_x() + r[2],
                              p.position_y() + r[3]};
  };
  auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
  };
  gui.apply_screen_layout(6);
  // Layout 6 opens the panel by itself at full height and a quarter of the screen's width: 0.5W
  // out of 2W.
  near(left_bottom_right_top(), {-W, -H, -0.5f * W, H});
  gui.apply_screen_layout(0);
  open();
  const Control* maximise = panel()->first_control(CTRL_MAXIMIZE);
  ASSERT_NE(maximise, nullptr);
  click(panel()->position_x() + 0.5f * (maximise->x1 + maximise->x2),
        panel()->position_y() + 0.5f * (maximise->y1 + maximise->y2));
  // Maximising keeps the lower left corner and the height, and widens the panel from 0.3W to 0.8W.
  near(left_bottom_right_top(), {-W, -H, -0.2f * W, 0.198f * H});
}

TEST_F(RobotLog, FollowsTheLogAtMostTwentyFiveLinesAFrame) {
  open();
  EXPECT_TRUE(items().empty());
  std::vector<std::string> hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back("line " + std::to_string(i));
  log(hundred);
  frame();
  std::vector<std::string> newest(hundred.end() - 25, hundred.end());
  EXPECT_EQ(items(), newest);
  frame();  // the 75 left out wait for the next refill
  EXPECT_EQ(items().size(), 25u);
  log({"one more"});
  frame();
  EXPECT_EQ(items().back(), "one more");
  gui.toggle_dialog(screen_robot_log);
  gui.toggle_dialog(screen_robot_log);  // shown again: filled from the whole log
  // The hundred lines and "one more": showing the panel again is not bound by the limit of 25.
  EXPECT_EQ(items().size(), 101u);
  EXPECT_EQ(items().front(), "line 0");
}

TEST_F(RobotLog, ALogClearedElsewhereKeepsTheOldLinesUntilTheNextOneArrives) {
  log({"old a", "old b"});
  open();
  proxie.clear_log();
  frame();
  EXPECT_EQ(items(), (std::vector<std::string>{"old a", "old b"}));
  log({"new"});
  frame();
  EXPECT_EQ(items(), (std::vector<std::string>{"new"}));
}

TEST_F(RobotLog, SaveLogWritesEveryLineOldestFirstWithCrLf) {
  struct Case {
    std::vector<std::string> lines;
    std::string file;
  };
  const Case cases[] = {
      {{}, ""},
      {{"a", "b"}, "a\r\nb\r\n"},
      {{"\x14red\x1f", "plain"}, "\x14red\x1f\r\nplain\r\n"},  // colour bytes as they are
  };
  open();
  for (const Case& c : cases) {
    // Emptied for each case, so the file holds this case's lines alone and shows that a save
    // replaces the earlier file.
    proxie.clear_log();
    log(c.lines);
    // Counted before the click, because the panel stays open over the cases and the total keeps
    // growing; each save adds exactly one.
    int sounds = services.sounds;
    click_save();
    EXPECT_EQ(data.read("Output.txt"), c.file);
    EXPECT_EQ(services.sounds, sounds + 1);
  }
}

TEST_F(RobotLog, SaveLogKeepsEveryLineTheLogHolds) {
  std::string expected;
  for (int i = 0; i < kLogLines + 10; ++i) {
    std::string line = "n" + std::to_string(i);
    proxie.log_message(line.c_str());
    // The log keeps the last kLogLines lines. Ten more than that are written, so n0 to n9 drop out
    // and the file must begin with n10.
    if (i >= 10) expected += line + "\r\n";
  }
  EXPECT_TRUE(save_log_file(kLogFileName));
  EXPECT_EQ(data.read("Output.txt"), expected);
}

TEST_F(RobotLog, ASaveThatFailsSaysSoAndLeavesWhatWasThere) {
  std::filesystem::create_directory(data.path() / "Output.txt");  // cannot be replaced
  log({"x"});
  open();
  click_save();
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "Output.txt"));
  EXPECT_STREQ(proxie.status_text, "Could not write Output.txt");
}

TEST_F(RobotLog, ClearEmptiesTheListAndTheLog) {
  log({"a", "b", "c"});
  open();
  click_clear();
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(proxie.log_count, 0);
  // The text of the first line is wiped as well, not just the count.
  EXPECT_EQ(proxie.log_lines[0][0], '\0');
  log({"after"});
  frame();
  EXPECT_EQ(items(), (std::vector<std::string>{"after"}));
}

TEST_F(RobotLog, TheListNeverHoldsMoreThanTheLog) {
  open();
  for (int i = 0; i < kLogLines + 200; ++i) {
    std::string line = "n" + std::to_string(i);
    proxie.log_message(line.c_str());
    // A frame after each line makes the list grow one item at a time, so it has to drop old items
    // itself to stay within kLogLines.
    frame();
  }
  EXPECT_EQ(items().size(), static_cast<size_t>(kLogLines));
  EXPECT_EQ(items().back(), "n" + std::to_string(kLogLines + 199));
}

}  // namespace
