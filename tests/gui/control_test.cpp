// Controls and the window tree: the colours of every scheme and role, the kinds' flags and
// buffers, the arrays that grow, closing children.

#include "support/gui_driver.h"

#include <cstring>

namespace {

struct ColourCase {
  int scheme;
  int type;
  int fill[4];
  int line, text;  // grey levels
  int active[3];   // fill_active
  int hover[3];    // fill_hover
  int line_hover, text_hover;
};

class ColourTable : public GuiDriver, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTable, FollowsTheSchemeAndTheRole) {
  const ColourCase& c = GetParam();
  app.color_scheme = c.scheme;
  Control control;
  control.set(0, 0, 1, 1, c.type);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(control.fill_colour[i], c.fill[i]) << i;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(control.line_colour[i], c.line);
    EXPECT_EQ(control.text_colour[i], c.text);
    EXPECT_EQ(control.fill_active[i], c.active[i]) << i;
    EXPECT_EQ(control.fill_hover[i], c.hover[i]) << i;
    EXPECT_EQ(control.line_hover[i], c.line_hover);
    EXPECT_EQ(control.text_hover[i], c.text_hover);
  }
  EXPECT_EQ(control.line_colour[3], 255);
  EXPECT_EQ(control.text_colour[3], 255);
}

INSTANTIATE_TEST_SUITE_P(
    SchemesAndRoles, ColourTable,
    ::testing::Values(
        // Scheme 0, each role: light fills get darker when hovered, dark ones lighter.
        ColourCase{
            0, CTRL_BODY, {195, 225, 255, 225}, 0, 0, {255, 255, 255}, {67, 97, 127}, 255, 255},
        ColourCase{
            0, CTRL_TITLE, {47, 75, 138, 225}, 0, 255, {111, 139, 202}, {175, 203, 255}, 255, 0},
        ColourCase{
            0, CTRL_BUTTON, {229, 226, 221, 225}, 0, 0, {255, 255, 255}, {101, 98, 93}, 255, 255},
        ColourCase{
            0, CTRL_EDIT, {255, 255, 255, 225}, 0, 0, {255, 255, 255}, {127, 127, 127}, 255, 255},
        ColourCase{
            0, CTRL_TRACK, {229, 226, 221, 225}, 0, 0, {255, 255, 255}, {101, 98, 93}, 255, 255},
        // Other schemes.
        ColourCase{
            1, CTRL_LABEL, {20, 91, 155, 205}, 255, 255, {84, 155, 219}, {148, 219, 255}, 0, 0},
        ColourCase{2,
                   CTRL_ARROW_UP,
                   {121, 125, 100, 205},
                   255,
                   255,
                   {185, 189, 164},
                   {249, 253, 228},
                   0,
                   0},
        ColourCase{
            3, CTRL_PANEL, {105, 86, 55, 205}, 255, 255, {169, 150, 119}, {233, 214, 183}, 0, 0},
        ColourCase{
            3, CTRL_CAPTION, {74, 58, 46, 205}, 0, 255, {138, 122, 110}, {202, 186, 174}, 255, 0},
        ColourCase{
            4, CTRL_LIST_ITEM, {20, 91, 155, 205}, 255, 255, {84, 155, 219}, {148, 219, 255}, 0, 0},
        ColourCase{
            5, CTRL_MENU_ITEM, {0, 100, 62, 205}, 255, 255, {64, 164, 126}, {128, 228, 190}, 0, 0},
        ColourCase{
            6, CTRL_EDIT, {40, 40, 40, 205}, 255, 255, {104, 104, 104}, {168, 168, 168}, 0, 0},
        ColourCase{
            6, CTRL_TAB, {80, 80, 80, 205}, 0, 255, {144, 144, 144}, {208, 208, 208}, 255, 0},
        // Outside 1..6 counts as scheme 0; an unknown kind is a panel.
        ColourCase{
            7, CTRL_BODY, {195, 225, 255, 225}, 0, 0, {255, 255, 255}, {67, 97, 127}, 255, 255},
        ColourCase{
            -1, CTRL_TITLE, {47, 75, 138, 225}, 0, 255, {111, 139, 202}, {175, 203, 255}, 255, 0},
        ColourCase{2, 99, {39, 48, 29, 205}, 255, 255, {103, 112, 93}, {167, 176, 157}, 0, 0},
        // The fixed roles ignore the scheme.
        ColourCase{4,
                   CTRL_IMAGE_PANEL,
                   {255, 255, 255, 255},
                   0,
                   255,
                   {255, 255, 255},
                   {127, 127, 127},
                   0,
                   255},
        ColourCase{
            4, CTRL_IMAGE_BUTTON, {255, 255, 255, 255}, 0, 0, {165, 255, 0}, {255, 255, 0}, 0, 0}));

struct KindCase {
  int type;
  int buffer;
  bool filled, outlined, bevelled, hit_testable, hoverable, centred, highlight;
};

class KindTable : public GuiDriver, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTable, SetsTheFlagsAndTheBufferOfItsKind) {
  const KindCase& k = GetParam();
  Control control;
  control.set(0, 0, 1, 1, k.type);
  EXPECT_EQ(control.text_capacity(), k.buffer);
  EXPECT_EQ(control.text != nullptr, k.buffer > 0);
  EXPECT_EQ(control.filled, k.filled);
  EXPECT_EQ(control.outlined, k.outlined);
  EXPECT_EQ(control.bevelled, k.bevelled);
  EXPECT_EQ(control.hit_testable, k.hit_testable);
  EXPECT_EQ(control.hoverable, k.hoverable);
  EXPECT_EQ(control.centred, k.centred);
  EXPECT_EQ(control.highlight, k.highlight);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTable,
                         ::testing::Values(KindCase{CTRL_BODY, 0, 1, 1, 1, 1, 0, 1, 0},
                                           KindCase{CTRL_TITLE, 128, 1, 1, 1, 1, 0, 1, 0},
                                           KindCase{CTRL_BUTTON, 128, 1, 0, 1, 1, 1, 1, 1},
                                           KindCase{CTRL_TEXT_AREA, 16384, 1, 1, 0, 1, 0, 0, 1},
                                           KindCase{CTRL_LABEL, 128, 0, 0, 0, 0, 0, 1, 1},
                                           KindCase{CTRL_PICTURE, 128, 0, 1, 0, 0, 0, 0, 1},
                                           KindCase{CTRL_MENU_ITEM, 128, 1, 0, 0, 1, 1, 0, 1},
                                           KindCase{CTRL_EDIT, 2048, 1, 1, 0, 1, 0, 1, 1},
                                           KindCase{CTRL_RESIZE_TOP, 0, 0, 0, 0, 1, 1, 1, 1},
                                           KindCase{CTRL_PANEL, 0, 1, 1, 0, 0, 0, 1, 1}));

TEST_F(GuiDriver, ASecondSetGivesAFreshBufferAndKeepsTheFlagsItDoesNotName) {
  Control control;
  control.set(0, 0, 1, 1, CTRL_TITLE);
  control.set_text("old");
  control.set(0, 0, 1, 1, CTRL_LABEL);
  EXPECT_STREQ(control.text, "");
  EXPECT_EQ(control.bold, 1);  // the title set it, the label does not mention it
  EXPECT_EQ(control.filled, 1);
  EXPECT_EQ(control.hit_testable, 0);
  char long_text[300];
  std::memset(long_text, 'x', sizeof long_text - 1);
  long_text[sizeof long_text - 1] = '\0';
  control.set_text(long_text);
  EXPECT_EQ(std::strlen(control.text), 127u);
}

TEST_F(GuiDriver, AControlNeverSetIsAPlainPanelThatCanBePressed) {
  Window& w = *gui.add_child();
  w.build_frame(-0.5f, -0.5f, 0.5f, 0.5f, FRAME_NONE);
  Control& bare = *w.add_control();
  bare.x1 = -0.1f, bare.y1 = -0.1f, bare.x2 = 0.1f, bare.y2 = 0.1f;
  EXPECT_EQ(bare.type, CTRL_PANEL);
  EXPECT_FALSE(bare.filled || bare.outlined || bare.text);
  frame();
  EXPECT_TRUE(press(0.0f, 0.0f));
  EXPECT_EQ(w.pressed_control, 1);
}

TEST_F(GuiDriver, The65thControlGrowsTheArrayAndKeepsTheIndices) {
  Window& w = *gui.add_child();
  std::vector<Control*> added;
  for (int i = 0; i < 65; ++i) {
    Control& c = *w.add_control();
    float x = -1.0f + 0.03f * static_cast<float>(i);
    c.set(x, -0.1f, x + 0.025f, 0.1f, CTRL_BUTTON);
    added.push_back(&c);
  }
  EXPECT_EQ(w.control_count, 65);
  EXPECT_EQ(w.control_capacity, 128);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(w.controls[i], added[i]) << i;
  frame();
  press(-1.0f + 0.0125f, 0.0f);
  EXPECT_EQ(w.pressed_control, 1);
  release(-1.0f + 0.0125f, 0.0f);
  press(-1.0f + 0.03f * 64 + 0.0125f, 0.0f);
  EXPECT_EQ(w.pressed_control, 65);
}

TEST_F(GuiDriver, ChildrenGrowPastTheirFirstArrayInOrder) {
  std::vector<Window*> added;
  for (int i = 0; i < 70; ++i) added.push_back(gui.add_child());
  EXPECT_EQ(gui.child_capacity, 128);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(gui.children[i], added[i]);
  EXPECT_EQ(gui.close_child(3), 69);
  EXPECT_EQ(gui.children[3], added[4]);
  EXPECT_EQ(gui.children[68], added[69]);
}

TEST_F(GuiDriver, ClosingAChildOutOfRangeDeletesNothingButEndsTheKeyFocus) {
  gui.open_screen(ScreenId::about);
  proxie.gui_edit_focus = proxie.gui_list_focus = proxie.gui_typeahead_pending = 1;
  EXPECT_EQ(gui.close_child(5), 0);
  EXPECT_EQ(gui.child_count, 1);
  EXPECT_EQ(proxie.gui_edit_focus + proxie.gui_list_focus + proxie.gui_typeahead_pending, 0);
  Window* about = child(0);
  EXPECT_EQ(gui.close_child(0), 0);
  EXPECT_EQ(count(about, GM_CLOSE), 1);
}

}  // namespace
