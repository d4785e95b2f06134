// The painter on the real OpenGL device: its shapes and texts by the pixels they draw, its
// resources, and the splash picture it composes.

#include "render/gui_painter.h"

#include "platform/resource_ids.h"
#include "platform/resource_store.h"
#include "render/offscreen_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kSide = 128;

struct PainterTest : OffscreenPainter {
  PainterTest() : OffscreenPainter(kSide, kSide) {}

  void clear(uint32_t colour = 0xFF808080u) { d->clear(CLEAR_TARGET, colour, 1.0f, 0); }
  // The pixel at device coordinates (x, y), y up.
  Rgb at_device(float x, float y) const {
    int px = std::min(kSide - 1, static_cast<int>((x + 1) / 2 * kSide));
    int py = std::min(kSide - 1, static_cast<int>((1 - y) / 2 * kSide));
    return at(px, py);
  }
};

TEST_F(PainterTest, BevelFramesAreRaisedOrSunken) {
  struct Case {
    bool sunken;
    int top_and_left, bottom_and_right;
  } cases[] = {{false, 255, 0}, {true, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sunken ? "sunken" : "raised");
    clear();
    // Colours (black, white) with y1 below y2: the y1 edge is the bottom one.
    painter->draw_bevel_frame(-0.5f, -0.5f, 0.5f, 0.5f, c.sunken, 0xFF000000u, 0xFFFFFFFFu);
    read();
    int top = static_cast<int>(0.25f * kSide), bottom = static_cast<int>(0.75f * kSide);
    int left = static_cast<int>(0.25f * kSide), right = static_cast<int>(0.75f * kSide);
    // Lines land on one of the two pixel rows or columns around the edge.
    auto edge = [&](int x, int y, bool vertical) {
      Rgb a = at(x, y), b = vertical ? at(x - 1, y) : at(x, y - 1);
      return a.r != 128 ? a.r : b.r;
    };
    EXPECT_EQ(edge(kSide / 2, top, false), c.top_and_left) << "top";
    EXPECT_EQ(edge(left, kSide / 2, true), c.top_and_left) << "left";
    EXPECT_EQ(edge(kSide / 2, bottom, false), c.bottom_and_right) << "bottom";
    EXPECT_EQ(edge(right, kSide / 2, true), c.bottom_and_right) << "right";
    EXPECT_EQ(at(kSide / 2, kSide / 2).r, 128) << "inside untouched";
  }
}

TEST_F(PainterTest, CirclesCloseAndKeepToTheScratch) {
  clear();
  painter->draw_circle(0, 0, 0.8f, 0xFFFFFFFFu, 32, 0, 0.75f);
  read();
  struct Point {
    float x, y;
  };
  const Point* first = reinterpret_cast<const Point*>(painter->scratch);
  constexpr int kStride = 4;  // floats per vertex: x, y, z, colour
  const float* v = reinterpret_cast<const float*>(painter->scratch);
  EXPECT_FLOAT_EQ(v[32 * kStride], first->x) << "the 33rd point is the first: the circle closes";
  EXPECT_FLOAT_EQ(v[32 * kStride + 1], first->y);
  EXPECT_FLOAT_EQ(first->x, 0.6f);  // radius × x factor at angle 0
  // The line passes the rightmost point and the top, and leaves the centre alone.
  EXPECT_GT(std::max(at_device(0.6f, 0).r, at_device(0.59f, 0).r), 200);
  EXPECT_GT(std::max(at_device(0, 0.8f).r, at_device(0, 0.79f).r), 200);
  EXPECT_EQ(at_device(0, 0).r, 128);
  // More segments than the scratch holds are cut to what fits, and the circle still closes.
  constexpr int kFits = kPainterScratchBytes / 16 - 1;
  painter->draw_circle(0, 0, 0.5f, 0xFFFFFFFFu, 100000, 0, 1);
  EXPECT_FLOAT_EQ(v[kFits * kStride], 0.5f);
  EXPECT_NEAR(v[(kFits - 1) * kStride + 1], 0.5f * std::sin(-2 * 3.14159265f / kFits), 1e-6f);
}

// The clip rectangle is taken in the current world's frame: with the world moved and scaled,
// the rectangle moves and scales with it.
TEST_F(PainterTest, ClipRectangleKeepsShapesInsideItUntilCleared) {
  const float world[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
  d->set_transform(TS_WORLD, world);
  clear(0xFF000000u);
  painter->set_clip_rect(-1, -1, 1, 1);  // device x 0.25 +- 0.5, y +- 0.5
  painter->fill_rect(-4, -4, 4, 4, 0xFFFFFFFFu);
  painter->clear_clip_rect();
  read();
  EXPECT_EQ(at_device(0.25f, 0).r, 255) << "inside";
  EXPECT_EQ(at_device(-0.35f, 0).r, 0) << "left of it";
  EXPECT_EQ(at_device(0.85f, 0).r, 0) << "right of it";
  EXPECT_EQ(at_device(0.25f, 0.65f).r, 0) << "above it";
  EXPECT_EQ(at_device(0.25f, -0.65f).r, 0) << "below it";
  painter->fill_rect(-4, -4, 4, 4, 0xFF00FF00u);
  read();
  EXPECT_EQ(at_device(-0.9f, 0.9f).g, 255) << "cleared: everything again";
}

TEST_F(PainterTest, TextsDrawWithTheirFontAndAnUnknownFontDrawsNothing) {
  painter->create_device_objects();
  for (D3DFont* font : painter->fonts) ASSERT_NE(font->glyph_texture, nullptr);
  clear(0xFF000000u);
  painter->draw_text_font(-1, -1, 1, 1, "MMMM", 0xFFFFFFFFu, 1, 1, kPainterFonts, 0);
  painter->draw_text_font(-1, -1, 1, 1, "MMMM", 0xFFFFFFFFu, 1, 1, -1, 0);
  read();
  for (uint32_t p : pixels) ASSERT_EQ(p & 0xFFFFFF, 0u);
  painter->draw_text(-1, -1, 1, 1, "MMMM", 1, 1, 1, 1, true, TEXT_CENTRE);
  read();
  int lit = 0;
  for (uint32_t p : pixels) lit += (p & 0xFF) > 128;
  EXPECT_GT(lit, 40);
  // Released glyph textures come back with the next create.
  painter->release_resources();
  EXPECT_EQ(painter->fonts[0]->glyph_texture, nullptr);
  painter->create_device_objects();
  EXPECT_NE(painter->fonts[0]->glyph_texture, nullptr);
}

TEST_F(PainterTest, FontScaleCancelsTheWorldScaling) {
  painter->gui_half_width = 1.25f;
  painter->gui_half_height = 1.5f;
  const float scaled[16] = {0.5f, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.2f, 0.1f, 0, 1};
  d->set_transform(TS_WORLD, scaled);
  painter->update_font_scale();
  EXPECT_FLOAT_EQ(painter->font_scale_x, 2.5f);
  EXPECT_FLOAT_EQ(painter->font_scale_y, 0.5f);
}

TEST_F(PainterTest, TextResourcesTakeTheCallersBufferSize) {
  size_t size = find_resource(kTextAbout, ResourceType::text).size;
  ASSERT_GT(size, 0u);
  std::string buffer(size + 1, '?');
  ASSERT_TRUE(painter->load_text_resource(kTextAbout, buffer.data(), static_cast<int>(size + 1)));
  EXPECT_EQ(std::strlen(buffer.c_str()), size);
  EXPECT_EQ(buffer.rfind("Quorvane", 0), 0u);
  // One byte short: refused, the buffer empty and nothing written past it.
  std::string small(size + 8, '?');
  EXPECT_FALSE(painter->load_text_resource(kTextAbout, small.data(), static_cast<int>(size)));
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(small[size], '?');
  EXPECT_FALSE(painter->load_text_resource(999999, small.data(), static_cast<int>(small.size())));
  EXPECT_FALSE(painter->load_text_resource(kTextAbout, nullptr, 100));
}

TEST_F(PainterTest, PictureResourcesBecomeTextures) {
  DeviceTexture* icon = nullptr;
  ASSERT_TRUE(painter->load_texture_resource(kToolsIcons[0], &icon, true));
  EXPECT_EQ(icon->format(), FMT_A1R5G5B5);
  EXPECT_EQ(icon->width(), 32);
  // Loading again into the same holder gives the old texture back first.
  ASSERT_TRUE(painter->load_texture_resource(kRcdataStartPicture, &icon, false));
  EXPECT_EQ(icon->format(), FMT_A8R8G8B8);
  EXPECT_EQ(icon->width(), 1280);
  EXPECT_FALSE(painter->load_texture_resource(999999, &icon, true));
  EXPECT_EQ(icon, nullptr);
}

TEST_F(PainterTest, SplashPictureCarriesItsStatusTextInTheStrip) {
  painter->open_gdi_splash();
  std::vector<uint32_t> plain(kSplashWidth * kSplashHeight), text(kSplashWidth * kSplashHeight);
  painter->compose_splash("", plain.data());
  painter->compose_splash("Loading Textures", text.data());
  // The strip is dark green, the picture above it the splash bitmap's.
  EXPECT_EQ(plain[250 * kSplashWidth + 100], 0xFF003200u);
  EXPECT_EQ(plain[100 * kSplashWidth + 100], painter->splash_bitmap[100 * kSplashWidth + 100]);
  int white = 0, changed_outside = 0;
  for (int y = 0; y < kSplashHeight; ++y)
    for (int x = 0; x < kSplashWidth; ++x) {
      size_t i = static_cast<size_t>(y) * kSplashWidth + x;
      bool in_text = x >= 20 && x < 180 && y >= 240;
      if (in_text && (text[i] & 0xFF) > 200) ++white;
      if (!in_text && text[i] != plain[i]) ++changed_outside;
    }
  EXPECT_GT(white, 50) << "white letters";
  EXPECT_EQ(changed_outside, 0) << "the text stays in its rectangle";
  // A text wider than the strip is cut at its right edge.
  painter->compose_splash("A status text far too wide for the strip of the splash", text.data());
  for (int y = 240; y < kSplashHeight; ++y)
    for (int x = 180; x < kSplashWidth; ++x)
      ASSERT_EQ(text[y * kSplashWidth + x], plain[y * kSplashWidth + x]) << x << ", " << y;
  painter->close_gdi_splash();
  EXPECT_EQ(painter->gdi_splash_open, 0);
}

}  // namespace
