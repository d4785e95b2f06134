#pragma once
// The 2-D painter: the program's six fonts, texts and simple shapes (rectangles, gradients,
// frames, lines, circles, arrows, marks, textured quads, wire boxes) for the GUI, the screens and
// the scene overlays, resources of the program as textures and texts, the start-up splash, and
// the few fields through which the GUI and the screens hand requests to each other.
//
// Shapes are drawn in the current transforms with z = 0; colours are ARGB. Rectangles are
// (x1, y1, x2, y2); with y up, y1 is the lower edge when y1 < y2.

#include "platform/glyph_rasteriser.h"
#include "render/d3d_font.h"

#include <cstdint>
#include <memory>
#include <vector>

class DeviceTexture;
class Window;

constexpr int kPainterFonts = 6;
constexpr int kPainterScratchBytes = 4096;
constexpr int kSplashWidth = 350, kSplashHeight = 260;

// The six fonts: index, size in points and style.
enum PainterFont : int {
  FONT_NORMAL = 0,  // 10 pt
  FONT_BOLD_10 = 1,
  FONT_FIXED_10 = 2,
  FONT_LARGE = 3,   // 18 pt bold
  FONT_MEDIUM = 4,  // 12 pt bold
  FONT_SMALL = 5,   // 8 pt
};

class GuiPainter {
 public:
  GuiPainter();
  ~GuiPainter();
  GuiPainter(const GuiPainter&) = delete;
  GuiPainter& operator=(const GuiPainter&) = delete;

  // Resources.
  // The glyph textures of the six fonts; at start-up once the device exists.
  void create_device_objects();
  // Gives the glyph textures back (the fonts stay, ready for create_device_objects).
  void release_resources();
  // Releases holder's texture and loads the file uncached.
  void reload_texture(const char* path, DeviceTexture** holder);
  // Releases holder's texture, then makes one from a picture resource: with colour_key one
  // level of A1R5G5B5 with opaque black transparent, otherwise the library's defaults.
  bool load_texture_resource(int resource_id, DeviceTexture** holder, bool colour_key);
  // Copies a text resource into buffer (buffer_size bytes) and ends it at the resource's size.
  // False, with an empty buffer, when the resource is missing or does not fit with its end.
  bool load_text_resource(int resource_id, char* buffer, int buffer_size);
  // Font scale = GUI half extents over the lengths of the world matrix's first two rows.
  void update_font_scale();

  // Text. Scales are multiplied by the font scale; placement and flags as D3DFont's.
  void draw_text(float x1, float y1, float x2, float y2, const char* text, float red, float green,
                 float blue, float alpha, bool bold, unsigned format);
  void batch_text(float x1, float y1, float x2, float y2, const char* text, float red, float green,
                  float blue, float alpha, bool bold, unsigned format);
  // Draws nothing for an index outside 0..5.
  void draw_text_font(float x1, float y1, float x2, float y2, const char* text, uint32_t colour,
                      float scale_x, float scale_y, int font, unsigned format);
  void begin_text_batch(int font);
  void batch_text_at(float x, float y, const char* text, uint32_t colour, float scale_x,
                     float scale_y, int font);
  void flush_text_batch(int font);

  // Shapes, each one draw call from the vertex scratch.
  void fill_rect(float x1, float y1, float x2, float y2, uint32_t colour);
  void gradient_rect(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
  void frame_rect(float x1, float y1, float x2, float y2, uint32_t colour);
  void draw_tab(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                uint32_t outline);
  // The y1 and x2 edges in colour_a, the y2 and x1 edges in colour_b; sunken swaps them.
  void draw_bevel_frame(float x1, float y1, float x2, float y2, bool sunken, uint32_t colour_a,
                        uint32_t colour_b);
  void draw_crosshair(float x1, float y1, float x2, float y2, float dx, float dy, uint32_t colour);
  void draw_plus(float x, float y, float dx, float dy, uint32_t colour);
  void draw_spokes(float x, float y, float inner, float outer, uint32_t colour);
  // Closed polyline of segments (at most what the scratch holds) from start_angle.
  void draw_circle(float x, float y, float radius, uint32_t colour, int segments, float start_angle,
                   float x_factor);
  void draw_chevron(float x1, float y1, float x2, float y2, uint32_t colour);
  void draw_x_mark(float x1, float y1, float x2, float y2, uint32_t colour);
  void draw_triangle_left(float x1, float y1, float x2, float y2, uint32_t colour, bool inset);
  void draw_triangle_right(float x1, float y1, float x2, float y2, uint32_t colour, bool inset);
  void draw_triangle_up(float x1, float y1, float x2, float y2, uint32_t colour, bool inset);
  void draw_triangle_down(float x1, float y1, float x2, float y2, uint32_t colour, bool inset);
  void draw_textured_rect_uv(float x1, float y1, float x2, float y2, float u1, float v1, float u2,
                             float v2, uint32_t colour, DeviceTexture* texture);
  void draw_textured_rect(float x1, float y1, float x2, float y2, uint32_t colour,
                          DeviceTexture* texture);
  void draw_rotated_quad(float x, float y, float radius, float angle, uint32_t colour,
                         DeviceTexture* texture);
  void draw_direction_arrow(float x, float y, float length, float angle, uint32_t colour);
  void draw_tooltip(float x1, float y1, float x2, float y2, const char* text);
  void draw_cross_3d(float x, float y, float z, float d, uint32_t colour);
  void draw_wire_box(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour,
                     float drop_height);
  // Four user clip planes from the current world matrix: y >= y1, y <= y2, x >= x1, x <= x2.
  void set_clip_rect(float x1, float y1, float x2, float y2);
  void clear_clip_rect();

  // The start-up splash (a borderless window of its own, see Platform::open_splash).
  void open_gdi_splash();
  void draw_gdi_splash(const char* text);
  void close_gdi_splash();
  // The splash picture with text in its status strip, kSplashWidth x kSplashHeight ARGB.
  void compose_splash(const char* text, uint32_t* argb);

  uint8_t gdi_splash_open = 0;
  std::vector<uint32_t> splash_bitmap;  // resource 171, empty while closed
  GlyphRasteriser splash_font;          // 18 pixels high, bold, italic, the default face

  char msgbox_text[256] = {};
  char msgbox_title[256] = {};
  char msgbox_input[256] = {};  // input, pattern or result; also a name handed between screens
  Window* msgbox_owner = nullptr;
  int msgbox_tag = 0;     // the owner's question tag; also a layout command's argument
  int msgbox_answer = 0;  // 1 yes, accept or OK; 0 no or cancel
  int msgbox_kind = 0;
  uint8_t msgbox_check = 0;
  float gui_mouse_x = 0, gui_mouse_y = 0;  // normalised device coordinates
  int pending_command = 0;                 // run by the GUI manager on its next update
  float gui_transparency = 255;            // alpha cap of framed windows
  float gui_alpha = 255;                   // alpha of the window being drawn
  uint8_t gui_cursor_changed = 0;
  float gui_half_width = 1, gui_half_height = 1;  // viewport width / 640 and height / 480
  float font_scale_x = 1, font_scale_y = 1;
  alignas(16) uint8_t scratch[kPainterScratchBytes] = {};
  D3DFont* fonts[kPainterFonts] = {};

 private:
  struct ColourVertex;
  ColourVertex* colour_vertices(int& capacity);
  void draw_colour(uint32_t primitive, int count, int vertices);
  D3DFont* font_at(int index) const;
  void fill_pointing_triangle(float tip, float base, float side1, float side2, bool inset,
                              bool horizontal, uint32_t colour);
};

extern GuiPainter* g_painter;
