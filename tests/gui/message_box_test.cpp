// The message box as a user meets it: asked by a screen, answered by a click or Enter, removed
// by Esc or its close button, reused by the next question; the file choosers and the preview.

#include "support/gui_driver.h"
#include "support/temp_data_folder.h"

#include "gui/message_box.h"
#include "platform/null_render_device.h"
#include "platform/resource_ids.h"
#include "platform/virtual_keys.h"

#include <cstring>
#include <string>

namespace {

// The sound files the hub was asked to play, in order.
struct PlayingServices : RecordingServices {
  // Each path is copied into a string of its own, so the log does not depend on the caller's
  // buffer. Empty paths are kept as entries too, since they are how a request to stop the sound
  // shows up.
  std::vector<std::string> played;
  void play_sound_file(const char* path) override { played.emplace_back(path); }
};

// A test asks through a dialog that owns the question, answers as a user would, then reads the
// GM_ANSWER messages the owner got and the msgbox fields of painter. The box is looked up by its
// procedure on each use, because Esc deletes it while an answer only hides it. Pointers to its
// controls last only until the next request, which rebuilds them. The folder and the recording
// services are members, so they exist before the constructor's body writes files and connects
// them.
struct MessageBoxTest : GuiDriver {
  MessageBoxTest() {
    proxie.services = &playing;
    app.device = new NullRenderDevice;  // pictures hold their texels; the application deletes it
    // This title becomes the front part of every box title, before the dash.
    std::snprintf(app.title, sizeof app.title, "%s", "Quorvane");
    enter_simulation();
    gui.open_screen(ScreenId::about);
    owner = gui.find_dialog(test_dialog);
    data.write("parts/wheel.x", "x");
    data.write("parts/Box.x", "x");
    data.write("parts/arm.x", "x");
    data.write("sounds/click.wav", "RIFF");
  }
  void ask(int kind, const char* message = "Sure?", const char* input = "", int tag = 7,
           Window* who = nullptr) {
    // A null who stands for the usual owner, so a question without any owner cannot be asked
    // through this helper. The input is the starting text of a prompt and the file pattern of a
    // chooser.
    gui.message_box(who ? who : owner, "Question", message, kind, tag, input);
    frame();
  }
  Window* box() const { return gui.find_dialog(screen_message_box); }
  // The first control of the box with this text, or null.
  Control* control_with(const char* text) const {
    Window* b = box();
    // Without a box the loop does not run and the result is null, the same as for a text that is
    // not found. Controls without text are passed over before the comparison, which cannot take
    // null.
    for (int i = 0; b && i < b->control_count; ++i)
      if (b->controls[i]->text && std::strcmp(b->controls[i]->text, text) == 0)
        return b->controls[i];
    return nullptr;
  }
  // The middle of the control, moved by its vertical scroll offset; without that a click on an
  // item in a scrolled list would hit another row.
  void click_on(const Control& c) { click((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2 + c.offset_y); }
  void click_button(const char* text) {
    Control* c = control_with(text);
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_NE(c, nullptr) << text;
    click_on(*c);
  }
  // A box must exist here; null means only that it has no child window, as with a plain question.
  Window* list() const { return box()->child_count ? box()->children[0] : nullptr; }
  void choose(const char* name) {
    Window* l = list();
    ASSERT_NE(l, nullptr);
    // The list's own parts come before the items, so the search starts after them. The name must
    // match exactly, with its case and, where the list shows one, its extension.
    for (int i = l->first_item_index(); i < l->control_count; ++i)
      if (std::strcmp(l->controls[i]->text, name) == 0) return click_on(*l->controls[i]);
    FAIL() << "no item " << name;
  }
  int buttons() const {
    int n = 0;
    for (int i = 0; i < box()->control_count; ++i) n += box()->controls[i]->type == CTRL_BUTTON;
    return n;
  }

  PlayingServices playing;
  TempDataFolder data;
  Window* owner = nullptr;
};

// What the owner reads after one answer.
struct AnswerCase {
  const char* name;
  int kind;
  // Passed on with the request; its use depends on the kind.
  const char* input;
  // Written to painter before the request.
  uint8_t check_before;
  const char* choose;  // an item picked in the list first, or null
  const char* type;    // characters typed into the edit box first, or null
  bool tick;           // the check box clicked first
  const char* button;  // null: Enter
  int answer;
  // Refusing leaves the text as it was when the box opened, whatever was typed or chosen
  // meanwhile.
  const char* input_after;
  uint8_t check_after;
};

// Answer 1 means accepted and 0 refused, and a chooser accepted without a choice counts as
// refused. The plain chooser returns the name with its extension and the wide one without. The
// preview kind cuts its pattern to the folder as it opens, so "parts\\" and not the whole pattern
// is left when nothing was chosen. Kind 9 has no button of its own but still takes Enter.
const AnswerCase kAnswers[] = {
    {"yes", MSGBOX_QUESTION, "", 0, nullptr, nullptr, false, "Yes", 1, "", 0},
    {"no", MSGBOX_QUESTION, "", 0, nullptr, nullptr, false, "No", 0, "", 0},
    {"enter on a question", MSGBOX_QUESTION, "", 0, nullptr, nullptr, false, nullptr, 1, "", 0},
    {"ok", MSGBOX_INFO, "", 0, nullptr, nullptr, false, "OK", 1, "", 0},
    {"prompt accepted", MSGBOX_PROMPT, "name", 0, nullptr, "X2", false, "Accept", 1, "nameX2", 0},
    {"prompt cancelled", MSGBOX_PROMPT, "name", 0, nullptr, "X", false, "Cancel", 0, "name", 0},
    {"enter on a prompt", MSGBOX_PROMPT, "name", 0, nullptr, nullptr, false, nullptr, 1, "name", 0},
    {"file chosen", MSGBOX_FILE, "parts\\*.x", 0, "Box.x", nullptr, false, "Accept", 1, "Box.x", 0},
    {"no file chosen", MSGBOX_FILE, "parts\\*.x", 0, nullptr, nullptr, false, "Accept", 0,
     "parts\\*.x", 0},
    {"file chooser cancelled", MSGBOX_FILE, "parts\\*.x", 0, "arm.x", nullptr, false, "Cancel", 0,
     "parts\\*.x", 0},
    {"enter in a chooser", MSGBOX_FILE, "parts\\*.x", 0, "wheel.x", nullptr, false, nullptr, 1,
     "wheel.x", 0},
    {"wide chooser", MSGBOX_FILE_WIDE, "parts\\*.x", 0, "wheel", nullptr, false, "Accept", 1,
     "wheel", 0},
    {"wide chooser without a choice", MSGBOX_FILE_WIDE, "parts\\*.x", 0, nullptr, nullptr, false,
     "Accept", 0, "parts\\*.x", 0},
    {"preview without a choice", MSGBOX_FILE_PREVIEW, "parts\\*.x", 0, nullptr, nullptr, false,
     "Accept", 0, "parts\\", 0},
    {"check ticked, yes", MSGBOX_QUESTION_CHECK, "Again", 0, nullptr, nullptr, true, "Yes", 1,
     "Again", 1},
    {"check cleared, enter", MSGBOX_QUESTION_CHECK, "Again", 1, nullptr, nullptr, true, nullptr, 1,
     "Again", 0},
    {"check ticked, no keeps the old state", MSGBOX_QUESTION_CHECK, "Again", 0, nullptr, nullptr,
     true, "No", 0, "Again", 0},
    {"enter on a notice", 9, "", 0, nullptr, nullptr, false, nullptr, 1, "", 0},
};

TEST_F(MessageBoxTest, EachKindAnswersItsOwnerOnceWithTheTagAndWhatItsKindReturns) {
  // The cases share one owner and one box: each answer hides the box and the next request fills it
  // again, so a state left over from one kind would show in the case after it.
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    painter.msgbox_check = c.check_before;
    ask(c.kind, "Sure?", c.input, 42);
    ASSERT_NE(box(), nullptr);
    ASSERT_EQ(box()->visible, 1);
    if (c.choose) choose(c.choose);
    if (c.type) {
      // The click gives the edit box the keyboard with the caret at the end of the text, so "name"
      // and the typed "X2" make "nameX2".
      click_on(*box()->first_control(CTRL_EDIT));
      for (const char* ch = c.type; *ch; ++ch) character(*ch);
    }
    // A click turns the mark over: a box that opens ticked, with 1 before, is cleared to 0.
    if (c.tick) click_on(*box()->first_control(CTRL_CHECK_BOX));
    // Emptied only after the choosing, typing and ticking, so that the count below covers the
    // answer alone.
    g_received.clear();
    if (!c.button && c.choose) {
      key(VK_RETURN);  // the list had the keyboard: the first Enter only takes it back
      EXPECT_EQ(count(owner, GM_ANSWER), 0);
    }
    if (c.button) click_button(c.button);
    else key(VK_RETURN);
    EXPECT_EQ(count(owner, GM_ANSWER), 1);
    EXPECT_EQ(box()->visible, 0);
    EXPECT_EQ(painter.msgbox_answer, c.answer);
    EXPECT_EQ(painter.msgbox_tag, 42);
    EXPECT_STREQ(painter.msgbox_input, c.input_after);
    // The tick reaches painter only with an accepting answer; No leaves the value from before the
    // request, although the box on the screen was ticked.
    EXPECT_EQ(painter.msgbox_check, c.check_after);
  }
}

TEST_F(MessageBoxTest, TheRequestCarriesTheTitleAndTextAndTheBoxIsOpaque) {
  // Entering the simulation and opening the owner may have made sounds already, so the count is
  // compared with its value just before the request.
  int sounds = playing.sounds;
  ask(MSGBOX_QUESTION, "Delete it?\nIt is gone then.");
  EXPECT_EQ(playing.sounds, sounds + 1);  // a click as it opens
  EXPECT_STREQ(painter.msgbox_title, "Quorvane - Question");
  EXPECT_STREQ(box()->first_control(CTRL_TITLE)->text, "Quorvane - Question");
  // The last of the four colour values is the opacity, and 255 is fully opaque.
  EXPECT_EQ(box()->first_control(CTRL_BODY)->fill_colour[3], 255);
  const Control* label = box()->first_control(CTRL_LABEL);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->text, "Delete it?\nIt is gone then.");
  EXPECT_EQ(label->multi_line, 1);
}

// Two textures hold the same texels.
bool same_picture(DeviceTexture* a, DeviceTexture* b) {
  // The sizes are compared before any bytes, since the comparison below takes its length from the
  // first texture and reads that much from both.
  if (!a || !b || a->width() != b->width() || a->height() != b->height()) return false;
  LockedRect la, lb;
  if (!a->lock(0, la) || !b->lock(0, lb)) return false;
  // Whole rows are compared, padding included, so the pitches have to agree first.
  bool same = la.pitch == lb.pitch &&
              std::memcmp(la.bits, lb.bits, static_cast<size_t>(la.pitch) * a->height()) == 0;
  a->unlock(0);
  b->unlock(0);
  return same;
}

TEST_F(MessageBoxTest, QuestionsShowTheQuestionPictureNoticesTheInformationPicture) {
  DeviceTexture *question = nullptr, *information = nullptr;
  ASSERT_TRUE(painter.load_texture_resource(kBitmapQuestion, &question, true));
  ASSERT_TRUE(painter.load_texture_resource(kBitmapInformation, &information, true));
  // If the two pictures were alike, every comparison below would hold for either of them and prove
  // nothing.
  ASSERT_FALSE(same_picture(question, information));
  struct {
    int kind;
    DeviceTexture* picture;
  } cases[] = {{MSGBOX_QUESTION, question},
               {MSGBOX_INFO, information},
               {MSGBOX_QUESTION_CHECK, question},
               {12, information},
               {-1, information}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The box is rebuilt for each kind, so the picture has to be fetched again after every
    // request.
    ask(c.kind);
    const Control* picture = box()->first_control(CTRL_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->outlined, 0);
    EXPECT_TRUE(same_picture(picture->image, c.picture));
  }
  // The two reference pictures were loaded by the test itself and do not belong to a box, so they
  // are released here.
  app.release_texture(question);
  app.release_texture(information);
}

TEST_F(MessageBoxTest, AKindOutsideTheSevenShowsTheTextWithoutButtonsAndClicksDoNothing) {
  ask(12, "Please wait");
  EXPECT_EQ(buttons(), 0);
  const Control& label = *box()->first_control(CTRL_LABEL);
  EXPECT_FLOAT_EQ(label.x1, -0.59f);
  EXPECT_FLOAT_EQ(label.y2, 0.1f);
  // Only the mouse has no effect: Enter does answer a notice like this one, as the table of
  // answers shows.
  click_on(label);
  EXPECT_EQ(box()->visible, 1);
  EXPECT_EQ(count(owner, GM_ANSWER), 0);
}

// Frame and button edges of a growing box by its message.
struct WidthCase {
  int kind;
  const char* message;
  // A 0 in yes_x1 means that the kind has no buttons to measure, and a 0 in picture_x1 that there
  // must be no picture.
  float frame_x1, frame_x2, yes_x1, no_x2, picture_x1;
};

// The half width of the growing kinds fits 0.17 + 0.01 for each character of the longest line: 35
// give 0.52, 45 give 0.62 and 60 give 0.77. The line "short" adds nothing to the 60 after it. The
// notice is 0.1 wider on each side, and the prompt stays at 0.52 even with 60 characters. Buttons
// end 0.03 inside the frame.
const WidthCase kWidths[] = {
    {MSGBOX_QUESTION, "12345678901234567890123456789012345", -0.52f, 0.52f, -0.49f, 0.49f, 0.3f},
    {MSGBOX_QUESTION, "short\n123456789012345678901234567890123456789012345678901234567890", -0.77f,
     0.77f, -0.74f, 0.74f, 0.55f},
    {MSGBOX_QUESTION_CHECK, "123456789012345678901234567890123456789012345", -0.62f, 0.62f, -0.59f,
     0.59f, 0.4f},
    {MSGBOX_INFO, "123456789012345678901234567890123456789012345678901234567890", -0.77f, 0.77f, 0,
     0, 0.55f},
    {9, "123456789012345678901234567890123456789012345678901234567890", -0.87f, 0.87f, 0, 0, 0.55f},
    {MSGBOX_PROMPT, "123456789012345678901234567890123456789012345678901234567890", -0.52f, 0.52f,
     -0.49f, 0.49f, 0},
};

TEST_F(MessageBoxTest, ALongLineWidensTheQuestionAndNoticeBoxesButNotAPrompt) {
  for (const WidthCase& c : kWidths) {
    SCOPED_TRACE(c.message);
    ask(c.kind, c.message);
    Window& b = *box();
    EXPECT_NEAR(b.frame_rect[0], c.frame_x1, 1e-5f);
    EXPECT_NEAR(b.frame_rect[2], c.frame_x2, 1e-5f);
    const char* yes = c.kind == MSGBOX_PROMPT ? "Accept" : "Yes";
    const char* no = c.kind == MSGBOX_PROMPT ? "Cancel" : "No";
    if (c.yes_x1 != 0) {
      ASSERT_NE(control_with(yes), nullptr);
      // Only the outer edges are compared, the left one of the accepting button and the right one
      // of the refusing button, because these follow the frame as it widens.
      EXPECT_NEAR(control_with(yes)->x1, c.yes_x1, 1e-5f);
      EXPECT_NEAR(control_with(no)->x2, c.no_x2, 1e-5f);
    }
    const Control* picture = b.first_control(CTRL_PICTURE);
    if (c.picture_x1 != 0) {
      ASSERT_NE(picture, nullptr);
      EXPECT_NEAR(picture->x1, c.picture_x1, 1e-5f);
    } else {
      EXPECT_EQ(picture, nullptr);
    }
  }
}

TEST_F(MessageBoxTest, EscOrTheCloseButtonRemoveTheBoxWithoutAnAnswer) {
  for (bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape);
    ask(MSGBOX_QUESTION);
    g_received.clear();
    if (by_escape) {
      key(VK_ESCAPE);
      EXPECT_EQ(box(), nullptr);
    } else {
      click_on(*box()->first_control(CTRL_CLOSE));
      // The close button only hides the box, so it can still be found, while Esc deletes it.
      EXPECT_EQ(box()->visible, 0);
    }
    EXPECT_EQ(count(owner, GM_ANSWER), 0);
    // Esc closes the owner along with the box, which leaves the old pointer stale. The screen is
    // opened and looked up again before the next pass asks through it.
    gui.open_screen(ScreenId::about);
    owner = gui.find_dialog(test_dialog);
  }
}

TEST_F(MessageBoxTest, ASecondRequestReusesTheBoxAndOnlyTheSecondOwnerIsAnswered) {
  gui.open_screen(ScreenId::keys);
  Window* second = gui.find_dialog(test_other);
  ask(MSGBOX_QUESTION, "First?", "", 1);
  Window* first_box = box();
  click_on(*control_with("No"));
  ASSERT_EQ(first_box->visible, 0);
  ask(MSGBOX_PROMPT, "Name?", "a", 2);
  // The prompt is still open and unanswered at this point. The new request takes its place, and
  // the first owner never gets an answer with tag 2.
  ask(MSGBOX_QUESTION, "Second?", "", 3, second);
  EXPECT_EQ(box(), first_box);
  EXPECT_EQ(box()->first_control(CTRL_EDIT), nullptr);  // rebuilt for the question
  g_received.clear();
  click_button("Yes");
  EXPECT_EQ(count(owner, GM_ANSWER), 0);
  EXPECT_EQ(count(second, GM_ANSWER), 1);
  EXPECT_EQ(painter.msgbox_tag, 3);
  EXPECT_EQ(painter.msgbox_answer, 1);
}

TEST_F(MessageBoxTest, WithoutAnOwnerTheBoxShowsButNeverAnswers) {
  // Called directly, because ask would put the usual owner in place of null.
  gui.message_box(nullptr, "Note", "Nobody asks", MSGBOX_QUESTION, 0, "");
  frame();
  ASSERT_NE(box(), nullptr);
  // Answers are 0 or 1, so a 5 that is still there afterwards shows that nothing was written.
  painter.msgbox_answer = 5;
  click_button("Yes");
  key(VK_RETURN);
  EXPECT_EQ(box()->visible, 1);
  EXPECT_EQ(painter.msgbox_answer, 5);
}

TEST_F(MessageBoxTest, AnOwnerThatClosesBeforeTheAnswerIsNotAnswered) {
  ask(MSGBOX_QUESTION);
  gui.close_screen(ScreenId::about);
  // Closing the owner clears this pointer, so no answer can go to a window that is gone. From then
  // on the box behaves like one asked without an owner.
  EXPECT_EQ(painter.msgbox_owner, nullptr);
  click_button("Yes");  // nobody left to answer: the box stays until Esc
  EXPECT_EQ(box()->visible, 1);
}

TEST_F(MessageBoxTest, APromptsAnswerIsBoundedByItsField) {
  ask(MSGBOX_PROMPT, "Name?", "");
  click_on(*box()->first_control(CTRL_EDIT));
  // The letters run through the alphabet, so position i holds letter i % 26 and position 25 is z.
  // That shows the beginning of the text was kept and the excess dropped. The 300 characters must
  // outnumber the field's room for the limit to be reached.
  for (int i = 0; i < 300; ++i) character('a' + i % 26);
  click_button("Accept");
  // One place of the array is left for the closing zero.
  EXPECT_EQ(std::strlen(painter.msgbox_input), sizeof painter.msgbox_input - 1);
  EXPECT_EQ(painter.msgbox_input[25], 'z');
}

TEST_F(MessageBoxTest, FileChoosersListTheMatchingFilesSortedWithOrWithoutExtension) {
  ask(MSGBOX_FILE, "Load", "parts\\*.x");
  Window* l = list();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->list_count(), 3);
  int first = l->first_item_index();
  EXPECT_STREQ(l->controls[first]->text, "arm.x");
  EXPECT_STREQ(l->controls[first + 1]->text, "Box.x");
  EXPECT_STREQ(l->controls[first + 2]->text, "wheel.x");
  ask(MSGBOX_FILE_WIDE, "Load", "parts\\*.x");
  // The list is fetched again, since the second request rebuilt the box and the pointer l belongs
  // to the first one.
  EXPECT_STREQ(list()->controls[list()->first_item_index()]->text, "arm");
  EXPECT_NEAR(box()->frame_rect[0], -0.62f, 1e-5f);
}

TEST_F(MessageBoxTest, ThePreviewShowsTheChosenPathAndAcceptReturnsTheName) {
  ask(MSGBOX_FILE_PREVIEW, "Parts", "parts\\*.x");
  // The pattern is cut back to its folder as soon as the box opens, and the path shown for a
  // choice is this folder followed by the name.
  EXPECT_STREQ(painter.msgbox_input, "parts\\");
  Control* caption = box()->first_control(CTRL_CAPTION);
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption->text, "Object Name");
  EXPECT_EQ(caption->fill_colour[3], 127);
  choose("Box.x");
  EXPECT_STREQ(caption->text, "parts\\Box.x");
  // The stop request goes out with every choice, but nothing is played after it because the chosen
  // file is not a sound.
  EXPECT_EQ(playing.played, (std::vector<std::string>{""}));  // any preview sound stops
  click_button("Accept");
  EXPECT_EQ(painter.msgbox_answer, 1);
  // Accept gives back the name alone: the folder seen in the caption is left out, and the
  // extension stays.
  EXPECT_STREQ(painter.msgbox_input, "Box.x");
}

TEST_F(MessageBoxTest, APreviewedSoundIsPlayedAndThePreviousOneStopped) {
  ask(MSGBOX_FILE_PREVIEW, "Sounds", "sounds\\*.wav");
  choose("click.wav");
  choose("click.wav");
  // Each choice sends an empty path first and then the file. Choosing the same file twice repeats
  // both, so it starts the sound again.
  EXPECT_EQ(playing.played,
            (std::vector<std::string>{"", "sounds\\click.wav", "", "sounds\\click.wav"}));
}

TEST_F(MessageBoxTest, OnTheStartScreenAQuestionKeepsItsOwnerOpen) {
  // The fixture has already entered the simulation, so the frame type is set back before the root
  // is rebuilt. The rebuilding closes the open screens, and the owner must be opened and looked up
  // afresh.
  gui.frame_type = FRAME_PANEL;  // back on the start screen
  gui.rebuild_root(ScreenId::start);
  gui.open_screen(ScreenId::about);
  owner = gui.find_dialog(test_dialog);
  ask(MSGBOX_QUESTION);
  // A screen opened here replaces the one before it. The message box must be the exception,
  // because a closed owner could no longer take the answer.
  EXPECT_EQ(gui.find_dialog(test_dialog), owner);
  click_button("Yes");
  EXPECT_EQ(count(owner, GM_ANSWER), 1);
}

}  // namespace
