// Controls and the window tree: the colours of every scheme and role, the kinds' flags and
// buffers, the arrays that grow, closing children.

#include "support/case_names.h"
#include "support/gui_driver.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks what Control::set gives a control and how a Window keeps its controls and children. Two
// parameterised tables look at single kinds on a fresh control, one for colours and one for flags
// and buffers; a third table, kKindRules, runs through the kinds again with the flags preset both
// ways, to tell what set() changes from what it leaves alone. The scheme is the shared
// app.color_scheme, which has to be chosen before set() is called. The remaining tests drive the
// window tree: presses report a control by its index plus one, while controls and children are
// stored from index 0.
struct ColourCase {
  int scheme;
  int type;
  // The fourth component follows the scheme too: 225 in the scheme 0 rows, 205 in the rows of
  // schemes 1 to 6, and 255 for the two fixed image roles.
  int fill[4];
  // One number is enough because the test expects the same value in all three colour components.
  int line, text;  // grey levels
  int active[3];   // fill_active
  int hover[3];    // fill_hover
  int line_hover, text_hover;
};

// GoogleTest finds this by the argument's namespace and prints a failing case with it; without it
// the case would appear as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << "scheme " << c.scheme << " kind " << c.type;
}

// GuiDriver is already a test fixture, so only the parameter interface is added; deriving from
// TestWithParam as well would bring in a second Test base.
class ColourTable : public GuiDriver, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTable, FollowsTheSchemeAndTheRole) {
  const ColourCase& c = GetParam();
  // Comes before set(), which picks the colours from the scheme in force at that moment; nothing
  // applies them again before the checks.
  app.color_scheme = c.scheme;
  Control control;
  control.set(0, 0, 1, 1, c.type);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(control.fill_colour[i], c.fill[i]) << i;
  // Only three components are compared for the active and hover fills; their fourth is left
  // unchecked.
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

// The active fill is the fill plus 64, held at 255: the scheme 0 title goes from 47, 75, 138 to
// 111, 139, 202. The hover fill moves by 128, down for a light fill (195 becomes 67) and up for a
// dark one (47 becomes 175, while 138 would be 266 and stops at 255). Line and text turn to 255
// minus their value under the pointer. The image roles at the end break these rules: their line
// and text stay as they are, and the image button has its own active and hover colours.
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
            4, CTRL_IMAGE_BUTTON, {255, 255, 255, 255}, 0, 0, {165, 255, 0}, {255, 255, 0}, 0, 0}),
    NamedByCase());

struct KindCase {
  int type;
  int buffer;
  // The rows give these as 0 or 1 by position, so a change of order here silently changes the
  // meaning of the whole table.
  bool filled, outlined, bevelled, hit_testable, hoverable, centred, highlight;
};

void PrintTo(const KindCase& k, std::ostream* os) { *os << "kind " << k.type; }

class KindTable : public GuiDriver, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTable, SetsTheFlagsAndTheBufferOfItsKind) {
  const KindCase& k = GetParam();
  Control control;
  control.set(0, 0, 1, 1, k.type);
  EXPECT_EQ(control.text_capacity(), k.buffer);
  // A kind without a buffer must leave text null, not pointing at an empty string.
  EXPECT_EQ(control.text != nullptr, k.buffer > 0);
  EXPECT_EQ(control.filled, k.filled);
  EXPECT_EQ(control.outlined, k.outlined);
  EXPECT_EQ(control.bevelled, k.bevelled);
  EXPECT_EQ(control.hit_testable, k.hit_testable);
  EXPECT_EQ(control.hoverable, k.hoverable);
  EXPECT_EQ(control.centred, k.centred);
  EXPECT_EQ(control.highlight, k.highlight);
}

// The control is fresh, so a row mixes what the kind sets with the defaults. CTRL_RESIZE_TOP shows
// them: the kind itself only turns hoverable on, and the ones for hit_testable, centred and
// highlight were there before set().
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
                                           KindCase{CTRL_PANEL, 0, 1, 1, 0, 0, 0, 1, 1}),
                         NamedByCase());

// Every kind: its colour role, its buffer, the flags it sets and clears; every other flag keeps
// whatever the control had before, whether that was on or off.
struct KindRule {
  int type;
  int role;
  int buffer;
  // Names as spelled in kFlags. A flag in neither list is expected to keep its earlier value.
  std::vector<std::string> sets, clears;
};

using Flag = uint8_t Control::*;
// Pairs each name with a pointer to the member, so one loop can preset and check them all. A flag
// missing from this list is neither preset nor checked, whatever the rules say about it.
const std::vector<std::pair<std::string, Flag>> kFlags = {
    {"visible", &Control::visible},
    {"hit_testable", &Control::hit_testable},
    {"hoverable", &Control::hoverable},
    {"highlight", &Control::highlight},
    {"on_top", &Control::on_top},
    {"draggable", &Control::draggable},
    {"offset_both", &Control::offset_both},
    {"filled", &Control::filled},
    {"outlined", &Control::outlined},
    {"state", &Control::state},
    {"bevelled", &Control::bevelled},
    {"toggle", &Control::toggle},
    {"fixed_font", &Control::fixed_font},
    {"centred", &Control::centred},
    {"middle", &Control::middle},
    {"multi_line", &Control::multi_line},
    {"bold", &Control::bold},
    {"font_medium", &Control::font_medium},
    {"font_large", &Control::font_large},
    {"font_small", &Control::font_small},
    {"edit_box", &Control::edit_box},
    {"point_filtered", &Control::point_filtered},
};

const KindRule kKindRules[] = {
    {CTRL_BODY, ROLE_BODY, 0, {"filled", "outlined", "bevelled"}, {"highlight"}},
    {CTRL_TITLE,
     ROLE_TITLE,
     128,
     {"filled", "outlined", "bevelled", "middle", "bold"},
     {"highlight"}},
    {CTRL_CLOSE, ROLE_BUTTON, 0, {"filled", "bevelled"}, {}},
    {CTRL_MAXIMIZE, ROLE_BUTTON, 0, {"filled", "bevelled"}, {}},
    {CTRL_ARROW_UP, ROLE_BUTTON, 128, {"filled", "bevelled"}, {}},
    {CTRL_ARROW_DOWN, ROLE_BUTTON, 128, {"filled", "bevelled"}, {}},
    {CTRL_ARROW_LEFT, ROLE_BUTTON, 128, {"filled", "bevelled"}, {}},
    {CTRL_ARROW_RIGHT, ROLE_BUTTON, 128, {"filled", "bevelled"}, {}},
    {CTRL_CHECK_BOX, ROLE_BODY, 128, {}, {}},
    {CTRL_BUTTON, ROLE_BUTTON, 128, {"hoverable", "filled", "bevelled"}, {}},
    {CTRL_TEXT_AREA, ROLE_FIELD, 16384, {"filled", "outlined"}, {"centred"}},
    {CTRL_LABEL, ROLE_BODY, 128, {}, {"hit_testable"}},
    {CTRL_THUMB_H, ROLE_BUTTON, 0, {"filled", "bevelled"}, {}},
    {CTRL_THUMB_V, ROLE_BUTTON, 0, {"filled", "bevelled"}, {}},
    {CTRL_TRACK, ROLE_PANEL, 0, {"filled", "outlined"}, {}},
    {CTRL_LIST_AREA, ROLE_FIELD, 0, {"filled", "outlined"}, {"hit_testable"}},
    {CTRL_LIST_ITEM, ROLE_FIELD, 128, {"middle"}, {}},
    {CTRL_PICTURE, ROLE_FIELD, 128, {"outlined", "bold"}, {"hit_testable", "centred"}},
    {CTRL_MENU_STRIP, ROLE_PANEL, 0, {"hoverable"}, {}},
    {CTRL_CAPTION, ROLE_TITLE, 128, {"filled", "outlined", "middle", "bold"}, {"hit_testable"}},
    {CTRL_MENU_ITEM, ROLE_PANEL, 128, {"hoverable", "filled"}, {"centred"}},
    {CTRL_COMBO_FIELD, ROLE_FIELD, 128, {"filled", "outlined"}, {"hit_testable"}},
    {CTRL_PAD, ROLE_TITLE, 0, {"on_top"}, {}},
    {CTRL_KNOB, ROLE_IMAGE_BUTTON, 128, {"hoverable", "bold"}, {}},
    {CTRL_EDIT, ROLE_FIELD, 2048, {"filled", "outlined", "edit_box"}, {}},
    {CTRL_IMAGE_PANEL, ROLE_IMAGE_PANEL, 0, {"outlined"}, {}},
    {CTRL_TAB, ROLE_TITLE, 128, {"hoverable", "bold"}, {}},
    {CTRL_IMAGE, ROLE_BODY, 0, {"outlined"}, {"highlight"}},
    {CTRL_RESIZE_TOP_LEFT, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_RESIZE_TOP_RIGHT, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_RESIZE_BOTTOM_LEFT, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_RESIZE_BOTTOM_RIGHT, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_RESIZE_LEFT, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_RESIZE_RIGHT, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_RESIZE_BOTTOM, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_RESIZE_TOP, ROLE_BODY, 0, {"hoverable"}, {}},
    {CTRL_IMAGE_BUTTON, ROLE_IMAGE_BUTTON, 128, {"hoverable", "bold"}, {}},
    {CTRL_PANEL, ROLE_PANEL, 0, {"filled", "outlined"}, {"hit_testable"}},
    {99, ROLE_PANEL, 0, {"filled", "outlined"}, {"hit_testable"}},  // any other value
};

// Matches the whole name exactly; a misspelt name in a rule simply counts as not listed.
bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The colours a role gives, for comparison.
void expect_role_colours(const Control& c, int role) {
  // Takes its colours from the current scheme, so app.color_scheme must still be what it was when
  // the tested control was set. This shows only that the right role was used; the actual values
  // are checked by ColourTable.
  Control reference;
  reference.apply_colour_scheme(role);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.fill_colour[i], reference.fill_colour[i]) << i;
    EXPECT_EQ(c.line_colour[i], reference.line_colour[i]) << i;
    EXPECT_EQ(c.text_colour[i], reference.text_colour[i]) << i;
    EXPECT_EQ(c.fill_active[i], reference.fill_active[i]) << i;
    EXPECT_EQ(c.fill_hover[i], reference.fill_hover[i]) << i;
  }
  EXPECT_EQ(c.fill_colour[3], reference.fill_colour[3]);
}

TEST_F(GuiDriver, EveryKindSetsOnlyItsOwnFlagsAndTakesItsRoleAndBuffer) {
  // If two roles shared their colours here, a kind with the wrong role could still pass.
  app.color_scheme = 3;  // a scheme whose five roles all differ
  // The table has 39 rows, which makes CTRL_PANEL 37: with kinds counted from 0 that is 38 kinds
  // plus the row for 99. A new kind that moves CTRL_PANEL up stops the build until it has a row.
  // Only the number is checked, so a kind listed twice in place of another would get through.
  static_assert(sizeof kKindRules / sizeof kKindRules[0] == CTRL_PANEL + 2);
  for (const KindRule& rule : kKindRules) {
    // Both starting values are needed: from 0 alone a cleared flag looks like an untouched one,
    // and from 1 alone a set flag does.
    for (uint8_t before : {0, 1}) {
      SCOPED_TRACE("kind " + std::to_string(rule.type) + ", flags " + std::to_string(before));
      Control c;
      for (const auto& flag : kFlags) c.*flag.second = before;
      // Width and height differ, so a pad that mixed up its two offsets would be noticed.
      c.set(-0.2f, -0.1f, 0.2f, 0.1f, rule.type);
      EXPECT_EQ(c.type, rule.type);
      EXPECT_EQ(c.text_capacity(), rule.buffer);
      // Kinds without a buffer have a null text, which would not compare equal to an empty string.
      if (rule.buffer > 0) {
        EXPECT_STREQ(c.text, "");
      }
      for (const auto& [name, member] : kFlags) {
        // For CTRL_LABEL, hit_testable is wanted as 0 in both rounds, while bold is wanted as 0 in
        // the first and 1 in the second.
        uint8_t wanted = listed(rule.sets, name) ? 1 : listed(rule.clears, name) ? 0 : before;
        EXPECT_EQ(c.*member, wanted) << name;
      }
      expect_role_colours(c, rule.role);
      // A pad's point starts at its centre; nothing else moves its content.
      EXPECT_FLOAT_EQ(c.offset_x, rule.type == CTRL_PAD ? 0.2f : 0.0f);
      // Half the height: (0.1 + 0.1) / 2 = 0.1, as 0.2 is half the width of 0.4.
      EXPECT_FLOAT_EQ(c.offset_y, rule.type == CTRL_PAD ? 0.1f : 0.0f);
    }
  }
}

TEST_F(GuiDriver, ASecondSetGivesAFreshBufferAndKeepsTheFlagsItDoesNotName) {
  Control control;
  control.set(0, 0, 1, 1, CTRL_TITLE);
  control.set_text("old");
  control.set(0, 0, 1, 1, CTRL_LABEL);
  EXPECT_STREQ(control.text, "");
  EXPECT_EQ(control.bold, 1);  // the title set it, the label does not mention it
  // Also left over from the title; a fresh label has filled off, as KindTable shows.
  EXPECT_EQ(control.filled, 1);
  EXPECT_EQ(control.hit_testable, 0);
  char long_text[300];
  // Fills 299 characters and leaves the last byte for the terminator.
  std::memset(long_text, 'x', sizeof long_text - 1);
  long_text[sizeof long_text - 1] = '\0';
  control.set_text(long_text);
  // A label's buffer holds 128 bytes, so 127 characters and the terminator fit and the rest is
  // cut.
  EXPECT_EQ(std::strlen(control.text), 127u);
}

TEST_F(GuiDriver, AControlNeverSetIsAPlainPanelThatCanBePressed) {
  Window& w = *gui.add_child();
  // This frame creates no controls, so the one added next is the first and is reported as 1 when
  // pressed.
  w.build_frame(-0.5f, -0.5f, 0.5f, 0.5f, FRAME_NONE);
  Control& bare = *w.add_control();
  // The rectangle is written directly because set() would also give the control a kind, and the
  // defaults are what is tested.
  bare.x1 = -0.1f, bare.y1 = -0.1f, bare.x2 = 0.1f, bare.y2 = 0.1f;
  EXPECT_EQ(bare.type, CTRL_PANEL);
  EXPECT_FALSE(bare.filled || bare.outlined || bare.text);
  frame();
  EXPECT_TRUE(press(0.0f, 0.0f));
  EXPECT_EQ(w.pressed_control, 1);
}

TEST_F(GuiDriver, The65thControlGrowsTheArrayAndKeepsTheIndices) {
  Window& w = *gui.add_child();
  // The window's array holds pointers, so growing it may move the array but must leave the
  // controls themselves at the same addresses.
  std::vector<Control*> added;
  for (int i = 0; i < 65; ++i) {
    Control& c = *w.add_control();
    // Each button is 0.025 wide in steps of 0.03, leaving gaps of 0.005 so that a press meets just
    // one. The last runs from 0.92 to 0.945.
    float x = -1.0f + 0.03f * static_cast<float>(i);
    c.set(x, -0.1f, x + 0.025f, 0.1f, CTRL_BUTTON);
    added.push_back(&c);
  }
  EXPECT_EQ(w.control_count, 65);
  // Adding one more than 64 doubles the capacity.
  EXPECT_EQ(w.control_capacity, 128);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(w.controls[i], added[i]) << i;
  frame();
  press(-1.0f + 0.0125f, 0.0f);
  EXPECT_EQ(w.pressed_control, 1);
  // Ends the first press before the second begins at another control.
  release(-1.0f + 0.0125f, 0.0f);
  press(-1.0f + 0.03f * 64 + 0.0125f, 0.0f);
  // The last control has index 64 and is reported as 65.
  EXPECT_EQ(w.pressed_control, 65);
}

TEST_F(GuiDriver, ChildrenGrowPastTheirFirstArrayInOrder) {
  std::vector<Window*> added;
  for (int i = 0; i < 70; ++i) added.push_back(gui.add_child());
  EXPECT_EQ(gui.child_capacity, 128);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(gui.children[i], added[i]);
  // Returns the number of children left, here 70 - 1. The ones behind the gap each move down a
  // place, so an index kept from before the close is off by one.
  EXPECT_EQ(gui.close_child(3), 69);
  EXPECT_EQ(gui.children[3], added[4]);
  EXPECT_EQ(gui.children[68], added[69]);
}

TEST_F(GuiDriver, ClosingAChildOutOfRangeDeletesNothingButEndsTheKeyFocus) {
  gui.open_screen(ScreenId::about);
  proxie.gui_edit_focus = proxie.gui_list_focus = proxie.gui_typeahead_pending = 1;
  // Index 5 does not exist. The result is 0 although one child remains, so it cannot be told from
  // closing the last child; child_count decides.
  EXPECT_EQ(gui.close_child(5), 0);
  EXPECT_EQ(gui.child_count, 1);
  // The three were set to 1, so the sum drops to 0 when all are cleared.
  EXPECT_EQ(proxie.gui_edit_focus + proxie.gui_list_focus + proxie.gui_typeahead_pending, 0);
  // Fetched before the close, since the window can no longer be looked up by index after it.
  Window* about = child(0);
  EXPECT_EQ(gui.close_child(0), 0);
  // A single message also shows that the failed close above did not send one.
  EXPECT_EQ(count(about, GM_CLOSE), 1);
}

}  // namespace
