/*
 * Turns a font name and single Windows-1252 bytes into 8-bit coverage. open() asks fontconfig for
 * a font file, has FreeType open it and keeps the face with its rounded ascent and descent.
 * extent() and draw() both go through load(), which leaves its result in the face's one glyph
 * slot, so what they read there lasts only until the next load. The FreeType library starts with
 * the first open() and stays up across close() until the destructor.
 */
#include "platform/glyph_rasteriser.h"

#include "platform/platform_log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Bytes 0x80..0x9F of Windows-1252; 0 where the code page leaves a byte undefined.
const uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

FT_Face as_face(void* p) { return static_cast<FT_Face>(p); }

// The program's own fontconfig configuration, loaded on first use and freed at exit, so that
// nothing of fontconfig's stays allocated for the life of the process.
FcConfig* font_config() {
  struct Holder {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Holder() {
      if (config) FcConfigDestroy(config);
    }
  };
  static Holder holder;
  return holder.config;
}

// The file of the best installed match for family and style, and the family it has. False when
// fontconfig has nothing.
bool match_font(const char* family, bool bold, bool italic, bool fixed, char* path,
                size_t path_size, char* matched, size_t matched_size, int& index) {
  FcConfig* config = font_config();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (fixed) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  // Both substitutions must come before the match: the first applies the configuration's rules and
  // aliases, the second fills in the properties still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!font) return false;
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  bool ok = FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch;
  if (ok) {
    // file and name point into font, so they are copied out before the pattern is destroyed.
    std::snprintf(path, path_size, "%s", reinterpret_cast<const char*>(file));
    std::snprintf(matched, matched_size, "%s", reinterpret_cast<const char*>(name));
    // One font file can hold several faces; without an index the first one is taken.
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(font);
  return ok;
}

}  // namespace

uint32_t windows_1252_code_point(uint8_t c) {
  // 0x80 gives 0x20AC, while 0x81 has a 0 in the table and stays 0x81. Bytes outside the range,
  // such as 0xE9, are already equal to their code points.
  if (c >= 0x80 && c < 0xA0 && kHighControls[c - 0x80]) return kHighControls[c - 0x80];
  return c;
}

GlyphRasteriser::~GlyphRasteriser() {
  // The face goes before the library, because FT_Done_FreeType also destroys the faces that belong
  // to it.
  close();
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void GlyphRasteriser::close() {
  if (face_) FT_Done_Face(as_face(face_));
  face_ = nullptr;
  family_[0] = '\0';
  ascent_ = descent_ = 0;
}

bool GlyphRasteriser::open(const char* face, int pixel_height, bool bold, bool italic, bool fixed) {
  // Closing first means that a failed open leaves no face behind, not the previous one.
  close();
  if (!library_) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
      platform_log("The font library cannot start");
      return false;
    }
    library_ = library;
  }
  const char* fallback = fixed ? "DejaVu Sans Mono" : "DejaVu Sans";
  char path[512] = {}, matched[64] = {};
  int index = 0;
  // A null or empty name skips this query and goes straight to the fallback, whose result
  // overwrites path, matched and index.
  bool found =
      face && *face &&
      match_font(face, bold, italic, fixed, path, sizeof path, matched, sizeof matched, index);
  // Only the face asked for, never whatever fontconfig offers in its place.
  if (!found || strcasecmp(matched, face) != 0)
    found = match_font(fallback, bold, italic, fixed, path, sizeof path, matched, sizeof matched,
                       index);
  FT_Face opened = nullptr;
  // The fallback's family is not compared with its name, so a near match from fontconfig is
  // accepted here and family() reports it.
  if (!found || FT_New_Face(static_cast<FT_Library>(library_), path, index, &opened) != 0) {
    platform_log("No font for %s", face ? face : "(none)");
    return false;
  }
  // A width of 0 tells FreeType to use the height for both. Heights below 1 are raised to 1.
  FT_Set_Pixel_Sizes(opened, 0, static_cast<FT_UInt>(std::max(1, pixel_height)));
  face_ = opened;
  synthetic_bold_ = bold && !(opened->style_flags & FT_STYLE_FLAG_BOLD);
  // FreeType's metrics count 64 units to the pixel, and adding 63 before the shift rounds up: 1217
  // units become 20 pixels. The descender is negative below the baseline, so it is negated first:
  // -300 becomes 5.
  ascent_ = static_cast<int>((opened->size->metrics.ascender + 63) >> 6);
  descent_ = static_cast<int>((-opened->size->metrics.descender + 63) >> 6);
  std::snprintf(family_, sizeof family_, "%s", matched);
  return true;
}

bool GlyphRasteriser::load(uint8_t c, bool render) {
  if (!face_) return false;
  FT_Face face = as_face(face_);
  // A character the font lacks yields glyph 0, the font's missing-glyph shape, which is measured
  // and drawn like the others.
  FT_UInt glyph = FT_Get_Char_Index(face, windows_1252_code_point(c));
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return false;
  // Emboldening works on the outline, so it must precede rendering, and bitmap glyphs are left as
  // they are. At 16 pixels per em the strength is 64 units, one pixel, and the advance grows by
  // 32, half a pixel.
  if (synthetic_bold_ && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&face->glyph->outline, face->size->metrics.x_ppem * 4);
    face->glyph->advance.x += face->size->metrics.x_ppem * 2;
  }
  return !render || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

void GlyphRasteriser::extent(uint8_t c, int& width, int& height) {
  width = height = 0;
  if (!load(c, false)) return;
  // Adding 32 rounds to the nearest pixel: 600 units become 9.
  width = static_cast<int>((as_face(face_)->glyph->advance.x + 32) >> 6);
  height = line_height();
}

void GlyphRasteriser::draw(uint8_t c, int x, int y, uint8_t* coverage, int width, int height) {
  if (!coverage || !load(c, true)) return;
  FT_GlyphSlot slot = as_face(face_)->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // y + ascent_ is the baseline and bitmap_top the glyph's rise above it. With y 10, ascent 15 and
  // bitmap_top 12, the first row lands on 13.
  int left = x + slot->bitmap_left, top = y + ascent_ - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    int ty = top + static_cast<int>(row);
    if (ty < 0 || ty >= height) continue;
    // Rows are pitch bytes apart, which can differ from the bitmap's width.
    const uint8_t* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      int tx = left + static_cast<int>(col);
      if (tx < 0 || tx >= width) continue;
      uint8_t& dst = coverage[static_cast<long>(ty) * width + tx];
      dst = std::max(dst, src[col]);
    }
  }
}
