#pragma once
// Texture fonts: one face at one size rasterised once into a glyph texture (characters 32 to
// 255), then every text drawn as textured quads, two triangles per character. Texts are placed
// in normalised device coordinates of the viewport (x -1 left to 1 right, y -1 bottom to 1 top);
// the caller sets the transforms. The bytes 20 to 31 switch the colour to an entry of the
// program-wide text palette and take no room.

#include <cstdint>

class DeviceTexture;
class RenderDevice;

enum FontFlags : unsigned {
  FONT_BOLD = 1,
  FONT_ITALIC = 2,
  FONT_FIXED = 4,  // fixed pitch
};

enum TextFormat : unsigned {
  TEXT_CENTRE = 1,           // centred in the rectangle both ways
  TEXT_LINEAR = 2,           // linear texture filtering instead of point
  TEXT_CENTRE_VERTICAL = 4,  // centred vertically only; ignored with TEXT_CENTRE
  TEXT_WRAP = 8,             // a glyph that would pass the right edge starts a new line
};

// Position, ARGB colour, texture coordinates: 24 bytes.
struct TextVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

constexpr int kFontBatchVertices = 61440;  // 10,240 glyphs
constexpr int kFontGlyphs = 224;           // characters 32 to 255
constexpr int kTextPaletteSize = 12;       // bytes 20 to 31
constexpr int kScreenDpi = 96;

// The colours of the bytes 20 to 31, shared by all fonts; the light table at start.
extern uint32_t g_text_palette[kTextPaletteSize];
// Loads the light table (for light backgrounds) or the dark one.
void set_text_palette(bool light);

struct TextSize {
  int width = 0, height = 0;
};

class D3DFont {
 public:
  D3DFont(const char* face, int height, unsigned flags);
  ~D3DFont();
  D3DFont(const D3DFont&) = delete;
  D3DFont& operator=(const D3DFont&) = delete;

  // Builds the glyph texture on g_d3d_app's device; false when there is no device, no font or
  // no texture (the texture stays blank then).
  bool create_device_objects();
  // Gives the glyph texture back (it is made again by create_device_objects).
  void release_device_objects();

  // Width of the widest line and the total height, in texels; false only for a missing text.
  bool measure_text(const char* text, TextSize* size) const;
  // Draws now, clipped to the rectangle (x1, y1)-(x2, y2).
  bool draw_text(float x1, float y1, float x2, float y2, const char* text, unsigned format,
                 float dx, float dy, float scale_x, float scale_y, uint32_t colour);
  void begin_batch();
  // Queues a text at a point, without clipping, centring or wrapping.
  void batch_text(float x, float y, const char* text, uint32_t colour, float scale_x,
                  float scale_y);
  // Queues what draw_text would draw; no device state changes.
  void batch_text_in_rect(float x1, float y1, float x2, float y2, const char* text, unsigned format,
                          float dx, float dy, float scale_x, float scale_y, uint32_t colour);
  // Draws the queued triangles and empties the store.
  bool flush_batch();

  char face[80] = {};
  int height = 0;  // points
  unsigned flags = 0;
  DeviceTexture* glyph_texture = nullptr;
  TextVertex vertices[kFontBatchVertices];
  unsigned texture_width = 0, texture_height = 0;
  float text_scale = 1.0f;
  float glyphs[kFontGlyphs][4] = {};  // u1, v1, u2, v2 of each character
  int batch_next = 0;                 // index in vertices of the next queued vertex
  int batch_triangles = 0;

 private:
  struct Placement;
  class QuadSink;
  class BatchSink;
  class DrawSink;
  bool start_placement(float x1, float y1, float x2, float y2, const char* text, unsigned format,
                       float dx, float dy, float scale_x, float scale_y, Placement& out) const;
  void place_glyphs(const char* text, Placement& at, uint32_t colour, QuadSink& sink) const;
  void set_glyph_states(RenderDevice& device, bool linear) const;
  void restore_states(RenderDevice& device) const;
};
