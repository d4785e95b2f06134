// Lists, text views, sliders and combo fields, driven by the mouse and the keys as a user
// drives them, read back from the window tree.

#include "support/gui_driver.h"
#include "support/temp_data_folder.h"

#include "platform/null_render_device.h"
#include "platform/virtual_keys.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Builds lists, text views, sliders, combo fields and menus, drives them by clicks, moves and
// keys, and checks the controls, the focus fields in proxie and the messages recorded in
// g_received. The constructor enters the simulation and opens one test dialog, kept as screen, so
// a control built by child_frame reports to that dialog; the menus hang on the root instead. A
// list takes keys once it has the keyboard, so tests call focus or click before they press any.
// Tests clear g_received just before the step whose messages they count.
struct ListTest : GuiDriver {
  ListTest() {
    enter_simulation();
    gui.open_screen(ScreenId::about);
    screen = gui.find_dialog(test_dialog);
  }
  // A child of the test screen built with a frame.
  Window* child_frame(float x1, float y1, float x2, float y2, int frame) {
    Window* w = screen->add_child();
    w->build_frame(x1, y1, x2, y2, frame);
    frame_now();
    return w;
  }
  // The int parameter named frame in child_frame hides the driver's method of that name, so the
  // call there has to go through this wrapper.
  void frame_now() { frame(); }
  // The names are added after child_frame has run its frame, in the order given, so the first one
  // has index 0. An empty set of names gives a list without items.
  Window* list_of(std::initializer_list<const char*> names, float y1 = -0.2f, float y2 = 0.2f) {
    Window* list = child_frame(-0.4f, y1, 0.0f, y2, FRAME_LIST);
    for (const char* n : names) list->list_add(n);
    return list;
  }
  const char* selected(Window* list) {
    // The index counts items only, while controls also holds the list's own parts before the first
    // item, hence the added first_item_index. With nothing selected the index is -1 and the result
    // is an empty string, not null, so it can go straight into a string comparison.
    int i = list->list_selected_index();
    return i < 0 ? "" : list->controls[list->first_item_index() + i]->text;
  }
  // A press on a list's track gives it the keyboard without choosing an item.
  void focus(Window* list) {
    // The press lands 0.02 to the right of and 0.01 above the track's lower left corner. The
    // selection stays at -1, which the tests of the first key press depend on.
    Control* track = list->first_control(CTRL_TRACK);
    click(track->x1 + 0.02f, track->y1 + 0.01f);
  }
  Window* screen = nullptr;
};

TEST_F(ListTest, ArrowKeysAndTypeAheadMoveTheSelectionAndTheParentHearsOfItOnceTheyRest) {
  Window* list = list_of({"Scene", "Sky", "Sun"});
  focus(list);
  ASSERT_EQ(proxie.gui_list_focus, 1);
  EXPECT_EQ(list->list_selected_index(), -1);
  // A small s finds "Scene", so type-ahead ignores case.
  character('s');
  EXPECT_STREQ(selected(list), "Scene");
  character('s');  // the same initial again: the next item with it
  EXPECT_STREQ(selected(list), "Sky");
  // No name begins with this character, so as type-ahead it would change nothing; the step from
  // Sky to Sun shows that it is taken as the arrow.
  character('(');  // the code of the Down arrow
  EXPECT_STREQ(selected(list), "Sun");
  character('x');  // no match, no change
  EXPECT_STREQ(selected(list), "Sun");
  g_received.clear();
  // The clock is moved by hand, so nothing has to wait. The log was emptied just before, so the
  // one press and one select that follow come from the rest and not from each character typed
  // above.
  proxie.now_ms += 501;
  frame();
  EXPECT_EQ(messages_of(screen), (std::vector<int>{GM_CHILD_PRESS, GM_CHILD_SELECT}));
  // The message names the list by its place among the screen's children, which lets a screen with
  // several lists tell them apart.
  EXPECT_EQ(g_received.back().hit_child, screen->child_index(list));
  key(VK_UP);
  EXPECT_STREQ(selected(list), "Sky");
  // From index 1 a whole page up would pass the start, so the selection stops at index 0.
  key(VK_PRIOR);
  EXPECT_STREQ(selected(list), "Scene");
}

TEST_F(ListTest, DownOrUpWithNothingSelectedSelectsTheFirstItem) {
  // Each key gets a fresh list, because the first key leaves an item selected. The earlier list
  // stays at the same coordinates, so the second pass also needs the click to reach the newer one.
  for (int k : {VK_DOWN, VK_UP}) {
    Window* list = list_of({"a", "b", "c"});
    focus(list);
    key(k);
    EXPECT_EQ(list->list_selected_index(), 0) << k;
  }
}

TEST_F(ListTest, PageDownNearTheEndStopsAtTheLastItemAtTheBottomOfTheView) {
  Window* list = child_frame(-0.4f, -0.4f, 0.0f, 0.4f, FRAME_LIST);
  for (int i = 0; i < 30; ++i) list->list_add(("item " + std::to_string(i)).c_str());
  focus(list);
  // The items run from 0 to 29, so a page down from 25 must be cut to 29 when a page is longer
  // than four rows.
  list->list_select_index(25);
  key(VK_NEXT);
  EXPECT_EQ(list->list_selected_index(), 29);
  const Control& area = *list->first_control(CTRL_LIST_AREA);
  const Control& last = *list->controls[list->control_count - 1];
  EXPECT_TRUE(last.visible);
  EXPECT_EQ(list->first_control(CTRL_THUMB_V)->offset_y, 0.0f);  // the end of the list
  // An item keeps its unscrolled place in y1, and scrolling goes into offset_y; the sum is where
  // it stands on the screen.
  EXPECT_GE(last.y1 + last.offset_y, area.y1);
  EXPECT_LT(last.y1 + last.offset_y, area.y1 + 0.12f);  // near the bottom
}

TEST_F(ListTest, AnArrowOnAnEmptyListDoesNothing) {
  Window* list = list_of({});
  Control& thumb = *list->first_control(CTRL_THUMB_V);
  float before = thumb.offset_y;
  Control& arrow = *list->first_control(CTRL_ARROW_DOWN);
  click((arrow.x1 + arrow.x2) / 2, (arrow.y1 + arrow.y2) / 2);
  // A step divided by an item count of zero could leave a NaN here, and further arithmetic on the
  // offset would keep it NaN.
  EXPECT_FALSE(std::isnan(thumb.offset_y));
  EXPECT_EQ(thumb.offset_y, before);
  key(VK_DOWN);
  EXPECT_EQ(list->list_selected_index(), -1);
}

TEST_F(ListTest, AListFillsFromAFolderSortedAndSelectedTextFallsBackToTheStatusLine) {
  TempDataFolder data;
  data.write("parts/wheel.x", "x");
  data.write("parts/Box.x", "x");
  data.write("parts/ab.x", "x");
  Window* list = list_of({});
  // With false the extension is dropped, so wheel.x is listed as "wheel".
  list->list_fill_from_files("parts\\*.x", false);
  ASSERT_EQ(list->list_count(), 3);
  int first = list->first_item_index();
  // The order ignores case: by plain character codes the capital B of "Box" would come before
  // "ab".
  EXPECT_STREQ(list->controls[first]->text, "ab");
  EXPECT_STREQ(list->controls[first + 1]->text, "Box");
  EXPECT_STREQ(list->controls[first + 2]->text, "wheel");
  proxie.set_status("status");
  EXPECT_STREQ(list->selected_text(), "status");
  // The search ignores case too, but the text read back is the item's own spelling.
  list->list_select_text("BOX");
  EXPECT_STREQ(list->selected_text(), "Box");
}

TEST_F(ListTest, TextFilesShowWithTabsExpandedAndTheDescriptionAfterTheAtLine) {
  TempDataFolder data;
  data.write("texts/tabs.txt", "\tA\r\nabc\tB");
  data.write("texts/robot.cfg", "[comp] a\r\n@\r\nA fine robot");
  data.write("texts/plain.cfg", "no marker here");
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "y\t";  // 16 bytes each once expanded
  data.write("texts/many.txt", many);
  Window* view = child_frame(-0.5f, -0.5f, 0.5f, 0.5f, FRAME_TEXT_VIEW);
  const Control& area = *view->first_control(CTRL_TEXT_AREA);
  view->text_view_load_file("texts\\tabs.txt", false);
  // A TAB pads its line to the next multiple of 16 columns. After "abc" that takes 13 spaces,
  // since 3 + 13 = 16; the TAB at column 0 stands on a multiple already and adds none.
  EXPECT_EQ(std::string(area.text), "A\r\nabc" + std::string(13, ' ') + "B");
  view->text_view_load_file("texts\\robot.cfg", true);
  EXPECT_STREQ(area.text, "A fine robot");
  view->text_view_load_file("texts\\plain.cfg", true);
  // Without a marker line the view is emptied, so the description loaded just before does not stay
  // in it.
  EXPECT_STREQ(area.text, "");
  // TABs that expand past the text's room stop at its limit.
  view->text_view_load_file("texts\\many.txt", false);
  // The 2000 pairs would expand to 2000 * 16 = 32000 characters, well past the limit.
  EXPECT_EQ(std::strlen(area.text), 16381u);
}

TEST_F(ListTest, TheDescriptionAfterTheAtLineKeepsItsFirstLetterWhateverTheLineEnds) {
  TempDataFolder data;
  Window* view = child_frame(-0.5f, -0.5f, 0.5f, 0.5f, FRAME_TEXT_VIEW);
  const Control& area = *view->first_control(CTRL_TEXT_AREA);
  for (const char* line_end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(line_end)));
    // Each pass writes the same file again with another line end. Skipping a fixed two characters
    // after the "@" would fit only the first of them and would swallow the T of "The" with the
    // other two.
    data.write("texts/situation.txt",
               std::string("[camera] free") + line_end + "@" + line_end + "The course" + line_end);
    view->text_view_load_file("texts\\situation.txt", true);
    EXPECT_EQ(std::string(area.text), std::string("The course") + line_end);
  }
}

TEST_F(ListTest, PageUpInAFortyLineTextMovesFiveLinesOfItsTravel) {
  app.device = new NullRenderDevice;  // glyph metrics for measuring; the application deletes it
  painter.create_device_objects();
  Window* view = child_frame(-0.5f, -0.4f, 0.5f, 0.4f, FRAME_TEXT_VIEW);
  std::string text;
  // The last line gets no line end, so no empty line follows the fortieth.
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + (i < 40 ? "\n" : "");
  view->text_view_set_text(text.c_str());
  ASSERT_EQ(view->text_lines, 40);
  const Control& area = *view->first_control(CTRL_TEXT_AREA);
  const Control& thumb = *view->first_control(CTRL_THUMB_V);
  click((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);  // the view takes the keyboard
  ASSERT_EQ(proxie.gui_focus_window, view);
  key(VK_PRIOR);  // at the top already: nothing moves
  // The vertical thumb's offset counts up from the bottom: its full range is the top of the text
  // and 0 is the end.
  EXPECT_FLOAT_EQ(thumb.offset_y, thumb.range);
  EXPECT_FLOAT_EQ(area.offset_y, 0.0f);
  for (int i = 0; i < 8; ++i) key(VK_NEXT);
  EXPECT_NEAR(thumb.offset_y, 0.0f, 1e-5f);
  float bottom = area.offset_y;
  EXPECT_GT(bottom, 0.0f);  // the text moved up
  // Eight presses cover the 40 lines, five lines each. After three presses up the thumb stands at
  // 3/8 of its range and the text still has 5/8 of its shift left.
  for (int i = 1; i <= 8; ++i) {
    key(VK_PRIOR);
    EXPECT_NEAR(thumb.offset_y, thumb.range * i / 8.0f, 1e-5f) << i;
    EXPECT_NEAR(area.offset_y, bottom * (8 - i) / 8.0f, 1e-5f) << i;
  }
}

TEST_F(ListTest, ASliderSetTo300StandsAtItsRightEndAndReads255) {
  for (int frame_kind : {FRAME_HSLIDER, FRAME_VSLIDER_TWO_TONE}) {
    Window* slider = child_frame(-0.4f, -0.4f, 0.4f, 0.4f, frame_kind);
    // Values are held to 0 to 255: 300 becomes 255, which puts the thumb at the full range, and -5
    // becomes 0.
    slider->slider_set(300);
    Control& thumb =
        *slider->first_control(frame_kind == FRAME_HSLIDER ? CTRL_THUMB_H : CTRL_THUMB_V);
    EXPECT_FLOAT_EQ(frame_kind == FRAME_HSLIDER ? thumb.offset_x : thumb.offset_y, thumb.range);
    EXPECT_NEAR(slider->slider_get(), 255.0f, 1e-3f);
    slider->slider_set(-5);
    EXPECT_EQ(slider->slider_get(), 0.0f);
  }
}

TEST_F(ListTest, AComboChoiceFillsTheFieldClosesTheListAndNotifiesTheComboParent) {
  Window* combo = child_frame(-0.4f, 0.1f, 0.2f, 0.18f, FRAME_COMBO);
  Window* drop = combo->children[0];
  drop->list_add("Low");
  drop->list_add("High");
  Control& arrow = *combo->first_control(CTRL_ARROW_DOWN);
  click((arrow.x1 + arrow.x2) / 2, (arrow.y1 + arrow.y2) / 2);
  ASSERT_EQ(drop->visible, 1);
  EXPECT_EQ(proxie.gui_list_focus, 1);
  // The item is looked up after the list has opened, and the click adds its offset_y so that it
  // follows any scrolling.
  const Control& high = *drop->controls[drop->control_count - 1];
  g_received.clear();
  click((high.x1 + high.x2) / 2, (high.y1 + high.y2) / 2 + high.offset_y);
  EXPECT_STREQ(combo->first_control(CTRL_COMBO_FIELD)->text, "High");
  EXPECT_EQ(drop->visible, 0);
  EXPECT_EQ(count(screen, GM_CHILD_SELECT), 1);
  // The drop list is the combo's child and not the screen's, so the index the screen gets is that
  // of the combo.
  EXPECT_EQ(g_received.back().hit_child, screen->child_index(combo));
}

TEST_F(ListTest, MenuTitlesSitAlongTheBarAndEntriesDropBelowTheirMenu) {
  float w = painter.gui_half_width, h = painter.gui_half_height;
  gui.add_menu("File", test_other);
  gui.add_menu("Help", test_other);
  Window* help = gui.children[gui.child_count - 1];
  EXPECT_EQ(help->frame_type, FRAME_MENU);
  EXPECT_EQ(help->procedure, test_other);
  EXPECT_EQ(count(help, GM_CREATE), 0);  // the procedure is set, not told
  const Control& title = *gui.controls[gui.control_count - 1];
  EXPECT_STREQ(title.text, "Help");
  // Titles are 0.3 apart from the left edge at -w: the second starts at 0.3 - w, and the rest of
  // the bar starts after two of them, at 0.6 - w.
  EXPECT_NEAR(title.x1, 0.3f - w, 1e-6f);
  EXPECT_NEAR(title.y1, h - 0.08f, 1e-6f);
  EXPECT_EQ(title.visible, 0);
  EXPECT_NEAR(gui.controls[1]->x1, 0.6f - w, 1e-6f);  // the rest of the bar
  help->add_menu_item("Keys");
  help->add_menu_item("About");
  // The strip comes first, then the two entries, and the panel stays last behind the newest entry.
  ASSERT_EQ(help->control_count, 4);
  EXPECT_EQ(help->controls[0]->type, CTRL_MENU_STRIP);
  EXPECT_STREQ(help->controls[2]->text, "About");  // entry 2 at 1-based index 3
  // The bar and each entry are 0.08 high, so the second entry ends at h - 3 * 0.08 = h - 0.24. The
  // panel has the same lower edge and has to grow with every entry added.
  EXPECT_NEAR(help->controls[2]->y1, h - 0.24f, 1e-6f);
  const Control& panel = *help->controls[3];
  EXPECT_EQ(panel.type, CTRL_PANEL);
  EXPECT_NEAR(panel.y1, h - 0.24f, 1e-6f);  // frames the whole open menu
  // The mouse over the title opens the menu.
  move(title.x1 + 0.1f, title.y1 + 0.04f, false);
  EXPECT_EQ(help->controls[2]->visible, 1);
  move(0.0f, -0.9f, false);
  EXPECT_EQ(help->controls[2]->visible, 0);
}

}  // namespace
