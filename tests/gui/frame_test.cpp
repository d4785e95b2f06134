// The standard frames of dialogs, menus and panels: which controls build_frame creates, in which
// order and where (screens find them by index), and what it leaves behind of the old contents.

#include "support/gui_driver.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// One control of a frame: its kind, rectangle and the flags the frame sets beyond the kind's.
struct FrameControl {
  int type;
  float x1, y1, x2, y2;
  // Rows fill these by position and may stop early: the resize handles give only a rectangle and
  // so expect a visible, hit-testable control with no fill, outline or bevel.
  bool visible = true, filled = false, outlined = false, bevelled = false, hit_testable = true;
  // Differs from 0 only for the maximise button of a maximised window.
  int state = 0;
};

struct FrameCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  std::string name;
  int frame;
  // Inputs: copied to the window before the frame is built.
  bool has_maximise, maximised;
  // Expected result, like the controls below, whose order is the order of their indices.
  bool transparency_capped;
  std::vector<FrameControl> controls;
};

// CTest puts the printed case beside its name; the raw bytes would hold the vector's pointers.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Every case builds on (-0.5, -0.3)-(0.5, 0.3).
constexpr float X1 = -0.5f, Y1 = -0.3f, X2 = 0.5f, Y2 = 0.3f;

// The title bar takes the top 0.08 of the frame, so the body ends at 0.3 - 0.08 = 0.22.
const FrameControl kBody{CTRL_BODY, X1, Y1, X2, 0.22f, true, true, true, true, true};
const FrameControl kTitle{CTRL_TITLE, X1, 0.22f, X2, Y2, true, true, true, true, true};
const FrameControl kClose{CTRL_CLOSE, 0.446f, 0.228f, 0.494f, 0.292f, true, true, false, true};
// The same size as the close button and 0.06 further left: 0.446 - 0.06 = 0.386.
FrameControl maximise(int state) {
  return {CTRL_MAXIMIZE, 0.386f, 0.228f, 0.434f, 0.292f, true, true, false, true, true, state};
}

// This frame has its maximise button even though its rows leave has_maximise off; the plain dialog
// gets one only when that is on.
std::vector<FrameControl> resizable_dialog(int state) {
  std::vector<FrameControl> c = {kBody, kTitle, kClose, maximise(state)};
  // Half the thickness of a handle: the left one spans -0.52 to -0.48, straddling the edge. The
  // side handles stop below the title bar, and the top and bottom ones run on to X2, overlapping
  // the right-hand corners by 0.02.
  const float e = 0.02f;
  const FrameControl handles[] = {
      {CTRL_RESIZE_LEFT, X1 - e, Y1 + e, X1 + e, 0.22f},
      {CTRL_RESIZE_RIGHT, X2 - e, Y1 + e, X2 + e, 0.22f},
      {CTRL_RESIZE_BOTTOM, X1 + e, Y1 - e, X2, Y1 + e},
      {CTRL_RESIZE_TOP, X1 + e, Y2 - e, X2, Y2 + e},
      {CTRL_RESIZE_BOTTOM_LEFT, X1 - e, Y1 - e, X1 + e, Y1 + e},
      {CTRL_RESIZE_BOTTOM_RIGHT, X2 - e, Y1 - e, X2 + e, Y1 + e},
      {CTRL_RESIZE_TOP_LEFT, X1 - e, Y2 - e, X1 + e, Y2 + e},
      {CTRL_RESIZE_TOP_RIGHT, X2 - e, Y2 - e, X2 + e, Y2 + e},
  };
  // The handles come last, at indices 4 to 11, so body, title and close keep the indices they have
  // in a plain dialog.
  c.insert(c.end(), std::begin(handles), std::end(handles));
  return c;
}

const FrameCase kFrames[] = {
    {"ResizableDialog", FRAME_DIALOG_RESIZABLE, false, false, true, resizable_dialog(0)},
    {"ResizableDialogMaximised", FRAME_DIALOG_RESIZABLE, false, true, true, resizable_dialog(1)},
    {"Dialog", FRAME_DIALOG, false, false, true, {kBody, kTitle, kClose}},
    {"DialogWithMaximise", FRAME_DIALOG, true, true, true, {kBody, kTitle, kClose, maximise(1)}},
    {"MenuBar",
     FRAME_MENU_BAR,
     false,
     false,
     false,
     {{CTRL_MENU_STRIP, X1, Y1, X2, Y2, true, false, false, false, false},
      {CTRL_PANEL, X1, 0.22f, X2, Y2, false, true, false, false, false}}},
    {"Menu",
     FRAME_MENU,
     false,
     false,
     false,
     {{CTRL_PANEL, X1, Y1, X2, Y2, false, false, false, true, false},
      {CTRL_MENU_STRIP, X1, Y1, X2, Y2}}},
    {"Panel",
     FRAME_PANEL,
     false,
     false,
     false,
     {{CTRL_BODY, X1, Y1, X2, Y2, true, true, false, true}}},
    {"None", FRAME_NONE, false, false, false, {}},
};

class Frames : public GuiDriver, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, HoldTheirControlsInOrderAndReplaceWhatWasThere) {
  const FrameCase& f = GetParam();
  Window& w = *gui.add_child();
  // Both must be set before build_frame, which reads them to decide on the maximise button and its
  // state.
  w.has_maximise = f.has_maximise;
  w.maximised = f.maximised;
  // Old contents and indices that the frame replaces.
  w.build_frame(-0.9f, -0.9f, 0.9f, 0.9f, FRAME_DIALOG_RESIZABLE);
  // The resizable frame just built has turned this on; cleared, it can only be on again if the
  // second build sets it.
  w.transparency_capped = 0;
  w.add_child();
  w.pressed_control = 3;
  w.selected_control = w.hovered_control = w.hit_child = w.hovered_child = 1;

  w.build_frame(X1, Y1, X2, Y2, f.frame);
  EXPECT_EQ(w.frame_type, f.frame);
  EXPECT_FLOAT_EQ(w.frame_rect[0], X1);
  EXPECT_FLOAT_EQ(w.frame_rect[3], Y2);
  EXPECT_FLOAT_EQ(w.frame_width, 1.0f);
  EXPECT_FLOAT_EQ(w.frame_height, 0.6f);
  EXPECT_EQ(w.child_count, 0);
  // Zero means no control or child, so one sum covers all five indices set above.
  EXPECT_EQ(
      w.pressed_control + w.selected_control + w.hovered_control + w.hit_child + w.hovered_child,
      0);
  EXPECT_EQ(w.transparency_capped, f.transparency_capped);
  // Stops the test on a wrong count, as the loop would otherwise read past the end of the expected
  // list.
  ASSERT_EQ(w.control_count, static_cast<int>(f.controls.size()));
  for (int i = 0; i < w.control_count; ++i) {
    // Numbered from 1, the way pressed_control counts, although the array starts at 0.
    SCOPED_TRACE("control " + std::to_string(i + 1));
    const Control& c = *w.controls[i];
    const FrameControl& e = f.controls[static_cast<size_t>(i)];
    EXPECT_EQ(c.type, e.type);
    EXPECT_NEAR(c.x1, e.x1, 1e-5f);
    EXPECT_NEAR(c.y1, e.y1, 1e-5f);
    EXPECT_NEAR(c.x2, e.x2, 1e-5f);
    EXPECT_NEAR(c.y2, e.y2, 1e-5f);
    EXPECT_EQ(c.visible, e.visible);
    EXPECT_EQ(c.filled, e.filled);
    EXPECT_EQ(c.outlined, e.outlined);
    EXPECT_EQ(c.bevelled, e.bevelled);
    EXPECT_EQ(c.hit_testable, e.hit_testable);
    EXPECT_EQ(c.state, e.state);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Frames, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           return info.param.name;
                         });

TEST_F(GuiDriver, TheTitleGoesToTheTitleBarElseToTheCaptionCutTo127Characters) {
  Window& dialog = *gui.add_child();
  dialog.build_frame(X1, Y1, X2, Y2, FRAME_DIALOG);
  // Comes after body, title and close, so the dialog has both places a title could go.
  Control& caption = *dialog.add_control();
  caption.set(X1, 0.0f, X2, 0.08f, CTRL_CAPTION);
  std::string long_title(200, 'q');
  dialog.set_title(long_title.c_str());
  // Index 1 is the title bar; its 128-byte buffer keeps 127 of the 200 characters.
  EXPECT_EQ(std::string(dialog.controls[1]->text), std::string(127, 'q'));
  // With a title bar present the caption stays empty.
  EXPECT_STREQ(caption.text, "");

  Window& list_view = *gui.add_child();
  list_view.build_frame(X1, Y1, X2, Y2, FRAME_NONE);
  Control& only_caption = *list_view.add_control();
  only_caption.set(X1, 0.0f, X2, 0.08f, CTRL_CAPTION);
  list_view.set_title("Robots");
  EXPECT_STREQ(only_caption.text, "Robots");

  Window& bare = *gui.add_child();
  bare.build_frame(X1, Y1, X2, Y2, FRAME_PANEL);
  bare.set_title("nowhere");  // neither a title bar nor a caption: nothing to keep it
  // The panel's one control is a CTRL_BODY, a kind without a text buffer, and setting a title must
  // not give it one.
  EXPECT_EQ(bare.controls[0]->text, nullptr);
}

}  // namespace
