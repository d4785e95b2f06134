#pragma once
// Text as 8-bit coverage, for the texture fonts and the start-up splash: one face at one pixel
// size, found by name through fontconfig and drawn by FreeType. Characters are bytes of the
// Windows Latin-1 code page (Windows-1252), as the program's texts are.

#include <cstdint>

class GlyphRasteriser {
 public:
  GlyphRasteriser() = default;
  ~GlyphRasteriser();
  GlyphRasteriser(const GlyphRasteriser&) = delete;
  GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

  // Opens the face at an em of pixel_height pixels. A face name that is not installed falls
  // back to DejaVu Sans, or DejaVu Sans Mono with fixed pitch. False (and logged) when no face
  // can be opened; a second open replaces the first.
  bool open(const char* face, int pixel_height, bool bold, bool italic, bool fixed);
  bool is_open() const { return face_ != nullptr; }
  void close();
  // The family that was opened ("" when none).
  const char* family() const { return family_; }

  // Line height (ascent + descent) in pixels.
  int line_height() const { return ascent_ + descent_; }
  // A character's cell: its advance and the line height. 0 x 0 when no face is open.
  void extent(uint8_t c, int& width, int& height);
  // Draws character c with its cell's top-left corner at (x, y) into a width x height coverage
  // buffer (row 0 at the top), keeping the larger coverage where glyphs overlap. Parts outside
  // the buffer are cut.
  void draw(uint8_t c, int x, int y, uint8_t* coverage, int width, int height);

 private:
  bool load(uint8_t c, bool render);
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  bool synthetic_bold_ = false;
  int ascent_ = 0, descent_ = 0;
  char family_[64] = {};
};

// The Unicode code point of a Windows-1252 byte (undefined bytes map to themselves).
uint32_t windows_1252_code_point(uint8_t c);
