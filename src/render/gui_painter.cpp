/*
 * Draws the flat pieces of the GUI (text, shapes, textured quads, clipping) through the device,
 * and composes the start-up splash in plain memory for the platform to show. Untextured shapes
 * write their vertices to the start of one shared scratch buffer and draw_colour sends them at
 * once, so a shape must be drawn before the next is written. Text goes to one of six fonts, sized
 * by factors that update_font_scale derives from the current world matrix. The fonts exist from
 * construction but need create_device_objects once there is a device; without a device nothing is
 * drawn.
 */
#include "render/gui_painter.h"

#include "platform/image.h"
#include "platform/platform.h"
#include "platform/render_device.h"
#include "platform/resource_ids.h"
#include "platform/resource_store.h"
#include "render/d3d_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

GuiPainter* g_painter = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;
// These flags tell the device how to read ColourVertex and TexturedVertex, so a change to either
// struct's fields needs the matching change here.
constexpr uint32_t kColourFvf = FVF_XYZ | FVF_DIFFUSE;
constexpr uint32_t kTexturedFvf = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;

// The six fonts, all on a face name that no installed font has, so the default face stands in.
struct FontSpec {
  int points;
  unsigned flags;
};
// An entry's position is the index font_at takes, so the order must agree with index constants
// such as FONT_NORMAL.
constexpr FontSpec kFonts[kPainterFonts] = {
    {10, 0}, {10, FONT_BOLD}, {10, FONT_FIXED}, {18, FONT_BOLD}, {12, FONT_BOLD}, {8, 0},
};

// The splash: its status strip, the text's rectangle in it and their colours.
constexpr int kStripLeft = 0, kStripTop = 240, kStripRight = 180, kStripBottom = 260;
constexpr int kSplashTextLeft = 20;
constexpr uint32_t kStripColour = 0xFF003200u;  // RGB(0, 50, 0)
constexpr int kSplashFontPixels = 15;           // a cell 18 pixels high

uint32_t argb(float red, float green, float blue, float alpha) {
  // Clamps first, then truncates: 0.5 becomes 127, so (1, 0.5, 0) with alpha 1 packs to
  // 0xFFFF7F00. Without the clamp a value above 1 would spill into the neighbouring channel.
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Null before the graphics hub or its device exists; the drawing methods test for it and return.
RenderDevice* device() { return g_d3d_app ? g_d3d_app->device : nullptr; }

struct TexturedVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// One channel of a over b by coverage 0..255.
uint32_t blend(uint32_t over, uint32_t under, unsigned coverage) {
  // The result is opaque whatever the alpha of the inputs.
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    unsigned a = (over >> shift) & 255, b = (under >> shift) & 255;
    // The weights add up to 255, so coverage 0 and 255 give back the inputs exactly. White over a
    // green of 50 at coverage 128 gives (50 * 127 + 255 * 128) / 255 = 152.
    out |= ((b * (255 - coverage) + a * coverage) / 255) << shift;
  }
  return out;
}

}  // namespace

struct GuiPainter::ColourVertex {
  float x, y, z;
  uint32_t colour;
};

// Creates the font objects only, which needs no device; their textures come with
// create_device_objects.
GuiPainter::GuiPainter() {
  for (int i = 0; i < kPainterFonts; ++i)
    fonts[i] = new D3DFont("NULL", kFonts[i].points, kFonts[i].flags);
}

GuiPainter::~GuiPainter() {
  // Goes through g_platform, which must still be valid or already null when the painter is
  // destroyed.
  close_gdi_splash();
  for (D3DFont*& font : fonts) {
    delete font;
    font = nullptr;
  }
}

// Each font is tried whatever happened to the others. Needed again after release_resources before
// any text can show.
void GuiPainter::create_device_objects() {
  for (D3DFont* font : fonts)
    if (font) font->create_device_objects();
}

// Gives back the textures but keeps the font objects, so pointers to them and their queued text
// stay valid.
void GuiPainter::release_resources() {
  for (D3DFont* font : fonts)
    if (font) font->release_device_objects();
}

void GuiPainter::reload_texture(const char* path, DeviceTexture** holder) {
  if (!holder || !g_d3d_app) return;
  // The old reference has to be given back before the holder is overwritten, or its count in the
  // texture cache would never drop.
  g_d3d_app->release_texture(*holder);
  g_d3d_app->load_texture_plain(path, holder);
}

bool GuiPainter::load_texture_resource(int resource_id, DeviceTexture** holder, bool colour_key) {
  if (!holder || !g_d3d_app) return false;
  // The old texture goes before the lookup, so after a failure the holder is empty instead of
  // still showing the previous picture.
  g_d3d_app->release_texture(*holder);
  // The same number may exist under several resource types; the first of bitmap, raw data and icon
  // wins.
  ResourceBytes bytes = find_resource(resource_id, ResourceType::bitmap);
  if (!bytes.found()) bytes = find_resource(resource_id, ResourceType::rcdata);
  if (!bytes.found()) bytes = find_resource(resource_id, ResourceType::icon);
  if (!bytes.found()) {
    g_d3d_app->log("No picture resource %d", resource_id);
    return false;
  }
  return g_d3d_app->load_texture_from_memory(bytes.data, bytes.size, "picture resource", holder,
                                             colour_key);
}

bool GuiPainter::load_text_resource(int resource_id, char* buffer, int buffer_size) {
  if (!buffer || buffer_size <= 0) return false;
  // Emptied first, so the caller has a valid empty string after a failed lookup or a text that is
  // too long.
  buffer[0] = '\0';
  ResourceBytes text = find_resource(resource_id, ResourceType::text);
  if (!text.found()) return false;
  // One byte more than the text is needed for the terminator: 100 bytes of text need a buffer of
  // 101. A text that does not fit is refused, not cut.
  if (text.size + 1 > static_cast<size_t>(buffer_size)) {
    app_log("Text resource %d does not fit its buffer", resource_id);
    return false;
  }
  std::memcpy(buffer, text.data, text.size);
  buffer[text.size] = '\0';
  return true;
}

// Call this after changing the world matrix and before placing text. Glyphs are sized in viewport
// pixels, so the scale the matrix would add has to be divided out again.
void GuiPainter::update_font_scale() {
  RenderDevice* d = device();
  if (!d) return;
  const float* m = d->transform(TS_WORLD);
  // With row vectors, the lengths of the first two rows are the scales the matrix applies along x
  // and y, whatever its rotation.
  float row0 = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  float row1 = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
  // With a half width of 1 and a world scale of 0.5 the factor is 2, which cancels the shrinking.
  // A row of length zero keeps the previous factor and avoids a division by zero.
  if (row0 > 0) font_scale_x = gui_half_width / row0;
  if (row1 > 0) font_scale_y = gui_half_height / row1;
}

// An index out of range gives null, which turns the text calls into no-ops.
D3DFont* GuiPainter::font_at(int index) const {
  return index >= 0 && index < kPainterFonts ? fonts[index] : nullptr;
}

void GuiPainter::draw_text(float x1, float y1, float x2, float y2, const char* text, float red,
                           float green, float blue, float alpha, bool bold, unsigned format) {
  if (D3DFont* font = font_at(bold ? FONT_BOLD_10 : FONT_NORMAL))
    font->draw_text(x1, y1, x2, y2, text, format, 0, 0, font_scale_x, font_scale_y,
                    argb(red, green, blue, alpha));
}

// Bold and normal text land in the stores of two different fonts, so both must be flushed for
// everything to appear.
void GuiPainter::batch_text(float x1, float y1, float x2, float y2, const char* text, float red,
                            float green, float blue, float alpha, bool bold, unsigned format) {
  if (D3DFont* font = font_at(bold ? FONT_BOLD_10 : FONT_NORMAL))
    font->batch_text_in_rect(x1, y1, x2, y2, text, format, 0, 0, font_scale_x, font_scale_y,
                             argb(red, green, blue, alpha));
}

void GuiPainter::draw_text_font(float x1, float y1, float x2, float y2, const char* text,
                                uint32_t colour, float scale_x, float scale_y, int font,
                                unsigned format) {
  // The caller's scale comes on top of the font scale, so 1 means the font's natural size.
  if (D3DFont* f = font_at(font))
    f->draw_text(x1, y1, x2, y2, text, format, 0, 0, scale_x * font_scale_x, scale_y * font_scale_y,
                 colour);
}

// Each font has its own queue: beginning, adding and flushing must use the same index. Beginning
// discards whatever that font still has queued.
void GuiPainter::begin_text_batch(int font) {
  if (D3DFont* f = font_at(font)) f->begin_batch();
}

void GuiPainter::batch_text_at(float x, float y, const char* text, uint32_t colour, float scale_x,
                               float scale_y, int font) {
  if (D3DFont* f = font_at(font))
    f->batch_text(x, y, text, colour, scale_x * font_scale_x, scale_y * font_scale_y);
}

void GuiPainter::flush_text_batch(int font) {
  if (D3DFont* f = font_at(font)) f->flush_batch();
}

// --- shapes --------------------------------------------------------------------------------

GuiPainter::ColourVertex* GuiPainter::colour_vertices(int& capacity) {
  // Only draw_circle needs the capacity as a limit, because its point count comes from the caller;
  // the other shapes take at most 16 vertices.
  capacity = kPainterScratchBytes / static_cast<int>(sizeof(ColourVertex));
  return reinterpret_cast<ColourVertex*>(scratch);
}

// Draws from the start of the scratch. count is the number of primitives, not vertices; vertices
// only serves to reject an empty shape.
void GuiPainter::draw_colour(uint32_t primitive, int count, int vertices) {
  RenderDevice* d = device();
  if (!d || count <= 0 || vertices <= 0) return;
  // A texture left bound by earlier drawing would otherwise tint the shape.
  d->set_texture(0, nullptr);
  d->set_fvf(kColourFvf);
  d->draw_primitive_up(static_cast<PrimitiveType>(primitive), count, scratch, sizeof(ColourVertex));
}

void GuiPainter::fill_rect(float x1, float y1, float x2, float y2, uint32_t colour) {
  gradient_rect(x1, y1, x2, y2, colour, colour);
}

void GuiPainter::gradient_rect(float x1, float y1, float x2, float y2, uint32_t colour1,
                               uint32_t colour2) {
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  // colour1 lies along the y1 edge and colour2 along the y2 edge. The strip needs the corners in
  // zigzag order, not around the outline.
  v[0] = {x1, y1, 0, colour1};
  v[1] = {x1, y2, 0, colour2};
  v[2] = {x2, y1, 0, colour1};
  v[3] = {x2, y2, 0, colour2};
  draw_colour(PT_TRIANGLESTRIP, 2, 4);
}

void GuiPainter::frame_rect(float x1, float y1, float x2, float y2, uint32_t colour) {
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  v[0] = {x1, y1, 0, colour};
  v[1] = {x2, y1, 0, colour};
  v[2] = {x2, y2, 0, colour};
  v[3] = {x1, y2, 0, colour};
  // A closed outline repeats its first point: five points make four lines.
  v[4] = v[0];
  draw_colour(PT_LINESTRIP, 4, 5);
}

void GuiPainter::draw_tab(float x1, float y1, float x2, float y2, uint32_t colour1,
                          uint32_t colour2, uint32_t outline) {
  // The y1 edge is shorter than the y2 edge by this amount at each end. A tab 0.1 high is drawn in
  // by 0.03 on both sides.
  float e = 0.3f * (y2 - y1);
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  v[0] = {x1 + e, y1, 0, colour1};
  v[1] = {x1, y2, 0, colour2};
  v[2] = {x2 - e, y1, 0, colour1};
  v[3] = {x2, y2, 0, colour2};
  draw_colour(PT_TRIANGLESTRIP, 2, 4);
  // Reuses the scratch, which is possible because the fill has already been sent. The corners now
  // run around the outline, since a line strip in the fill's order would cross the tab.
  v[0] = {x1 + e, y1, 0, outline};
  v[1] = {x1, y2, 0, outline};
  v[2] = {x2, y2, 0, outline};
  v[3] = {x2 - e, y1, 0, outline};
  v[4] = v[0];
  draw_colour(PT_LINESTRIP, 4, 5);
}

void GuiPainter::draw_bevel_frame(float x1, float y1, float x2, float y2, bool sunken,
                                  uint32_t colour_a, uint32_t colour_b) {
  // A sunken frame is the raised one with its two colours exchanged; the edges themselves do not
  // change.
  if (sunken) std::swap(colour_a, colour_b);
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  v[0] = {x1, y1, 0, colour_a};  // the y1 edge
  v[1] = {x2, y1, 0, colour_a};
  v[2] = {x2, y1, 0, colour_a};  // the x2 edge
  v[3] = {x2, y2, 0, colour_a};
  v[4] = {x1, y2, 0, colour_b};  // the y2 edge
  v[5] = {x2, y2, 0, colour_b};
  v[6] = {x1, y1, 0, colour_b};  // the x1 edge
  v[7] = {x1, y2, 0, colour_b};
  draw_colour(PT_LINELIST, 4, 8);
}

void GuiPainter::draw_crosshair(float x1, float y1, float x2, float y2, float dx, float dy,
                                uint32_t colour) {
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  // dx and dy are measured from the corner (x1, y1), not from the middle, so the crossing can sit
  // anywhere in the rectangle.
  v[0] = {x1, y1 + dy, 0, colour};
  v[1] = {x2, y1 + dy, 0, colour};
  v[2] = {x1 + dx, y1, 0, colour};
  v[3] = {x1 + dx, y2, 0, colour};
  draw_colour(PT_LINELIST, 2, 4);
}

void GuiPainter::draw_plus(float x, float y, float dx, float dy, uint32_t colour) {
  // The half sizes serve twice: they spread the rectangle around (x, y) and, as offsets from its
  // corner, lead back to (x, y) for the crossing.
  draw_crosshair(x - dx, y - dy, x + dx, y + dy, dx, dy, colour);
}

void GuiPainter::draw_spokes(float x, float y, float inner, float outer, uint32_t colour) {
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  for (int k = 0; k < 8; ++k) {
    // Eight spokes, 45 degrees apart. x is narrowed by 3/4, the inverse of the 4/3 by which
    // draw_rotated_quad stretches y, so both have the same proportions.
    float c = std::cos(k * kPi / 4) * 0.75f, s = std::sin(k * kPi / 4);
    v[2 * k] = {x + inner * c, y + inner * s, 0, colour};
    v[2 * k + 1] = {x + outer * c, y + outer * s, 0, colour};
  }
  draw_colour(PT_LINELIST, 8, 16);
}

void GuiPainter::draw_circle(float x, float y, float radius, uint32_t colour, int segments,
                             float start_angle, float x_factor) {
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  // A closed polyline of n segments takes n + 1 points of the scratch.
  int n = std::clamp(segments, 1, capacity - 1);
  for (int i = 0; i < n; ++i) {
    // The full turn is split evenly: 12 segments put the points 30 degrees apart, beginning at
    // start_angle.
    float a = start_angle + i * 2 * kPi / n;
    v[i] = {x + radius * x_factor * std::cos(a), y + radius * std::sin(a), 0, colour};
  }
  // Copied, not calculated, so rounding cannot leave a gap where the circle closes.
  v[n] = v[0];
  draw_colour(PT_LINESTRIP, n, n + 1);
}

void GuiPainter::draw_chevron(float x1, float y1, float x2, float y2, uint32_t colour) {
  // The shape is built on quarters of the box. In a box from 0 to 4 the arms start at x = 1 and x
  // = 3 between y = 2 and y = 3, and meet at x = 2 between y = 0 and y = 1, so the point is on the
  // y1 side.
  float w = (x2 - x1) / 4, h = (y2 - y1) / 4, m = (y1 + y2) / 2, cx = (x1 + x2) / 2;
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  v[0] = {x1 + w, m + h, 0, colour};
  v[1] = {x1 + w, m, 0, colour};
  v[2] = {cx, y1 + h, 0, colour};
  v[3] = {cx, y1, 0, colour};
  v[4] = {x2 - w, m + h, 0, colour};
  v[5] = {x2 - w, m, 0, colour};
  draw_colour(PT_TRIANGLESTRIP, 4, 6);
}

void GuiPainter::draw_x_mark(float x1, float y1, float x2, float y2, uint32_t colour) {
  // Half the stroke's offset in the coordinates of the call. It is fixed, so a larger mark gets
  // longer strokes but not thicker ones.
  constexpr float kDx = 0.00234375f, kDy = 0.0031245f;
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  // Each diagonal is a quad between two copies of it moved apart across it.
  auto quad = [&](int at, float ax, float ay, float bx, float by, float ox, float oy) {
    v[at + 0] = {ax - ox, ay + oy, 0, colour};
    v[at + 1] = {bx - ox, by + oy, 0, colour};
    v[at + 2] = {ax + ox, ay - oy, 0, colour};
    v[at + 3] = {ax + ox, ay - oy, 0, colour};
    v[at + 4] = {bx - ox, by + oy, 0, colour};
    v[at + 5] = {bx + ox, by - oy, 0, colour};
  };
  quad(0, x1, y1, x2, y2, kDx, kDy);
  // The second diagonal leans the other way, so the sign of its x offset is flipped; otherwise the
  // two copies would be shifted along the line and the stroke would lose its width.
  quad(6, x1, y2, x2, y1, -kDx, kDy);
  draw_colour(PT_TRIANGLELIST, 4, 12);
}

// A triangle pointing along one axis: its tip at the middle of the near side, its base on the far
// side; inset moves tip and base in by 0.35 of the extent along it and the base's ends by 0.25
// across it.
static void pointing_triangle(float tip, float base, float side1, float side2, bool inset,
                              float out[3][2], bool horizontal) {
  // Both extents are signed, so the inset works in either direction. With the tip at 10 and the
  // base at 0, along is -10 and the inset moves them to 6.5 and 3.5.
  float along = base - tip, across = side2 - side1;
  if (inset) {
    tip += 0.35f * along;
    base -= 0.35f * along;
    side1 += 0.25f * across;
    side2 -= 0.25f * across;
  }
  float mid = (side1 + side2) / 2;
  float points[3][2] = {{tip, mid}, {base, side1}, {base, side2}};
  for (int i = 0; i < 3; ++i) {
    // The points are worked out as (along, across); a vertical triangle only swaps the two
    // coordinates.
    out[i][0] = horizontal ? points[i][0] : points[i][1];
    out[i][1] = horizontal ? points[i][1] : points[i][0];
  }
}

void GuiPainter::fill_pointing_triangle(float tip, float base, float side1, float side2, bool inset,
                                        bool horizontal, uint32_t colour) {
  float p[3][2];
  pointing_triangle(tip, base, side1, side2, inset, p, horizontal);
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  for (int i = 0; i < 3; ++i) v[i] = {p[i][0], p[i][1], 0, colour};
  draw_colour(PT_TRIANGLELIST, 1, 3);
}

void GuiPainter::draw_triangle_left(float x1, float y1, float x2, float y2, uint32_t colour,
                                    bool inset) {
  fill_pointing_triangle(x1, x2, y1, y2, inset, true, colour);
}

void GuiPainter::draw_triangle_right(float x1, float y1, float x2, float y2, uint32_t colour,
                                     bool inset) {
  fill_pointing_triangle(x2, x1, y1, y2, inset, true, colour);
}

void GuiPainter::draw_triangle_up(float x1, float y1, float x2, float y2, uint32_t colour,
                                  bool inset) {
  // y grows upwards, so the tip of the upward triangle is at y2 and its base at y1;
  // draw_triangle_down passes them the other way round.
  fill_pointing_triangle(y2, y1, x1, x2, inset, false, colour);
}

void GuiPainter::draw_triangle_down(float x1, float y1, float x2, float y2, uint32_t colour,
                                    bool inset) {
  fill_pointing_triangle(y1, y2, x1, x2, inset, false, colour);
}

// A textured quad of four vertices as a strip or a fan; the texture is unset afterwards.
static void draw_textured_quad(RenderDevice& d, PrimitiveType type, const TexturedVertex q[4],
                               DeviceTexture* texture) {
  d.set_texture(0, texture);
  d.set_fvf(kTexturedFvf);
  d.draw_primitive_up(type, 2, q, sizeof(TexturedVertex));
  d.set_texture(0, nullptr);
}

void GuiPainter::draw_textured_rect_uv(float x1, float y1, float x2, float y2, float u1, float v1,
                                       float u2, float v2, uint32_t colour,
                                       DeviceTexture* texture) {
  RenderDevice* d = device();
  if (!d) return;
  TexturedVertex q[4] = {{x1, y1, 0, colour, u1, v1},
                         {x1, y2, 0, colour, u1, v2},
                         {x2, y1, 0, colour, u2, v1},
                         {x2, y2, 0, colour, u2, v2}};
  draw_textured_quad(*d, PT_TRIANGLESTRIP, q, texture);
}

void GuiPainter::draw_textured_rect(float x1, float y1, float x2, float y2, uint32_t colour,
                                    DeviceTexture* texture) {
  // Texture rows count from the top while y grows upwards, so v is 1 at y1 and 0 at y2 to keep the
  // picture upright.
  draw_textured_rect_uv(x1, y1, x2, y2, 0, 1, 1, 0, colour, texture);
}

void GuiPainter::draw_rotated_quad(float x, float y, float radius, float angle, uint32_t colour,
                                   DeviceTexture* texture) {
  RenderDevice* d = device();
  if (!d) return;
  // Corners from the top right, counter-clockwise, with the texture upright.
  static const float kUv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  TexturedVertex q[4];
  for (int k = 0; k < 4; ++k) {
    // The corners lie on the diagonals, hence the extra 45 degrees. radius is the distance from
    // centre to corner: at angle 0 a radius of 0.1 gives a width of about 0.141.
    float a = angle + kPi / 4 + k * kPi / 2;
    q[k] = {x + radius * std::cos(a),
            y + radius * 4.0f / 3.0f * std::sin(a),
            0,
            colour,
            kUv[k][0],
            kUv[k][1]};
  }
  draw_textured_quad(*d, PT_TRIANGLEFAN, q, texture);
}

void GuiPainter::draw_direction_arrow(float x, float y, float length, float angle,
                                      uint32_t colour) {
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  float half = length / 2, head = length / 4;
  // At angle 0 the arrow points towards larger y; a positive angle turns it counter-clockwise, so
  // a quarter turn points it towards smaller x. length is the whole shaft, centred on (x, y).
  float hx = x - half * std::sin(angle), hy = y + half * std::cos(angle) * 4.0f / 3.0f;
  v[0] = {hx, hy, 0, colour};
  v[1] = {x + half * std::sin(angle), y - half * std::cos(angle) * 4.0f / 3.0f, 0, colour};
  for (int side = 0; side < 2; ++side) {
    // 2.88 radians is about 165 degrees from the pointing direction, so both barbs run back from
    // the tip at some 15 degrees to the shaft.
    float b = angle + (side ? 2.88f : -2.88f);
    v[2 + 2 * side] = {hx, hy, 0, colour};
    v[3 + 2 * side] = {hx - head * std::sin(b), hy + head * std::cos(b) * 4.0f / 3.0f, 0, colour};
  }
  draw_colour(PT_LINELIST, 3, 6);
}

void GuiPainter::draw_tooltip(float x1, float y1, float x2, float y2, const char* text) {
  // Drawn from back to front: ground, frame, text. The alpha of 0xC0 lets the scene through only
  // while the device has alpha blending on.
  fill_rect(x1, y1, x2, y2, 0xC0FFFF80u);
  frame_rect(x1, y1, x2, y2, 0xC0000000u);
  draw_text_font(x1, y1, x2, y2, text, 0xFF000000u, 1, 1, FONT_NORMAL, TEXT_CENTRE);
}

// Lines in the world take the plain white material and no texture.
static void set_white_material(RenderDevice& d) {
  // Set before lines in the world because with lighting on they would otherwise take the material
  // of the last object drawn.
  DeviceMaterial white;
  white.diffuse = white.ambient = {1, 1, 1, 1};
  d.set_material(white);
}

void GuiPainter::draw_cross_3d(float x, float y, float z, float d, uint32_t colour) {
  RenderDevice* dev = device();
  if (!dev) return;
  set_white_material(*dev);
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  // d is half the length of each arm, so every line is 2 * d long and passes through (x, y, z).
  v[0] = {x - d, y, z, colour};
  v[1] = {x + d, y, z, colour};
  v[2] = {x, y - d, z, colour};
  v[3] = {x, y + d, z, colour};
  v[4] = {x, y, z - d, colour};
  v[5] = {x, y, z + d, colour};
  draw_colour(PT_LINELIST, 3, 6);
}

void GuiPainter::draw_wire_box(float x1, float y1, float z1, float x2, float y2, float z2,
                               uint32_t colour, float drop_height) {
  RenderDevice* dev = device();
  if (!dev) return;
  set_white_material(*dev);
  // One strip over all twelve edges: the bottom square, up, the top square, then the three
  // remaining uprights walked down and up.
  const float path[][3] = {{x1, y1, z1}, {x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2},
                           {x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y2, z2},
                           {x1, y2, z2}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1},
                           {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}, {x1, y1, z2}};
  // Sixteen points give fifteen lines: twelve edges plus three that are walked a second time so
  // the strip never has to be broken.
  constexpr int kPoints = sizeof path / sizeof path[0];
  int capacity = 0;
  ColourVertex* v = colour_vertices(capacity);
  for (int i = 0; i < kPoints; ++i) v[i] = {path[i][0], path[i][1], path[i][2], colour};
  draw_colour(PT_LINESTRIP, kPoints - 1, kPoints);
  // The drop line from the box's origin to the ground, in world coordinates.
  float world[16];
  // Copied because set_transform below changes the matrix that the returned pointer refers to, and
  // the original is needed again for restoring.
  std::memcpy(world, dev->transform(TS_WORLD), sizeof world);
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  dev->set_transform(TS_WORLD, kIdentity);
  // Elements 12 to 14 are the translation, which is where the box's local origin lies in the
  // world. The lower end is at world height -drop_height, not that far below the box.
  v[0] = {world[12], world[13], world[14], colour};
  v[1] = {world[12], -drop_height, world[14], colour};
  draw_colour(PT_LINELIST, 1, 2);
  // Later drawing of the same object still relies on the caller's world matrix.
  dev->set_transform(TS_WORLD, world);
}

// Clip planes are given in world space while the rectangle is in local coordinates, so each edge
// is carried over with the world matrix in force now. Changing the matrix later does not move the
// clipping.
void GuiPainter::set_clip_rect(float x1, float y1, float x2, float y2) {
  RenderDevice* d = device();
  if (!d) return;
  const float* m = d->transform(TS_WORLD);
  auto plane = [&](int index, const float* axis, float along, float sign) {
    float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // An axis scaled to nothing would otherwise divide by zero.
    if (len <= 0) len = 1;
    float n[3] = {sign * axis[0] / len, sign * axis[1] / len, sign * axis[2] / len};
    // A point on the edge. The axis is used at full length here because along is in local units,
    // while the normal above has length 1.
    float p[3] = {m[12] + along * axis[0], m[13] + along * axis[1], m[14] + along * axis[2]};
    // A point is kept where the equation gives zero or more. With an identity matrix and y1 = -0.5
    // plane 0 is (0, 1, 0, 0.5), which is zero exactly at y = -0.5.
    float eq[4] = {n[0], n[1], n[2], -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2])};
    d->set_clip_plane(index, eq);
  };
  plane(0, m + 4, y1, 1);   // keeps y >= y1
  plane(1, m + 4, y2, -1);  // keeps y <= y2
  plane(2, m, x1, 1);       // keeps x >= x1
  plane(3, m, x2, -1);      // keeps x <= x2
  // One bit per plane, 0 to 3. Clipping stays on for all later drawing until clear_clip_rect.
  d->set_render_state(RS_CLIPPLANEENABLE, 0xF);
}

void GuiPainter::clear_clip_rect() {
  if (RenderDevice* d = device()) d->set_render_state(RS_CLIPPLANEENABLE, 0);
}

// --- the start-up splash ----------------------------------------------------------------------

void GuiPainter::open_gdi_splash() {
  if (gdi_splash_open) return;
  gdi_splash_open = 1;
  // Black is the fallback; it is replaced only by a picture that decodes and has exactly the
  // splash size, because compose_splash copies it pixel for pixel.
  splash_bitmap.assign(static_cast<size_t>(kSplashWidth) * kSplashHeight, 0xFF000000u);
  ResourceBytes bytes = find_resource(kBitmapSplash, ResourceType::bitmap);
  Image picture;
  if (bytes.found() && decode_image(bytes.data, bytes.size, "splash", picture) &&
      picture.width == kSplashWidth && picture.height == kSplashHeight)
    splash_bitmap = picture.plane(0, 0);
  splash_font.open(nullptr, kSplashFontPixels, true, true, false);
  // Named apart from the main window, which opens under the program's name.
  char title[64];
  std::snprintf(title, sizeof title, "Starting %s", g_d3d_app ? g_d3d_app->title : "");
  // Without a platform the splash still counts as open, but no window appears.
  if (g_platform) g_platform->open_splash(title, kSplashWidth, kSplashHeight);
}

// out must hold kSplashWidth * kSplashHeight pixels. The stored picture is never drawn on, so each
// message starts from a fresh copy and leaves no trace of the one before.
void GuiPainter::compose_splash(const char* text, uint32_t* out) {
  if (!out) return;
  // The stored picture is empty before opening and after closing; black takes its place then.
  if (splash_bitmap.size() == static_cast<size_t>(kSplashWidth) * kSplashHeight)
    std::copy(splash_bitmap.begin(), splash_bitmap.end(), out);
  else std::fill(out, out + kSplashWidth * kSplashHeight, 0xFF000000u);
  for (int y = kStripTop; y < kStripBottom; ++y)
    std::fill(out + y * kSplashWidth + kStripLeft, out + y * kSplashWidth + kStripRight,
              kStripColour);
  // White text from the top left of its rectangle, cut at the strip's right edge.
  constexpr int kTextWidth = kStripRight - kSplashTextLeft, kTextHeight = kStripBottom - kStripTop;
  // One byte per pixel of the text rectangle, 160 by 20. The text is gathered here first and
  // blended over the strip afterwards.
  uint8_t coverage[kTextWidth * kTextHeight] = {};
  int x = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
       *p && x < kTextWidth; ++p) {
    int cx = 0, cy = 0;
    splash_font.extent(*p, cx, cy);
    splash_font.draw(*p, x, 0, coverage, kTextWidth, kTextHeight);
    // The pen moves by the character's cell width. The loop ends once it passes the right edge, so
    // the last character may be drawn only in part.
    x += cx;
  }
  for (int y = 0; y < kTextHeight; ++y)
    for (int i = 0; i < kTextWidth; ++i) {
      uint32_t& pixel = out[(kStripTop + y) * kSplashWidth + kSplashTextLeft + i];
      pixel = blend(0xFFFFFFFFu, pixel, coverage[y * kTextWidth + i]);
    }
}

void GuiPainter::draw_gdi_splash(const char* text) {
  // Messages before opening or after closing are ignored, so callers need not track the splash's
  // state.
  if (!gdi_splash_open) return;
  std::vector<uint32_t> picture(static_cast<size_t>(kSplashWidth) * kSplashHeight);
  compose_splash(text, picture.data());
  if (g_platform) g_platform->show_splash(picture.data());
}

void GuiPainter::close_gdi_splash() {
  // Closing twice does nothing, which lets the destructor call this whether or not the splash was
  // closed earlier.
  if (!gdi_splash_open) return;
  gdi_splash_open = 0;
  if (g_platform) g_platform->close_splash();
  splash_bitmap.clear();
  splash_font.close();
}
