// Drawing one control: its look (normal, hovered, lit), the kind's shapes, fill, picture,
// outline, bevel, marks and text, in that order, with the painter's primitives.

#include "gui/window.h"

#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "render/d3d_font.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Packs alpha and three colour components into one value. Clamping keeps an out-of-range component
// from spilling into its neighbour's byte. Alpha 225 with 195, 225, 255 gives 0xE1C3E1FF.
uint32_t argb(int a, const int* rgb) {
  auto byte = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return byte(a) << 24 | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2]);
}

// The colours and picture of one frame's look.
struct Look {
  uint32_t fill, line, text;
  DeviceTexture* picture;
};

// Lit wins over hovered. The alphas come from the caller and the base colours in every look, as
// the lit and hovered colours supply only red, green and blue. A control without an active_image
// keeps its normal picture when lit.
Look look_of(const Control& c, bool lit, bool hover, int fill_alpha) {
  const int* fill = c.fill_colour;
  const int* line = c.line_colour;
  const int* text = c.text_colour;
  DeviceTexture* picture = c.image;
  if (lit) {
    fill = c.fill_active;
    line = c.line_active;
    text = c.text_active;
    if (c.active_image) picture = c.active_image;
  } else if (hover) {
    fill = c.fill_hover;
    line = c.line_hover;
    text = c.text_hover;
  }
  return {argb(fill_alpha, fill), argb(c.line_colour[3], line), argb(c.text_colour[3], text),
          picture};
}

// Same corner order as Control::set: x1, y1 is the bottom left and y grows upwards.
struct Rect {
  float x1, y1, x2, y2;
};

// The box of a check box, also where list items and menu entries show their check mark.
Rect check_box(const Rect& r) { return {r.x2 - 0.07f, r.y1 + 0.02f, r.x2 - 0.01f, r.y2 - 0.02f}; }

// Drawn before the fill, so a control of these kinds that is also filled has its fill laid over
// the shape.
void draw_type_shape(const Control& c, const Rect& r, const Look& look, int alpha) {
  GuiPainter& p = *g_painter;
  if (c.type == CTRL_CHECK_BOX) {
    Rect box = check_box(r);
    p.fill_rect(box.x1, box.y1, box.x2, box.y2, kOpaqueWhite);
    p.draw_bevel_frame(box.x1, box.y1, box.x2, box.y2, true, kOpaqueBlack, 0xFFD4D0C8u);
  } else if (c.type == CTRL_TAB) {
    // The tab's bottom colour is the line colour with its own alpha replaced by the fill's, so
    // both ends of the tab are equally transparent.
    uint32_t bottom = (look.line & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
    p.draw_tab(r.x1, r.y1, r.x2, r.y2, bottom, look.fill, kOpaqueBlack);
  } else if (c.type == CTRL_IMAGE) {
    p.gradient_rect(r.x1, r.y1, r.x2, r.y2, kOpaqueWhite, 0x407FBFFFu);
  }
}

void draw_point_filtered(const Rect& r, DeviceTexture* picture) {
  RenderDevice* device = g_d3d_app ? g_d3d_app->device : nullptr;
  if (device) {
    device->set_sampler_state(0, SAMP_MINFILTER, TEXF_POINT);
    device->set_sampler_state(0, SAMP_MAGFILTER, TEXF_POINT);
  }
  g_painter->draw_textured_rect_uv(r.x1, r.y1, r.x2, r.y2, 0.0f, 0.999f, 0.999f, 0.0f, kOpaqueWhite,
                                   picture);
  // Linear filtering is put back at once, since the sampler state belongs to the device and would
  // affect whatever is drawn next.
  if (device) {
    device->set_sampler_state(0, SAMP_MINFILTER, TEXF_LINEAR);
    device->set_sampler_state(0, SAMP_MAGFILTER, TEXF_LINEAR);
  }
}

void draw_picture(const Control& c, const Rect& r, DeviceTexture* picture) {
  GuiPainter& p = *g_painter;
  // Three quarters as wide as the control is high, against the right edge: a height of 0.08 gives
  // a width of 0.06.
  Rect side = {r.x2 - 0.75f * (r.y2 - r.y1), r.y1, r.x2, r.y2};
  if (picture && c.type == CTRL_KNOB) {
    // A knob's offset_x counts whole turns: 0.25 gives an angle of minus a quarter turn, about
    // -1.571 radians.
    float radius = (r.x2 - r.x1) / 2;
    p.draw_rotated_quad((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, radius,
                        -2.0f * 3.14159265f * c.offset_x, kOpaqueWhite, picture);
  } else if (picture && c.point_filtered) {
    draw_point_filtered(r, picture);
  } else if (picture) {
    uint32_t colour = kOpaqueWhite;
    if (c.faded)
      colour = static_cast<uint32_t>(std::clamp(c.fill_colour[3], 0, 255)) << 24 | 0x00FFFFFFu;
    p.draw_textured_rect(r.x1, r.y1, r.x2, r.y2, colour, picture);
  }
  // The side image does not depend on a main picture; it is left out only for knobs and when a
  // point-filtered picture was drawn.
  if (c.side_image && c.type != CTRL_KNOB && !(picture && c.point_filtered))
    p.draw_textured_rect(side.x1, side.y1, side.x2, side.y2, kOpaqueWhite, c.side_image);
}

// A window outline with its title bar, as the maximise button shows it.
void draw_window_mark(float x1, float y1, float x2, float y2, uint32_t colour) {
  g_painter->frame_rect(x1, y1, x2, y2, colour);
  g_painter->fill_rect(x1, y2 - kPixelY, x2, y2, colour);
}

void draw_check_mark(const Rect& r, uint32_t colour) {
  Rect box = check_box(r);
  g_painter->draw_chevron(box.x1, box.y1, box.x2, box.y2, colour);
}

void draw_marks(const Control& c, const Rect& r, const Look& look, bool lit) {
  GuiPainter& p = *g_painter;
  switch (c.type) {
    case CTRL_CLOSE:
      p.draw_x_mark(r.x1 + 0.01f, r.y1 + 0.0125f, r.x2 - 0.01f, r.y2 - 0.0125f, look.line);
      break;
    case CTRL_MAXIMIZE:
      // With state set, two smaller windows overlap, the second shifted 0.01 right and 0.0125 up
      // from the first.
      if (!c.state) {
        draw_window_mark(r.x1 + 0.01f, r.y1 + 0.0125f, r.x2 - 0.01f, r.y2 - 0.0125f, look.line);
      } else {
        draw_window_mark(r.x1 + 0.01f, r.y1 + 0.0125f, r.x2 - 0.02f, r.y2 - 0.025f, look.line);
        draw_window_mark(r.x1 + 0.02f, r.y1 + 0.025f, r.x2 - 0.01f, r.y2 - 0.0125f, look.line);
      }
      break;
    case CTRL_ARROW_UP: p.draw_triangle_up(r.x1, r.y1, r.x2, r.y2, look.text, true); break;
    case CTRL_ARROW_DOWN: p.draw_triangle_down(r.x1, r.y1, r.x2, r.y2, look.text, true); break;
    case CTRL_ARROW_LEFT: p.draw_triangle_left(r.x1, r.y1, r.x2, r.y2, look.text, true); break;
    case CTRL_ARROW_RIGHT: p.draw_triangle_right(r.x1, r.y1, r.x2, r.y2, look.text, true); break;
    case CTRL_CHECK_BOX:
      if (c.state) draw_check_mark(r, kOpaqueBlack);
      break;
    case CTRL_LIST_ITEM:
      // A list item's mark follows the lit look, not state directly, so it also needs the
      // highlight flag.
      if (!lit) break;
      draw_check_mark(r, look.line);
      p.frame_rect(r.x1 + kPixelX, r.y1 + kPixelY, r.x2 - kPixelX, r.y2 - kPixelY, look.line);
      break;
    case CTRL_MENU_ITEM:
      if (c.state) draw_check_mark(r, look.line);
      break;
    case CTRL_PAD:
      // Uses the control's own corners, not the shifted rectangle, because a pad's offsets are the
      // crosshair's position and must not move the pad too.
      p.draw_crosshair(c.x1, c.y1, c.x2, c.y2, c.offset_x, c.offset_y, look.line);
      break;
    default: break;
  }
}

// Where and how a text goes: the rectangle's first corner is where unaligned text starts.
struct TextPlacement {
  float x1, y1, x2, y2;
  unsigned format;
  float dx, dy;
};

// The first match decides: wrapping, then middle, then centred. Wrapped and unaligned text pass y2
// before y1, so that it starts at the top corner. Only unaligned text adds the control's offsets
// to the inset.
TextPlacement place_text(const Control& c, const Rect& r, bool from_top_left) {
  if (from_top_left || c.multi_line) return {r.x1, r.y2, r.x2, r.y1, TEXT_WRAP, kTextInset, -0.08f};
  if (c.middle) return {r.x1 + kTextInset, r.y1, r.x2, r.y2, TEXT_CENTRE_VERTICAL, 0.0f, 0.0f};
  if (c.centred) return {r.x1, r.y1, r.x2, r.y2, TEXT_CENTRE, 0.0f, 0.0f};
  return {r.x1, r.y2, r.x2, r.y1, 0u, kTextInset + c.offset_x, -0.08f + c.offset_y};
}

// The edit box's text with the blinking caret: '_' in place of the character at the caret
// during the second half of each second.
const char* with_caret(Control& c, char* shown, int shown_size) {
  std::snprintf(shown, static_cast<size_t>(shown_size), "%s", c.text);
  // Counts down from 1 by the frame time; the caret shows below 0.5, and dropping under 0 starts
  // the next second.
  c.blink -= g_scene_proxie ? g_scene_proxie->frame_dt : 0.0f;
  if (c.blink < 0.0f) {
    c.blink = 1.0f;
    return shown;
  }
  if (c.blink >= 0.5f || !g_scene_proxie) return shown;
  int length = static_cast<int>(std::strlen(shown));
  int caret = std::clamp(g_scene_proxie->gui_caret, 0, length);
  if (caret < shown_size - 1) shown[caret] = '_';
  // At the end of the text the caret has overwritten the terminator, so a new one follows it: "ab"
  // with the caret at 2 becomes "ab_", while at 1 it shows "a_".
  if (caret == length && caret + 1 < shown_size) shown[caret + 1] = '\0';
  return shown;
}

void draw_text(Control& c, const Rect& r, const Look& look, bool lit, float sx, float sy,
               bool batched) {
  D3DFont* font = g_painter->fonts[control_font(c)];
  if (!font) return;
  bool caret = c.edit_box && lit;
  // Two bytes larger than the standard edit buffer, which leaves room for a caret after a
  // completely full text.
  static char shown[kEditBoxBytes + 2];
  const char* text = caret ? with_caret(c, shown, sizeof shown) : c.text;
  TextPlacement at = place_text(c, r, caret);
  if (batched)
    font->batch_text_in_rect(at.x1, at.y1, at.x2, at.y2, text, at.format, at.dx, at.dy, sx, sy,
                             look.text);
  else
    font->draw_text(at.x1, at.y1, at.x2, at.y2, text, at.format, at.dx, at.dy, sx, sy, look.text);
}

}  // namespace

// The first flag set wins, so a size flag overrides bold, and bold overrides the fixed font.
int control_font(const Control& c) {
  if (c.font_large) return FONT_LARGE;
  if (c.font_medium) return FONT_MEDIUM;
  if (c.font_small) return FONT_SMALL;
  if (c.bold) return FONT_BOLD_10;
  if (c.fixed_font) return FONT_FIXED_10;
  return FONT_NORMAL;
}

void Control::draw(bool active, bool hover, float text_scale_x, float text_scale_y, bool batched) {
  if (!visible || !g_painter) return;
  GuiPainter& p = *g_painter;
  // The painter's gui_alpha can only make the fill more transparent; line and text keep their own
  // alpha.
  int alpha = std::min(fill_colour[3], static_cast<int>(p.gui_alpha));
  // A toggle control stays lit while its state is set, even when inactive; without highlight
  // neither case lights it.
  bool lit = (active || (state && toggle)) && highlight;
  Look look = look_of(*this, lit, hover, alpha);
  Rect r = {x1, y1, x2, y2};
  float ox = 0.0f, oy = 0.0f;
  // Starting from zero gives the offset with its sign reversed, so subtracting it below moves the
  // rectangle by the same rule hit_test applies to the point.
  take_back_offset(ox, oy);  // the negated offset along the kind's axes
  r = {x1 - ox, y1 - oy, x2 - ox, y2 - oy};
  draw_type_shape(*this, r, look, alpha);
  if (filled) p.fill_rect(r.x1, r.y1, r.x2, r.y2, look.fill);
  draw_picture(*this, r, look.picture);
  if (outlined) p.frame_rect(r.x1, r.y1, r.x2, r.y2, look.line);
  if (bevelled) p.draw_bevel_frame(r.x1, r.y1, r.x2, r.y2, lit, kOpaqueBlack, kOpaqueWhite);
  draw_marks(*this, r, look, lit);
  if (text) draw_text(*this, r, look, lit, text_scale_x, text_scale_y, batched);
}
