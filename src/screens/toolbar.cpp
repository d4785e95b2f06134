/*
 * Builds a toolbar as a titled frame with a column of icon buttons, and finds the clicked or
 * hovered button again through the window's slots. build_toolbar stores each button's control in
 * the slot of its index, and both lookups depend on that. The frame is built once, its title
 * measured, and built again wider if the title does not fit.
 */
#include "screens/toolbar.h"

#include "render/d3d_font.h"
#include "render/gui_painter.h"
#include "screens/screen_controls.h"

#include <algorithm>
#include <cstring>

namespace {

void build_titled_frame(Window& w, float left, float W, float H) {
  w.build_frame(left, -H, W, H, FRAME_DIALOG);
  w.set_title("Tools");
  w.first_control(CTRL_TITLE)->font_small = 1;
}

// How much further left the frame goes so that its title ends a pixel short of the close
// button: at 1024 x 768 the 0.1 W frame leaves the title 27 pixels and "Tools" takes 30.
float room_the_title_lacks(const Window& w) {
  const Control* title = w.first_control(CTRL_TITLE);
  const Control* close = w.first_control(CTRL_CLOSE);
  D3DFont* font = g_painter && title ? g_painter->fonts[control_font(*title)] : nullptr;
  TextSize size;
  // Without a close button, a font or a measurement the frame keeps its normal width.
  if (!close || !font || !font->measure_text(title->text, &size)) return 0.0f;
  float text_end = title->x1 + kTextInset + static_cast<float>(size.width) * kPixelX;
  return std::max(0.0f, text_end + kPixelX - close->x1);
}

}  // namespace

void build_toolbar(Window& w, const int (&icons)[kToolbarButtons]) {
  w.clear();
  w.visible = 1;
  w.wants_draw = 1;
  w.esc_proof = 1;
  float W = g_painter ? g_painter->gui_half_width : 1.0f;
  float H = g_painter ? g_painter->gui_half_height : 1.0f;
  build_titled_frame(w, 0.9f * W, W, H);
  if (float lacking = room_the_title_lacks(w); lacking > 0.0f)
    build_titled_frame(w, 0.9f * W - lacking, W, H);
  for (int i = 0; i < kToolbarButtons; ++i) {
    Control& button = *w.add_control();
    // With H = 1 the first button spans 0.8 to 0.9 and the second 0.69 to 0.79, which leaves a gap
    // of 0.01; the last ends at -0.85, above the frame's lower edge.
    float top = H - 0.1f - 0.11f * H * i;
    button.set(0.91f * W, top - 0.1f * H, 0.99f * W, top, CTRL_BUTTON);
    if (g_painter) g_painter->load_texture_resource(icons[i], &button.image, true);
    w.slots[i].control = &button;
  }
}

int clicked_toolbar_button(const Window& w) { return clicked_slot(w, kToolbarButtons); }

void draw_toolbar_tooltip(const Window& w, const char* const (&tooltips)[kToolbarButtons]) {
  // Counts from 1, so 0 means no control is hovered and the array index is one less.
  int index = w.hovered_control;
  if (!g_painter || index <= 0 || index > w.control_count) return;
  const Control* hovered = w.controls[index - 1];
  for (int i = 0; i < kToolbarButtons; ++i) {
    if (w.slots[i].control != hovered || !tooltips[i]) continue;
    float length = static_cast<float>(std::strlen(tooltips[i]));
    // The width grows with the text: four characters give (4 + 2) * 0.02 = 0.12, ending 0.02 left
    // of the button.
    g_painter->draw_tooltip(hovered->x1 - (length + 2) * 0.02f - 0.02f, hovered->y1,
                            hovered->x1 - 0.02f, hovered->y1 + 0.08f, tooltips[i]);
  }
}
