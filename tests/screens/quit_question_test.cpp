// The quit question: Esc opens it, its answers pause, resume, leave the simulation or end the
// program.

#include "support/gui_driver.h"

#include "platform/virtual_keys.h"
#include "screens/screens.h"

#include <cstring>

namespace {

struct QuitQuestion : GuiDriver {
  QuitQuestion() {
    register_screens();
    std::snprintf(app.title, sizeof app.title, "%s", "Quorvane");
  }
  Window* question() const { return gui.find_dialog(screen_quit); }
  // The No and Yes buttons, as a user finds them.
  static constexpr float kNoX = 0.28f, kYesX = -0.28f, kButtonY = -0.13f;
  bool next_event_is_quit() {
    Event e;
    while (platform.poll_event(e))
      if (e.kind == EventKind::quit) return true;
    return false;
  }
};

TEST_F(QuitQuestion, EscInTheSimulationAsksAndPausesASecondEscResumes) {
  enter_simulation();
  key(VK_ESCAPE);
  Window* q = question();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(app.paused, 1);
  EXPECT_STREQ(q->controls[1]->text, "Quorvane");  // the title bar
  bool label_found = false;
  for (int i = 0; i < q->control_count; ++i)
    label_found |= q->controls[i]->type == CTRL_LABEL &&
                   std::strcmp(q->controls[i]->text, "Do you really want to quit") == 0;
  EXPECT_TRUE(label_found);
  key(VK_ESCAPE);
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(app.paused, 0);
  EXPECT_EQ(services.leaves, 0);
}

TEST_F(QuitQuestion, YesInTheSimulationLeavesItAndTheDialogWithThePauseOff) {
  enter_simulation();
  app.paused = 1;  // paused before the question too
  key(VK_ESCAPE);
  click(kYesX, kButtonY);
  EXPECT_EQ(services.leaves, 1);
  EXPECT_EQ(app.paused, 0);
  EXPECT_EQ(question()->visible, 0);
  EXPECT_FALSE(next_event_is_quit());
}

TEST_F(QuitQuestion, NoResumesAndHides) {
  enter_simulation();
  key(VK_ESCAPE);
  click(kNoX, kButtonY);
  EXPECT_EQ(app.paused, 0);
  EXPECT_EQ(question()->visible, 0);
  EXPECT_EQ(services.leaves, 0);
}

TEST_F(QuitQuestion, ItsCloseButtonResumes) {
  enter_simulation();
  key(VK_ESCAPE);
  ASSERT_EQ(app.paused, 1);
  click(0.49f, 0.27f);  // the X in the title bar
  EXPECT_EQ(question()->visible, 0);
  EXPECT_EQ(app.paused, 0);
  EXPECT_EQ(services.leaves, 0);
}

TEST_F(QuitQuestion, EnterWhileItIsTopmostAnswersYes) {
  enter_simulation();
  key(VK_ESCAPE);
  key(VK_RETURN);
  EXPECT_EQ(services.leaves, 1);
  EXPECT_EQ(question()->visible, 0);
}

TEST_F(QuitQuestion, YesOnTheStartScreenEndsTheProgram) {
  app.start_screen = 1;
  key(VK_ESCAPE);
  ASSERT_NE(question(), nullptr);
  click(kYesX, kButtonY);
  EXPECT_EQ(app.suspended, 1);
  EXPECT_TRUE(next_event_is_quit());
  EXPECT_EQ(services.leaves, 0);
  EXPECT_EQ(app.paused, 0);
}

TEST_F(QuitQuestion, OpenedAgainAfterNoItAsksAndPausesAgain) {
  enter_simulation();
  key(VK_ESCAPE);
  click(kNoX, kButtonY);
  ASSERT_EQ(question()->visible, 0);
  gui.open_screen(ScreenId::quit);  // the Game menu's Exit finds the hidden question
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(question()->visible, 1);
  EXPECT_EQ(app.paused, 1);
  click(kNoX, kButtonY);
  EXPECT_EQ(app.paused, 0);
}

TEST_F(QuitQuestion, DeletedWhileHiddenItLeavesTheUsersOwnPauseAlone) {
  set_screen_procedure(ScreenId::about, test_dialog);
  enter_simulation();
  key(VK_ESCAPE);
  click(kNoX, kButtonY);
  app.paused = 1;  // paused by the user (Alt or F10) after the question was answered
  gui.open_screen(ScreenId::about);
  key(VK_ESCAPE);  // closes the dialog and deletes the hidden question
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(gui.find_dialog(test_dialog), nullptr);
  EXPECT_EQ(app.paused, 1);
}

TEST_F(QuitQuestion, ResumedAndPausedAgainByTheUserWhileItShowsNoLeavesThePause) {
  enter_simulation();
  key(VK_ESCAPE);
  ASSERT_EQ(app.paused, 1);
  app.paused = 0;  // Alt or F10 while the question shows
  frame();
  app.paused = 1;  // and again
  frame();
  click(kNoX, kButtonY);
  EXPECT_EQ(question()->visible, 0);
  EXPECT_EQ(app.paused, 1);
}

}  // namespace
