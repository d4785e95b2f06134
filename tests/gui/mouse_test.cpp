// The mouse through the tree: presses, drags of titles and handles, releases, hover, the
// maximise button, menus and the cursors.

#include "support/case_names.h"
#include "support/gui_driver.h"

#include <cmath>
#include <ostream>

namespace {

constexpr float kTitleY = 0.26f;  // inside the title bar of the test dialogs

struct TitleDragCase {
  int width, height;
  float dx, dy;  // GUI units
};

void PrintTo(const TitleDragCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " by " << c.dx << " " << c.dy;
}

class TitleDrag : public GuiDriver, public ::testing::WithParamInterface<TitleDragCase> {};

TEST_P(TitleDrag, MovesTheWindowByTheDrag) {
  set_view(GetParam().width, GetParam().height);
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  frame();
  drag(0.0f, kTitleY, GetParam().dx, kTitleY + GetParam().dy, 4);
  EXPECT_NEAR(dialog.position_x(), GetParam().dx, 0.004f);
  EXPECT_NEAR(dialog.position_y(), GetParam().dy, 0.005f);
  EXPECT_EQ(dialog.scale_x(), 1.0f);
  // The dialog is found where it went.
  EXPECT_TRUE(press(0.0f + GetParam().dx, -0.2f + GetParam().dy));
  EXPECT_EQ(dialog.pressed_control, 4);  // the OK button
}

INSTANTIATE_TEST_SUITE_P(Views, TitleDrag,
                         ::testing::Values(TitleDragCase{640, 480, 0.3f, -0.2f},
                                           TitleDragCase{1280, 960, -0.5f, 0.4f},
                                           TitleDragCase{800, 600, 0.1f, 0.1f}),
                         NamedByCase());

TEST_F(GuiDriver, AReleaseFarAwayStillClicksThePressedButton) {
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  frame();
  EXPECT_TRUE(press(0.0f, -0.2f));
  move(0.9f, 0.9f, true);
  g_received.clear();
  release(0.9f, 0.9f);
  ASSERT_EQ(messages_of(&dialog), std::vector<int>{GM_CLICK});
  EXPECT_EQ(g_received[0].pressed_control, 4);
  EXPECT_EQ(dialog.pressed_control, 0);  // the release forgets the press
}

TEST_F(GuiDriver, APressOnALabelReachesTheControlBeneath) {
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  Control& label = *dialog.add_control();
  label.set(-0.3f, -0.28f, 0.3f, -0.12f, CTRL_LABEL);
  frame();
  press(0.0f, -0.2f);
  EXPECT_EQ(dialog.pressed_control, 4);
}

TEST_F(GuiDriver, APressAnywhereEndsEditing) {
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  Control& edit = *dialog.add_control();
  edit.set(-0.4f, 0.0f, 0.4f, 0.1f, CTRL_EDIT);
  edit.set_text("abc");
  frame();
  press(0.0f, 0.05f);
  release(0.0f, 0.05f);
  EXPECT_EQ(proxie.gui_edit_focus, 1);
  EXPECT_EQ(proxie.gui_edit_window, &dialog);
  EXPECT_STREQ(proxie.edit_buffer, "abc");
  EXPECT_EQ(proxie.gui_caret, 3);
  EXPECT_EQ(dialog.selected_control, 5);
  press(0.9f, -0.9f);  // the empty start screen
  EXPECT_EQ(proxie.gui_edit_focus, 0);
  EXPECT_EQ(dialog.selected_control, 0);
}

TEST_F(GuiDriver, TheCloseButtonHidesTheDialogAndTellsIt) {
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  frame();
  click(0.47f, kTitleY);
  EXPECT_EQ(dialog.visible, 0);
  EXPECT_EQ(count(&dialog, GM_CLOSE), 1);
  EXPECT_EQ(count(&dialog, GM_CLICK), 0);  // a hidden window gets no click
}

TEST_F(GuiDriver, APressBringsTheDialogToTheTop) {
  gui.open_screen(ScreenId::about);  // the start screen opens one screen at a time
  enter_simulation();
  gui.open_screen(ScreenId::about);
  gui.open_screen(ScreenId::keys);
  Window* about = gui.find_dialog(test_dialog);
  Window* keys = gui.find_dialog(test_other);
  ASSERT_TRUE(about && keys);
  EXPECT_EQ(child(gui.child_count - 1), keys);
  frame();
  press(-0.45f, -0.25f);  // on the about dialog, outside the keys dialog
  EXPECT_EQ(child(gui.child_count - 1), about);
}

struct HandleCase {
  float grab_x, grab_y;  // where the handle is grabbed
  float drag_x, drag_y;  // how far it is dragged
  float scale_x, scale_y, x, y;
};

void PrintTo(const HandleCase& c, std::ostream* os) {
  *os << "at " << c.grab_x << " " << c.grab_y << " by " << c.drag_x << " " << c.drag_y;
}

class ResizeHandles : public GuiDriver, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(ResizeHandles, ScaleTheWindowAndKeepTheOppositeEdge) {
  const HandleCase& c = GetParam();
  set_screen_procedure(ScreenId::about, test_resizable);
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  frame();
  drag(c.grab_x, c.grab_y, c.grab_x + c.drag_x, c.grab_y + c.drag_y, 1);
  EXPECT_NEAR(dialog.scale_x(), c.scale_x, 0.01f);
  EXPECT_NEAR(dialog.scale_y(), c.scale_y, 0.01f);
  EXPECT_NEAR(dialog.position_x(), c.x, 0.006f);
  EXPECT_NEAR(dialog.position_y(), c.y, 0.006f);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ResizeHandles,
    ::testing::Values(
        // The right edge 0.2 out: 20% wider, moved by half of it.
        HandleCase{0.5f, 0.0f, 0.2f, 0.0f, 1.2f, 1.0f, 0.1f, 0.0f},
        // The top edge 0.12 up on a frame 0.6 high.
        HandleCase{0.0f, 0.3f, 0.0f, 0.12f, 1.0f, 1.2f, 0.0f, 0.06f},
        // The bottom left corner out and down.
        HandleCase{-0.5f, -0.3f, -0.1f, -0.06f, 1.1f, 1.1f, -0.05f, -0.03f},
        // Past half the size: the scale stops at 0.5 and the left edge stays where it was.
        HandleCase{0.5f, 0.0f, -0.8f, 0.0f, 0.5f, 1.0f, -0.25f, 0.0f},
        HandleCase{0.0f, -0.3f, 0.0f, 0.55f, 1.0f, 0.5f, 0.0f, 0.15f}),
    NamedByCase());

TEST_F(GuiDriver, AResizableWindowWithMaximiseRebuildsAtTheScaledRectangle) {
  set_screen_procedure(ScreenId::about, test_resizable);
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  dialog.has_maximise = 1;
  frame();
  drag(0.5f, 0.0f, 0.7f, 0.0f, 1);
  EXPECT_EQ(dialog.scale_x(), 1.0f);
  EXPECT_NEAR(dialog.frame_rect[0], -0.6f, 0.01f);
  EXPECT_NEAR(dialog.frame_rect[2], 0.6f, 0.01f);
  EXPECT_NEAR(dialog.frame_width, 1.2f, 0.01f);
  EXPECT_EQ(dialog.use_stored_rect, 0);
  EXPECT_EQ(count(&dialog, GM_CREATE), 2);
}

TEST_F(GuiDriver, MaximisingTwiceGivesTheFirstSize) {
  set_screen_procedure(ScreenId::about, test_resizable);
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  dialog.set_position(0.4f, 0.5f);
  frame();
  const float max_x = 0.4f + 0.5f - 0.114f + 0.024f, max_y = 0.5f + 0.3f - 0.04f;
  click(max_x, max_y);
  EXPECT_EQ(dialog.maximised, 1);
  EXPECT_NEAR(dialog.scale_x(), 1.5f, 1e-5f);  // 1.5 x the half width over a frame 1.0 wide
  EXPECT_NEAR(dialog.scale_y(), 2.5f, 1e-4f);
  // Pulled in so that the whole frame, title bar included, stays on screen.
  EXPECT_NEAR(dialog.position_x(), 1.0f - 0.5f * 1.5f, 1e-5f);
  EXPECT_NEAR(dialog.position_y(), 1.0f - 0.3f * 2.5f, 1e-4f);
  Control& button = *dialog.controls[3];
  EXPECT_EQ(button.type, CTRL_MAXIMIZE);
  EXPECT_EQ(button.state, 1);
  float x = dialog.position_x() + (0.5f - 0.09f) * dialog.scale_x();
  float y = dialog.position_y() + (0.3f - 0.04f) * dialog.scale_y();
  ASSERT_LT(y, 1.0f);  // the button to restore it is on screen
  click(x, y);
  EXPECT_EQ(dialog.maximised, 0);
  EXPECT_EQ(button.state, 0);
  EXPECT_EQ(dialog.scale_x(), 1.0f);
  EXPECT_EQ(dialog.scale_y(), 1.0f);
}

TEST_F(GuiDriver, HoverLightsTheControlAndShowsTheSizingCursors) {
  set_screen_procedure(ScreenId::about, test_resizable);
  gui.open_screen(ScreenId::about);
  Window& dialog = *child(0);
  frame();
  struct Case {
    float x, y;
    int type;
    CursorKind cursor;
  } cases[] = {
      {0.5f, 0.0f, CTRL_RESIZE_RIGHT, CursorKind::left_right},
      {0.0f, 0.3f, CTRL_RESIZE_TOP, CursorKind::up_down},
      {-0.5f, -0.3f, CTRL_RESIZE_BOTTOM_LEFT, CursorKind::four_way},
  };
  for (const Case& c : cases) {
    move(c.x, c.y, false);
    ASSERT_GT(dialog.hovered_control, 0);
    EXPECT_EQ(dialog.controls[dialog.hovered_control - 1]->type, c.type);
    EXPECT_EQ(platform.cursor, c.cursor);
    EXPECT_EQ(gui.hovered_child, 1);
  }
  move(0.9f, -0.9f, false);  // over nothing: the arrow comes back
  EXPECT_EQ(platform.cursor, CursorKind::arrow);
  EXPECT_EQ(painter.gui_cursor_changed, 0);
  EXPECT_EQ(dialog.hovered_control, 0);
}

// A menu bar with one menu and its entries, as the menu bar screen builds it.
int test_menu_root(Window* w, int message) {
  test_menu_bar(w, message);
  if (message != GM_CREATE) return 0;
  float hh = g_painter->gui_half_height, x = -g_painter->gui_half_width;
  Control& title = *w->add_control();
  title.set(x, hh - 0.08f, x + 0.3f, hh, CTRL_MENU_ITEM);
  title.visible = 0;
  Window& menu = *w->add_child();
  menu.build_frame(x, hh - 0.08f, x + 0.3f, hh, FRAME_MENU);
  Control& entry = *menu.add_control();
  entry.set(x, hh - 0.16f, x + 0.3f, hh - 0.08f, CTRL_MENU_ITEM);
  entry.visible = 0;
  return 0;
}

TEST_F(GuiDriver, MenuTitlesShowOverTheBarAndKeepTheirStateOverADialog) {
  set_screen_procedure(ScreenId::main_menu, test_menu_root);
  enter_simulation();
  Window& menu = *child(0);
  ASSERT_EQ(menu.frame_type, FRAME_MENU);
  gui.open_screen(ScreenId::about);
  frame();
  Control& title = *gui.controls[2];
  // From the menu bar onto the dialog: the titles stay shown.
  move(0.5f, 0.96f, false);
  EXPECT_TRUE(title.visible);
  EXPECT_FALSE(menu.controls[2]->visible);  // its entry shows only over the menu itself
  move(0.0f, -0.2f, false);                 // on the dialog's button
  EXPECT_TRUE(title.visible);
  // Over the menu's strip its entries open.
  move(-0.9f, 0.96f, false);
  EXPECT_TRUE(menu.controls[2]->visible);
  // From the 3-D view onto the dialog: they stay hidden.
  move(0.9f, -0.9f, false);
  EXPECT_FALSE(title.visible);
  move(0.0f, -0.2f, false);
  EXPECT_FALSE(title.visible);
}

}  // namespace
