// Controls: the kinds' roles, flags and buffers, the colour schemes, hit and hover tests.

#include "gui/window.h"

#include "platform/platform.h"
#include "platform/resource_ids.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// What Control::set does per kind: -1 leaves a flag as it is, 0 clears it, 1 sets it.
struct KindRow {
  int role;
  int buffer;  // text bytes, 0 for none
  int8_t filled, outlined, bevelled, middle, bold, highlight, hoverable, hit_testable, centred,
      on_top, edit_box;
};

constexpr int8_t U = -1;  // unchanged
constexpr int T = kControlTextBytes;

// Indexed by ControlType; CTRL_PANEL stands for every other value.
constexpr KindRow kKinds[] = {
    //               fill out bev mid bold hi  hov hit cen top edit
    {ROLE_BODY, 0, 1, 1, 1, U, U, 0, U, U, U, U, U},                // CTRL_BODY
    {ROLE_TITLE, T, 1, 1, 1, 1, 1, 0, U, U, U, U, U},               // CTRL_TITLE
    {ROLE_BUTTON, 0, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_CLOSE
    {ROLE_BUTTON, 0, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_MAXIMIZE
    {ROLE_BUTTON, T, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_ARROW_UP
    {ROLE_BUTTON, T, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_ARROW_DOWN
    {ROLE_BUTTON, T, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_ARROW_LEFT
    {ROLE_BUTTON, T, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_ARROW_RIGHT
    {ROLE_BODY, T, U, U, U, U, U, U, U, U, U, U, U},                // CTRL_CHECK_BOX
    {ROLE_BUTTON, T, 1, U, 1, U, U, U, 1, U, U, U, U},              // CTRL_BUTTON
    {ROLE_FIELD, kTextAreaBytes, 1, 1, U, U, U, U, U, U, 0, U, U},  // CTRL_TEXT_AREA
    {ROLE_BODY, T, U, U, U, U, U, U, U, 0, U, U, U},                // CTRL_LABEL
    {ROLE_BUTTON, 0, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_THUMB_H
    {ROLE_BUTTON, 0, 1, U, 1, U, U, U, U, U, U, U, U},              // CTRL_THUMB_V
    {ROLE_PANEL, 0, 1, 1, U, U, U, U, U, U, U, U, U},               // CTRL_TRACK
    {ROLE_FIELD, 0, 1, 1, U, U, U, U, U, 0, U, U, U},               // CTRL_LIST_AREA
    {ROLE_FIELD, T, U, U, U, 1, U, U, U, U, U, U, U},               // CTRL_LIST_ITEM
    {ROLE_FIELD, T, U, 1, U, U, 1, U, U, 0, 0, U, U},               // CTRL_PICTURE
    {ROLE_PANEL, 0, U, U, U, U, U, U, 1, U, U, U, U},               // CTRL_MENU_STRIP
    {ROLE_TITLE, T, 1, 1, U, 1, 1, U, U, 0, U, U, U},               // CTRL_CAPTION
    {ROLE_PANEL, T, 1, U, U, U, U, U, 1, U, 0, U, U},               // CTRL_MENU_ITEM
    {ROLE_FIELD, T, 1, 1, U, U, U, U, U, 0, U, U, U},               // CTRL_COMBO_FIELD
    {ROLE_TITLE, 0, U, U, U, U, U, U, U, U, U, 1, U},               // CTRL_PAD
    {ROLE_IMAGE_BUTTON, T, U, U, U, U, 1, U, 1, U, U, U, U},        // CTRL_KNOB
    {ROLE_FIELD, kEditBoxBytes, 1, 1, U, U, U, U, U, U, U, U, 1},   // CTRL_EDIT
    {ROLE_IMAGE_PANEL, 0, U, 1, U, U, U, U, U, U, U, U, U},         // CTRL_IMAGE_PANEL
    {ROLE_TITLE, T, U, U, U, U, 1, U, 1, U, U, U, U},               // CTRL_TAB
    {ROLE_BODY, 0, U, 1, U, U, U, 0, U, U, U, U, U},                // CTRL_IMAGE
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_TOP_LEFT
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_TOP_RIGHT
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_BOTTOM_LEFT
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_BOTTOM_RIGHT
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_LEFT
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_RIGHT
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_BOTTOM
    {ROLE_BODY, 0, U, U, U, U, U, U, 1, U, U, U, U},                // CTRL_RESIZE_TOP
    {ROLE_IMAGE_BUTTON, T, U, U, U, U, 1, U, 1, U, U, U, U},        // CTRL_IMAGE_BUTTON
    {ROLE_PANEL, 0, 1, 1, U, U, U, U, U, 0, U, U, U},               // CTRL_PANEL
};
// Checks only the number of rows. A new ControlType also needs its row at the matching position,
// since kind_row indexes by the type's value.
static_assert(sizeof kKinds / sizeof kKinds[0] == CTRL_PANEL + 1);

const KindRow& kind_row(int type) {
  return type >= 0 && type <= CTRL_PANEL ? kKinds[type] : kKinds[CTRL_PANEL];
}

// A flag marked U keeps what it held before, so setting a control to a second kind can carry flags
// over from the first.
void apply_flag(uint8_t& flag, int8_t value) {
  if (value >= 0) flag = static_cast<uint8_t>(value);
}

// The fill of a scheme's role, then whether the line and the text are white.
struct SchemeColours {
  // Red, green, blue and alpha, each 0..255.
  int fill[4];
  bool white_line, white_text;
};

// Indexed by scheme, then by role; current_scheme and apply_colour_scheme keep the two indices in
// range.
constexpr SchemeColours kSchemes[kColourSchemes][5] = {
    {{{195, 225, 255, 225}, false, false},
     {{47, 75, 138, 225}, false, true},
     {{229, 226, 221, 225}, false, false},
     {{255, 255, 255, 225}, false, false},
     {{229, 226, 221, 225}, false, false}},
    {{{20, 91, 155, 205}, true, true},
     {{0, 56, 70, 205}, false, true},
     {{0, 56, 70, 205}, true, true},
     {{255, 255, 255, 205}, false, false},
     {{0, 56, 70, 205}, true, true}},
    {{{93, 102, 55, 205}, true, true},
     {{39, 48, 29, 205}, false, true},
     {{121, 125, 100, 205}, true, true},
     {{255, 255, 255, 205}, false, false},
     {{39, 48, 29, 205}, true, true}},
    {{{188, 164, 112, 205}, true, true},
     {{74, 58, 46, 205}, false, true},
     {{74, 58, 46, 205}, true, true},
     {{255, 255, 255, 205}, false, false},
     {{105, 86, 55, 205}, true, true}},
    {{{0, 56, 70, 205}, true, true},
     {{0, 82, 100, 205}, false, true},
     {{0, 82, 100, 205}, true, true},
     {{20, 91, 155, 205}, true, true},
     {{0, 82, 100, 205}, true, true}},
    {{{0, 70, 46, 205}, true, true},
     {{0, 100, 62, 205}, false, true},
     {{0, 100, 62, 205}, true, true},
     {{0, 50, 41, 205}, true, true},
     {{0, 100, 62, 205}, true, true}},
    {{{40, 40, 40, 205}, true, true},
     {{80, 80, 80, 205}, false, true},
     {{80, 80, 80, 205}, true, true},
     {{40, 40, 40, 205}, true, true},
     {{80, 80, 80, 205}, true, true}},
};

// Falls back to scheme 0 when there is no application object or its setting is out of range, so
// the result can index kSchemes directly.
int current_scheme() {
  int scheme = g_d3d_app ? g_d3d_app->color_scheme : 0;
  return scheme >= 1 && scheme < kColourSchemes ? scheme : 0;
}

void set_rgb(int* out, int r, int g, int b) {
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

void set_grey(int* out, int value) { set_rgb(out, value, value, value); }

// Derives the lit and hovered colours from the scheme's fill. Fill 20, 91, 155 sums to 266, so it
// counts as dark: lit it becomes 84, 155, 219 and hovered 148, 219, 255, the last capped from 283.
// Fill 195, 225, 255 sums to 675, counts as light and darkens to 67, 97, 127 when hovered. Only
// the three base colours get an alpha here; look_of uses those for the other looks too.
void apply_scheme_role(Control& c, const SchemeColours& s) {
  std::copy(s.fill, s.fill + 4, c.fill_colour);
  set_grey(c.line_colour, s.white_line ? 255 : 0);
  set_grey(c.text_colour, s.white_text ? 255 : 0);
  c.line_colour[3] = c.text_colour[3] = 255;
  bool light = s.fill[0] + s.fill[1] + s.fill[2] > 360;
  for (int i = 0; i < 3; ++i) {
    c.fill_active[i] = std::min(255, s.fill[i] + 64);
    c.fill_hover[i] = light ? std::max(0, s.fill[i] - 128) : std::min(255, s.fill[i] + 128);
    c.line_active[i] = c.line_colour[i];
    c.text_active[i] = c.text_colour[i];
    // The hover fill moves towards the opposite brightness, so line and text are inverted with it
    // to keep their contrast.
    c.line_hover[i] = 255 - c.line_colour[i];
    c.text_hover[i] = 255 - c.text_colour[i];
  }
}

// Colours that ignore the scheme, for controls that show a picture. The lit and hovered fills
// start from a newly constructed control, which clears what an earlier scheme role left; an image
// panel keeps those defaults, while an image button replaces them at the end.
void apply_fixed_role(Control& c, int role) {
  const Control constructed;
  std::copy(constructed.fill_active, constructed.fill_active + 3, c.fill_active);
  std::copy(constructed.fill_hover, constructed.fill_hover + 3, c.fill_hover);
  set_grey(c.fill_colour, 255);
  c.fill_colour[3] = 255;
  set_grey(c.line_colour, 0);
  c.line_colour[3] = c.text_colour[3] = 255;
  set_grey(c.line_active, 0);
  set_grey(c.line_hover, 0);
  if (role == ROLE_IMAGE_PANEL) {
    set_grey(c.text_colour, 255);
    set_grey(c.text_active, 255);
    set_grey(c.text_hover, 255);
    return;
  }
  set_grey(c.text_colour, 0);
  set_grey(c.text_active, 0);
  set_grey(c.text_hover, 0);
  set_rgb(c.fill_active, 165, 255, 0);
  set_rgb(c.fill_hover, 255, 255, 0);
}

// Takes the pointer by reference so that it is null afterwards and a second call does nothing. The
// application object releases the texture while it exists; otherwise it is deleted directly.
void release_picture(DeviceTexture*& texture) {
  if (!texture) return;
  if (g_d3d_app) g_d3d_app->release_texture(texture);
  else delete texture;
  texture = nullptr;
}

}  // namespace

// The control owns its text buffer and all three pictures, so a texture must not be shared between
// two controls through these pointers.
Control::~Control() {
  delete[] text;
  release_picture(image);
  release_picture(active_image);
  release_picture(side_image);
}

// The two image roles are sorted out first because kSchemes has no columns for them; any other
// role outside the table is treated as ROLE_PANEL.
void Control::apply_colour_scheme(int role) {
  if (role == ROLE_IMAGE_PANEL || role == ROLE_IMAGE_BUTTON) {
    apply_fixed_role(*this, role);
    return;
  }
  if (role < 0 || role > ROLE_PANEL) role = ROLE_PANEL;
  apply_scheme_role(*this, kSchemes[current_scheme()][role]);
}

// Gives the control its place, kind, colours, flags and an empty text buffer. Call it before
// set_text or any custom colours, since it discards the old text and overwrites the colours. Flags
// the kind's row leaves unchanged may be set before or after.
void Control::set(float left, float bottom, float right, float top, int kind) {
  x1 = left;
  y1 = bottom;
  x2 = right;
  y2 = top;
  type = kind;
  const KindRow& row = kind_row(kind);
  apply_colour_scheme(row.role);
  apply_flag(filled, row.filled);
  apply_flag(outlined, row.outlined);
  apply_flag(bevelled, row.bevelled);
  apply_flag(middle, row.middle);
  apply_flag(bold, row.bold);
  apply_flag(highlight, row.highlight);
  apply_flag(hoverable, row.hoverable);
  apply_flag(hit_testable, row.hit_testable);
  apply_flag(centred, row.centred);
  apply_flag(on_top, row.on_top);
  apply_flag(edit_box, row.edit_box);
  // The new buffer is zeroed, so the text starts as an empty string. Kinds with no buffer get a
  // null text, which set_text ignores and draw skips.
  delete[] text;
  text = row.buffer > 0 ? new char[row.buffer]() : nullptr;
  text_capacity_ = row.buffer;
  // A pad starts with its crosshair offsets at half its size: x1 0.2 and x2 0.6 give offset_x 0.2.
  if (kind == CTRL_PAD) {
    offset_x = (x2 - x1) / 2;
    offset_y = (y2 - y1) / 2;
  }
  if (kind == CTRL_KNOB && g_painter) g_painter->load_texture_resource(kBitmapKnob, &image, true);
}

// Cuts the value to the buffer's capacity less one for the terminator. The value must not point
// into the control's own text, because snprintf does not allow overlapping buffers.
void Control::set_text(const char* value) {
  if (!text || !value) return;
  std::snprintf(text, static_cast<size_t>(text_capacity_), "%s", value);
}

// Replaces the buffer the kind was given and drops its text. At least one byte is kept for the
// terminator, and a kind that had no text gains one.
void Control::set_text_buffer(int bytes) {
  bytes = std::max(bytes, 1);
  delete[] text;
  text = new char[bytes]();
  text_capacity_ = bytes;
}

// Moves the point instead of the rectangle: x1..y2 stay at the resting place while the offsets
// hold the scroll or drag. A horizontal thumb at 0.10..0.14 with offset_x 0.05 is shown at
// 0.15..0.19, so a point at 0.17 becomes 0.12 and lies inside. Thumbs and list items shift along
// one axis only, whatever offset_both says.
void Control::take_back_offset(float& x, float& y) const {
  if (type == CTRL_THUMB_H) {
    x -= offset_x;
  } else if (type == CTRL_THUMB_V || type == CTRL_LIST_ITEM) {
    y -= offset_y;
  } else if (offset_both) {
    x -= offset_x;
    y -= offset_y;
  }
}

// The edges do not count, so a point exactly on the border shared by two controls hits neither.
bool Control::hit_test(float x, float y) const {
  if (!visible || !hit_testable) return false;
  take_back_offset(x, y);
  return x1 < x && x < x2 && y1 < y && y < y2;
}

static CursorKind sizing_cursor(int type) {
  switch (type) {
    case CTRL_RESIZE_LEFT:
    case CTRL_RESIZE_RIGHT: return CursorKind::left_right;
    case CTRL_RESIZE_BOTTOM:
    case CTRL_RESIZE_TOP: return CursorKind::up_down;
    case CTRL_KNOB:
    case CTRL_RESIZE_TOP_LEFT:
    case CTRL_RESIZE_TOP_RIGHT:
    case CTRL_RESIZE_BOTTOM_LEFT:
    case CTRL_RESIZE_BOTTOM_RIGHT: return CursorKind::four_way;
    default: return CursorKind::arrow;
  }
}

static void show_sizing_cursor(CursorKind cursor) {
  set_gui_cursor(static_cast<int>(cursor));
  if (g_painter) g_painter->gui_cursor_changed = 1;
}

// Also changes the cursor, although it is const. The area reaches one kPixelX or kPixelY beyond
// each side and includes its edges, so it is wider than that of hit_test, and hit_testable plays
// no part.
bool Control::hover_test(float x, float y) const {
  if (!visible || (!hoverable && !draggable)) return false;
  take_back_offset(x, y);
  bool near = x1 - kPixelX <= x && x <= x2 + kPixelX && y1 - kPixelY <= y && y <= y2 + kPixelY;
  if (!near) return false;
  // Only a draggable control gets here without being hoverable: it shows the four-way cursor but
  // is not reported as hovered.
  if (!hoverable) {
    show_sizing_cursor(CursorKind::four_way);
    return false;
  }
  // The arrow stands for kinds without a cursor of their own; for them the current cursor is left
  // alone.
  CursorKind cursor = sizing_cursor(type);
  if (cursor != CursorKind::arrow) show_sizing_cursor(cursor);
  return true;
}
