/*
 * Rasterises one face into a single texture and turns strings into textured quads cut from it.
 * create_device_objects has to succeed first, because measuring and placing read the glyph
 * rectangles and texture size it stores. Immediate and batched drawing share one path:
 * start_placement turns the rectangle and format into a pen position, then place_glyphs walks the
 * string and hands each visible quad to a sink. The sink decides what happens next: DrawSink sends
 * chunks to the device, BatchSink fills the font's own vertex store, which waits for flush_batch.
 */
#include "render/d3d_font.h"

#include "platform/glyph_rasteriser.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

static const char* kSource = "d3d_font";

namespace {

// Entry i belongs to byte 20 + i, so byte 21 gives red on a light background and orange on a dark
// one. The last five entries are black in both tables.
constexpr uint32_t kLightPalette[kTextPaletteSize] = {
    0xFF000000u, 0xFFFF0000u, 0xFF00A000u, 0xFF0000FFu, 0xFF808080u, 0xFF00FFFFu,
    0xFFFF00FFu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
constexpr uint32_t kDarkPalette[kTextPaletteSize] = {
    0xFFFFFFFFu, 0xFFFF8000u, 0xFF0FF000u, 0xFF00C0FFu, 0xFFC0C0C0u, 0xFF00FFFFu,
    0xFFFF00FFu, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};

// Must describe TextVertex field for field: position, colour, one pair of texture coordinates. The
// position is untransformed, so the device's current transforms apply to text.
constexpr uint32_t kTextFvf = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;
constexpr int kFirstGlyph = 32;
constexpr uint8_t kFirstColourByte = 20, kLastColourByte = 31;
// Glyphs drawn at once by draw_text before the next chunk; any text length draws without
// allocating.
constexpr int kDrawChunkVertices = 6 * 256;

// The texture side the point size asks for.
unsigned wanted_texture_size(int height) { return height > 40 ? 1024 : height > 20 ? 512 : 256; }

// Lays characters 32..255 out in rows of a width x height texture, one texel apart; false when
// they do not all fit.
bool lay_out(GlyphRasteriser& glyphs, unsigned width, unsigned height, float rects[][4],
             int cells[][2]) {
  int x = 0, y = 0;
  for (int i = 0; i < kFontGlyphs; ++i) {
    int cx = 0, cy = 0;
    glyphs.extent(static_cast<uint8_t>(kFirstGlyph + i), cx, cy);
    // The test includes the one-texel gap, so neighbouring glyphs do not bleed into each other
    // under linear filtering. The row step is the height of the glyph that opens the new row,
    // which counts on one cell height for the whole face.
    if (x + cx + 1 > static_cast<int>(width)) {
      x = 0;
      y += cy + 1;
    }
    // Gives up at the first glyph that does not fit. Entries before it are already written; a
    // retry at a larger size starts again from the first glyph and overwrites them.
    if (y + cy > static_cast<int>(height) || cx + 1 > static_cast<int>(width)) return false;
    cells[i][0] = x;
    cells[i][1] = y;
    // The gap is left out of the rectangle. A glyph 10 texels wide at x = 32 in a 256-texel row
    // gets u from 0.125 to 0.1640625, and the next one starts at texel 43.
    rects[i][0] = static_cast<float>(x) / width;
    rects[i][1] = static_cast<float>(y) / height;
    rects[i][2] = static_cast<float>(x + cx) / width;
    rects[i][3] = static_cast<float>(y + cy) / height;
    x += cx + 1;
  }
  return true;
}

// White with the top four bits of the coverage as alpha, or all zero.
void fill_glyph_texture(DeviceTexture& texture, const uint8_t* coverage) {
  LockedRect rect;
  if (!texture.lock(0, rect)) return;
  int w = texture.width(), h = texture.height();
  for (int y = 0; y < h; ++y) {
    // The pitch is in bytes and may exceed two bytes per texel times the width, so rows are
    // stepped in bytes before the cast.
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch);
    for (int x = 0; x < w; ++x) {
      // The coverage rows are as wide as the texture, without padding. Coverage 200 gives alpha 12
      // and the texel 0xCFFF; anything below 16 gives 0.
      unsigned a = coverage[static_cast<size_t>(y) * w + x] >> 4;
      row[x] = a ? static_cast<uint16_t>((a << 12) | 0x0FFFu) : 0;
    }
  }
  texture.unlock(0);
}

// Toward zero onto a multiple of step, as the text start is snapped to the pixel grid.
float snap(float v, float step) { return step > 0 ? v - std::fmod(v, step) : v; }

}  // namespace

uint32_t g_text_palette[kTextPaletteSize] = {0xFF000000u, 0xFFFF0000u, 0xFF00A000u, 0xFF0000FFu,
                                             0xFF808080u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFF000000u,
                                             0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};

// Colour bytes are looked up while glyphs are placed, so a switch affects later texts only; quads
// already queued keep their colours.
void set_text_palette(bool light) {
  std::memcpy(g_text_palette, light ? kLightPalette : kDarkPalette, sizeof g_text_palette);
}

// Where the next glyph goes and what bounds it, in normalised device coordinates.
struct D3DFont::Placement {
  // (x, y) is the lower left corner of the next glyph; start_x is where every new line begins.
  float x = 0, y = 0, start_x = 0;
  float left = 0, right = 0, bottom = 0, top = 0;
  float glyph_x = 0, glyph_y = 0;  // texels to device units, with the caller's scale
  // start_placement sets wrap from the format, but clip stays off unless the caller turns it on.
  bool clip = false, wrap = false;
};

// Receives the quads of a text.
class D3DFont::QuadSink {
 public:
  virtual ~QuadSink() = default;
  virtual void add(const TextVertex quad[6]) = 0;
};

// Appends to the font's store while six more vertices fit; a glyph that does not is dropped.
class D3DFont::BatchSink : public D3DFont::QuadSink {
 public:
  explicit BatchSink(D3DFont& font) : font_(font) {}
  void add(const TextVertex quad[6]) override {
    if (font_.batch_next + 6 > kFontBatchVertices) return;
    std::copy(quad, quad + 6, font_.vertices + font_.batch_next);
    // Both counters move together, three vertices to a triangle, because flush_batch draws by the
    // triangle count alone.
    font_.batch_next += 6;
    font_.batch_triangles += 2;
  }

 private:
  D3DFont& font_;
};

// Collects quads and draws them as triangle lists, a chunk at a time.
class D3DFont::DrawSink : public D3DFont::QuadSink {
 public:
  explicit DrawSink(RenderDevice& device) : device_(device) {}
  ~DrawSink() override { flush(); }
  void add(const TextVertex quad[6]) override {
    // The chunk holds exactly 256 glyphs, so a flush never splits a quad.
    if (count_ + 6 > kDrawChunkVertices) flush();
    std::copy(quad, quad + 6, chunk_ + count_);
    count_ += 6;
  }
  void flush() {
    if (count_ > 0)
      device_.draw_primitive_up(PT_TRIANGLELIST, count_ / 3, chunk_, sizeof(TextVertex));
    count_ = 0;
  }

 private:
  RenderDevice& device_;
  TextVertex chunk_[kDrawChunkVertices];
  int count_ = 0;
};

// Only records the request; nothing is rasterised until create_device_objects. A null face becomes
// an empty name and a long one is cut at 79 characters.
D3DFont::D3DFont(const char* face_name, int points, unsigned font_flags)
    : height(points), flags(font_flags) {
  std::snprintf(face, sizeof face, "%s", face_name ? face_name : "");
}

D3DFont::~D3DFont() { release_device_objects(); }

// Can be called repeatedly. The glyph rectangles and texture size stay, so measure_text still
// works afterwards.
void D3DFont::release_device_objects() {
  delete glyph_texture;
  glyph_texture = nullptr;
}

// Starts by dropping the old texture, so a repeated call does not leak, and a failure leaves
// glyph_texture null.
bool D3DFont::create_device_objects() {
  release_device_objects();
  if (!g_d3d_app || !g_d3d_app->device) return false;
  D3DApp& app = *g_d3d_app;
  unsigned wanted = wanted_texture_size(height);
  unsigned max_size =
      app.max_texture_size > 0 ? static_cast<unsigned>(app.max_texture_size) : wanted;
  unsigned size = std::min(wanted, max_size);
  // A device limit below the wanted size shrinks the glyphs instead. At 24 points 512 is wanted;
  // with a limit of 256 the scale is 0.5, the resolution 48 and the glyph height 16 pixels instead
  // of 32.
  text_scale = size < wanted ? static_cast<float>(size) / wanted : 1.0f;
  GlyphRasteriser raster;
  // Points to pixels at the screen's resolution, to the nearest integer.
  int dpi = static_cast<int>(kScreenDpi * text_scale);
  int pixels = (height * dpi + 36) / 72;
  if (!raster.open(face, pixels, flags & FONT_BOLD, flags & FONT_ITALIC, flags & FONT_FIXED))
    return false;
  // Large bold faces need more room than the point size gives: the texture grows until every
  // glyph fits (up to the device's limit, where the last rows are cut).
  int cells[kFontGlyphs][2] = {};
  while (!lay_out(raster, size, size, glyphs, cells) && size * 2 <= max_size) size *= 2;
  // Set only after the layout has settled, because the rectangles are fractions of this size and
  // are multiplied by it to get texels back.
  texture_width = texture_height = size;
  Result result = RESULT_OK;
  glyph_texture =
      app.device->create_texture(size, size, 1, FMT_A4R4G4B4, TexturePool::managed, &result);
  // A null texture counts as a failure even when the device reported success, so a general error
  // code is passed on for the log.
  if (!QV_CHECK(glyph_texture ? RESULT_OK : (result != RESULT_OK ? result : E_FAIL_RESULT),
                kSource))
    return false;
  std::vector<uint8_t> coverage(static_cast<size_t>(size) * size, 0);
  for (int i = 0; i < kFontGlyphs; ++i)
    raster.draw(static_cast<uint8_t>(kFirstGlyph + i), cells[i][0], cells[i][1], coverage.data(),
                size, size);
  fill_glyph_texture(*glyph_texture, coverage.data());
  return true;
}

// Bytes below 32 add no width and wrapping is not considered. With glyphs 7 texels wide and 16
// high, "ab", a newline and "c" measure 14 by 32; an empty text is 0 wide and one line high.
bool D3DFont::measure_text(const char* text, TextSize* size) const {
  if (!text || !size) return false;
  const float* space = glyphs[0];
  float line = (space[3] - space[1]) * texture_height;
  float width = 0, widest = 0;
  int lines = 1;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\n') {
      ++lines;
      width = 0;
    } else if (*p >= kFirstGlyph) {
      const float* g = glyphs[*p - kFirstGlyph];
      width += (g[2] - g[0]) * texture_width;
      widest = std::max(widest, width);
    }
  }
  size->width = static_cast<int>(widest);
  size->height = static_cast<int>(lines * line);
  return true;
}

bool D3DFont::start_placement(float x1, float y1, float x2, float y2, const char* text,
                              unsigned format, float dx, float dy, float scale_x, float scale_y,
                              Placement& at) const {
  if (!text || !g_d3d_app || !g_d3d_app->device) return false;
  const Viewport& view = g_d3d_app->device->viewport();
  // An empty viewport counts as one pixel, so the divisions below stay defined.
  float w = view.width > 0 ? static_cast<float>(view.width) : 1.0f;
  float h = view.height > 0 ? static_cast<float>(view.height) : 1.0f;
  // Only the starting corner is snapped. With a width of 1000, 0.5 becomes 499 steps of 0.001001,
  // or 0.499499.
  x1 = snap(x1, 1.001f / w);
  y1 = snap(y1, 1.001f / h);
  // The corners may come in any order; the bounds used for clipping and wrapping are sorted here.
  at.left = std::min(x1, x2);
  at.right = std::max(x1, x2);
  at.bottom = std::min(y1, y2);
  at.top = std::max(y1, y2);
  // The viewport spans 2 units, so at scale 1 a texel covers one pixel. In an 800-pixel viewport a
  // 10-texel glyph is 0.025 wide.
  at.glyph_x = scale_x * 2.0f / w;
  at.glyph_y = scale_y * 2.0f / h;
  TextSize size;
  if (format & (TEXT_CENTRE | TEXT_CENTRE_VERTICAL)) measure_text(text, &size);
  if (format & TEXT_CENTRE) {
    // Half the text's width is width / w, because a pixel is 2 / w. An 80-texel text in 800 pixels
    // starts 0.1 left of the middle. The dx and dy offsets are ignored when centring.
    at.x = (x1 + x2) / 2 - scale_x * size.width / w;
    at.y = (y1 + y2) / 2 - scale_y * size.height / h;
  } else if (format & TEXT_CENTRE_VERTICAL) {
    at.x = x1;
    at.y = (y1 + y2) / 2 - scale_y * size.height / h;
  } else {
    at.x = x1 + dx;
    at.y = y1 + dy;
  }
  // Taken after alignment, so the lines of a centred text share one left edge.
  at.start_x = at.x;
  at.wrap = format & TEXT_WRAP;
  return true;
}

void D3DFont::place_glyphs(const char* text, Placement& at, uint32_t colour, QuadSink& sink) const {
  const float* space = glyphs[0];
  float line = at.glyph_y * (space[3] - space[1]) * texture_height;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    if (c == '\n') {
      // y grows upwards, so a new line subtracts.
      at.y -= line;
      at.x = at.start_x;
      continue;
    }
    if (c >= kFirstColourByte && c <= kLastColourByte) {
      // The new colour holds across line breaks until the next colour byte or the end of this
      // text.
      colour = g_text_palette[c - kFirstColourByte];
      continue;
    }
    if (c < kFirstGlyph) continue;
    const float* g = glyphs[c - kFirstGlyph];
    float gw = at.glyph_x * (g[2] - g[0]) * texture_width;
    float gh = at.glyph_y * (g[3] - g[1]) * texture_height;
    // Breaks come before any glyph, not between words. A glyph wider than the rectangle is still
    // placed after the break.
    if (at.wrap && at.x + gw > at.right) {
      at.y -= line;
      at.x = at.start_x;
    }
    float cx = at.x + gw / 2, cy = at.y + gh / 2;
    // Glyphs are kept or dropped whole, judged by their centre, so one may stick out by up to half
    // its size. With right at 1.0, a glyph 0.02 wide at 0.985 is drawn and ends at 1.005.
    bool inside = cx >= at.left && cx <= at.right && cy >= at.bottom && cy <= at.top;
    if (!at.clip || inside) {
      float x2 = at.x + gw, y2 = at.y + gh;
      // Bottom edge v2, top edge v1; u1 left, u2 right.
      TextVertex quad[6] = {{at.x, at.y, 0, colour, g[0], g[3]}, {at.x, y2, 0, colour, g[0], g[1]},
                            {x2, at.y, 0, colour, g[2], g[3]},   {x2, at.y, 0, colour, g[2], g[3]},
                            {at.x, y2, 0, colour, g[0], g[1]},   {x2, y2, 0, colour, g[2], g[1]}};
      sink.add(quad);
    }
    // Clipped glyphs advance the pen too, which keeps the rest of the line in place.
    at.x += gw;
  }
}

void D3DFont::set_glyph_states(RenderDevice& device, bool linear) const {
  device.set_texture(0, glyph_texture);
  uint32_t filter = linear ? TEXF_LINEAR : TEXF_POINT;
  device.set_sampler_state(0, SAMP_MINFILTER, filter);
  device.set_sampler_state(0, SAMP_MAGFILTER, filter);
  // The glyph texture has a single level, so there is nothing to filter between.
  device.set_sampler_state(0, SAMP_MIPFILTER, TEXF_NONE);
  device.set_fvf(kTextFvf);
}

// Puts back fixed values, not the ones found before. With mipmaps off the mip filter stays at
// none.
void D3DFont::restore_states(RenderDevice& device) const {
  device.set_sampler_state(0, SAMP_MINFILTER, TEXF_LINEAR);
  device.set_sampler_state(0, SAMP_MAGFILTER, TEXF_LINEAR);
  if (g_d3d_app->use_mipmaps) device.set_sampler_state(0, SAMP_MIPFILTER, TEXF_LINEAR);
  device.set_texture(0, nullptr);
}

bool D3DFont::draw_text(float x1, float y1, float x2, float y2, const char* text, unsigned format,
                        float dx, float dy, float scale_x, float scale_y, uint32_t colour) {
  Placement at;
  if (!start_placement(x1, y1, x2, y2, text, format, dx, dy, scale_x, scale_y, at)) return false;
  at.clip = true;
  RenderDevice& device = *g_d3d_app->device;
  set_glyph_states(device, format & TEXT_LINEAR);
  {
    // The inner scope matters: the sink's destructor draws the last chunk, which must happen while
    // the glyph texture and filters are still set.
    DrawSink sink(device);
    place_glyphs(text, at, colour, sink);
  }
  restore_states(device);
  return true;
}

void D3DFont::begin_batch() {
  batch_next = 0;
  batch_triangles = 0;
}

void D3DFont::batch_text(float x, float y, const char* text, uint32_t colour, float scale_x,
                         float scale_y) {
  Placement at;
  // The point is passed as an empty rectangle; clipping stays off, otherwise it would drop the
  // glyphs.
  if (!start_placement(x, y, x, y, text, 0, 0, 0, scale_x, scale_y, at)) return;
  BatchSink sink(*this);
  place_glyphs(text, at, colour, sink);
}

void D3DFont::batch_text_in_rect(float x1, float y1, float x2, float y2, const char* text,
                                 unsigned format, float dx, float dy, float scale_x, float scale_y,
                                 uint32_t colour) {
  Placement at;
  if (!start_placement(x1, y1, x2, y2, text, format, dx, dy, scale_x, scale_y, at)) return;
  at.clip = true;
  BatchSink sink(*this);
  place_glyphs(text, at, colour, sink);
}

// Without a device the queue is kept. The store does not remember formats, so batched text is
// drawn with point filtering even when queued with TEXT_LINEAR.
bool D3DFont::flush_batch() {
  if (!g_d3d_app || !g_d3d_app->device) return false;
  RenderDevice& device = *g_d3d_app->device;
  set_glyph_states(device, false);
  if (batch_triangles > 0)
    device.draw_primitive_up(PT_TRIANGLELIST, batch_triangles, vertices, sizeof(TextVertex));
  begin_batch();
  restore_states(device);
  return true;
}
