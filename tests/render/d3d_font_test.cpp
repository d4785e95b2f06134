// Texture fonts on the real OpenGL device: glyph texture sizes, measuring, colour bytes,
// clipping, wrapping and batching, checked by the pixels they draw.

#include "render/d3d_font.h"

#include "render/offscreen_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 256, kHeight = 128;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct FontTest : OffscreenDevice {
  FontTest() : OffscreenDevice(kWidth, kHeight) {}

  void SetUp() override {
    OffscreenDevice::SetUp();
    if (HasFatalFailure()) return;
    set_2d_states();
    set_text_palette(true);
  }
  void TearDown() override {
    font.reset();
    OffscreenDevice::TearDown();
  }

  D3DFont& make(int points, unsigned flags = 0) {
    font = std::make_unique<D3DFont>("NULL", points, flags);
    EXPECT_TRUE(font->create_device_objects()) << app->log_buffer();
    return *font;
  }
  void clear() { d->clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0); }

  // Width of character c in device units at scale 1.
  float glyph_width(unsigned char c) const {
    const float* g = font->glyphs[c - 32];
    return (g[2] - g[0]) * font->texture_width * 2.0f / kWidth;
  }
  float line_height() const {
    const float* g = font->glyphs[0];
    return (g[3] - g[1]) * font->texture_height * 2.0f / kHeight;
  }
  static int px(float x) { return static_cast<int>((x + 1) / 2 * kWidth); }
  static int py(float y) { return static_cast<int>((1 - y) / 2 * kHeight); }
  // Pixels brighter than the black background in device rectangle (x1, y1)-(x2, y2), y up.
  int ink(float x1, float y1, float x2, float y2, int channel_shift = -1) const {
    int n = 0;
    for (int y = std::max(0, py(y2)); y < std::min(kHeight, py(y1)); ++y)
      for (int x = std::max(0, px(x1)); x < std::min(kWidth, px(x2)); ++x) {
        uint32_t p = pixels[static_cast<size_t>(y) * kWidth + x];
        if (channel_shift < 0 ? (p & 0xFFFFFF) != 0 : ((p >> channel_shift) & 255) > 100) ++n;
      }
    return n;
  }

  std::unique_ptr<D3DFont> font;
};

TEST_F(FontTest, TextureSizesFollowThePointSizeAndEveryGlyphFits) {
  struct Case {
    int points;
    unsigned flags;
    unsigned min_size;
  } cases[] = {
      {10, 0, 256},
      {21, 0, 512},
      {41, 0, 1024},
      // 18 points asks for 256 texels, which its glyphs overflow: the texture grows.
      {18, 0, 512},
      {18, FONT_BOLD, 512},
      // The rest of the painter's six fonts.
      {10, FONT_BOLD, 256},
      {10, FONT_FIXED, 256},
      {12, FONT_BOLD, 256},
      {8, 0, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " pt, flags " << c.flags);
    D3DFont& f = make(c.points, c.flags);
    EXPECT_EQ(f.texture_width, f.texture_height);
    EXPECT_EQ(f.texture_width, c.min_size);
    for (int i = 0; i < kFontGlyphs; ++i) {
      EXPECT_GE(f.glyphs[i][0], 0.0f);
      EXPECT_LE(f.glyphs[i][2], 1.0f) << "character " << i + 32;
      EXPECT_LE(f.glyphs[i][3], 1.0f) << "character " << i + 32;
    }
  }
}

TEST_F(FontTest, MeasuringCountsWidestLineAndLines) {
  D3DFont& f = make(10);
  TextSize two, bc, a, empty, accented;
  ASSERT_TRUE(f.measure_text("A\nBC", &two));
  f.measure_text("BC", &bc);
  f.measure_text("A", &a);
  f.measure_text("", &empty);
  f.measure_text("\xC0\xE9\xFC", &accented);
  EXPECT_EQ(two.width, bc.width);
  EXPECT_GT(bc.width, a.width);
  EXPECT_EQ(two.height, 2 * a.height);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, a.height);
  EXPECT_GT(accented.width, 0);
  EXPECT_FALSE(f.measure_text(nullptr, &empty));
  EXPECT_FALSE(f.measure_text("x", nullptr));
  // Colour bytes take no room.
  TextSize coloured, plain;
  f.measure_text(
      "\x15red\x14"
      "black",
      &coloured);
  f.measure_text("redblack", &plain);
  EXPECT_EQ(coloured.width, plain.width);
}

TEST_F(FontTest, ColourBytesSwitchThePaletteColourInMidLine) {
  D3DFont& f = make(18);
  clear();
  // White text whose first half the byte 21 turns red and whose second half 23 turns blue.
  ASSERT_TRUE(f.draw_text(-1, -0.2f, 1, 1, "\x15MMMM\x17MMMM", 0, 0, 0, 1, 1, kWhite));
  read();
  float w = 4 * glyph_width('M');
  float top = -0.2f + line_height();
  EXPECT_GT(ink(-1, -0.2f, -1 + w, top, 16), 50) << "red in the first half";
  EXPECT_EQ(ink(-1, -0.2f, -1 + w, top, 0), 0) << "no blue in the first half";
  EXPECT_GT(ink(-1 + w, -0.2f, -1 + 2 * w, top, 0), 50) << "blue in the second half";
  EXPECT_EQ(ink(-1 + w, -0.2f, -1 + 2 * w, top, 16), 0) << "no red in the second half";
  EXPECT_EQ(ink(-1 + 2 * w + 0.02f, -1, 1, 1), 0) << "the colour bytes took no room";
  // The dark table gives byte 20 white instead of black.
  set_text_palette(false);
  EXPECT_EQ(g_text_palette[0], 0xFFFFFFFFu);
  EXPECT_EQ(g_text_palette[2], 0xFF0FF000u);
  set_text_palette(true);
  EXPECT_EQ(g_text_palette[0], 0xFF000000u);
}

TEST_F(FontTest, GlyphCentredOutsideTheClipIsSkippedButTheNextStillAdvances) {
  D3DFont& f = make(18);
  float gw = glyph_width('M');
  float top = -0.2f + line_height();
  // Started 0.6 of a glyph left of the rectangle: the first glyph's centre lies outside.
  clear();
  f.draw_text(-0.5f, -0.2f, 1, 1, "MM", 0, -0.6f * gw, 0, 1, 1, kWhite);
  read();
  EXPECT_EQ(ink(-0.5f - 0.6f * gw, -1, -0.5f + 0.35f * gw, 1), 0) << "the first glyph is not drawn";
  EXPECT_GT(ink(-0.5f + 0.45f * gw, -0.2f, -0.5f + 1.35f * gw, top), 20)
      << "the second is, one glyph on";
  // Started 0.4 of a glyph left: the centre lies inside and the glyph is drawn.
  clear();
  f.draw_text(-0.5f, -0.2f, 1, 1, "MM", 0, -0.4f * gw, 0, 1, 1, kWhite);
  read();
  EXPECT_GT(ink(-0.5f - 0.4f * gw, -0.2f, -0.5f + 0.55f * gw, top), 20);
}

TEST_F(FontTest, WrapContinuesOnTheNextLineLetterByLetter) {
  D3DFont& f = make(10);
  float gw = glyph_width('M'), lh = line_height();
  float right = -1 + 3.5f * gw;  // room for three glyphs
  // The rectangle spans the view in height; the text starts at y 0.5 within it.
  clear();
  f.draw_text(-1, -1, right, 1, "MMMMM", TEXT_WRAP, 0, 1.5f, 1, 1, kWhite);
  read();
  EXPECT_EQ(ink(right, -1, 1, 1), 0) << "nothing past the right edge";
  EXPECT_GT(ink(-1, 0.5f, -1 + 3 * gw, 0.5f + lh), 30) << "three on the first line";
  EXPECT_GT(ink(-1, 0.5f - lh, -1 + 2 * gw, 0.5f), 20) << "two on the next, from the start";
  EXPECT_EQ(ink(-1 + 2.2f * gw, 0.5f - lh, 1, 0.5f - 0.1f * lh), 0) << "and no more";
  // Without the flag the text runs on and the glyphs past the edge are clipped.
  clear();
  f.draw_text(-1, -1, right, 1, "MMMMM", 0, 0, 1.5f, 1, 1, kWhite);
  read();
  EXPECT_EQ(ink(-1, -1, 1, 0.5f - 0.1f * lh), 0) << "a single line";
}

TEST_F(FontTest, CentredTextOfSeveralLinesHangsAroundTheCentre) {
  D3DFont& f = make(10);
  clear();
  f.draw_text(-1, -1, 1, 1, "MMM\nMMM", TEXT_CENTRE, 0, 0, 1, 1, kWhite);
  read();
  float lh = line_height(), w = 3 * glyph_width('M');
  // The first line's bottom edge at the centre minus half the height: the lines lie at
  // -lh..0 and -2lh..-lh, wholly below the centre line.
  EXPECT_GT(ink(-w / 2, -lh, w / 2, 0), 30);
  EXPECT_GT(ink(-w / 2, -2 * lh, w / 2, -lh), 30);
  EXPECT_EQ(ink(-1, 0.05f, 1, 1), 0);
}

TEST_F(FontTest, BatchesDrawWhatDrawTextDrawsAndDropWhatDoesNotFit) {
  D3DFont& f = make(10);
  clear();
  f.draw_text(-1, 0, 1, 1, "Batch", 0, 0, 0, 1, 1, kWhite);
  read();
  std::vector<uint32_t> drawn = pixels;
  clear();
  f.begin_batch();
  f.batch_text_in_rect(-1, 0, 1, 1, "Batch", 0, 0, 0, 1, 1, kWhite);
  EXPECT_EQ(f.batch_triangles, 10);
  ASSERT_TRUE(f.flush_batch());
  EXPECT_EQ(f.batch_triangles, 0);
  read();
  EXPECT_EQ(pixels, drawn);
  // The store holds 10,240 glyphs; the rest are dropped and nothing is written past it.
  std::string long_text(10300, 'x');
  f.begin_batch();
  f.batch_text(-1, 0, long_text.c_str(), kWhite, 0.01f, 0.01f);
  EXPECT_EQ(f.batch_triangles, 2 * 10240);
  EXPECT_EQ(f.batch_next, kFontBatchVertices);
  f.begin_batch();
}

}  // namespace
