// The scroll frames' thumbs: what lists, text views and sliders compute from them, how arrows
// and tracks move them on a press, the text views' keys and files, and the sliders' values.

#include "gui/window.h"

#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "render/d3d_font.h"
#include "render/gui_painter.h"
#include "platform/render_device.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr float kItemHeight = 0.08f;
constexpr int kTextViewLimit = kTextAreaBytes - 2;  // bytes a loaded file may write
constexpr int kTabColumns = 16;

// The n-th control of a kind (0 the first), null when there are fewer.
Control* nth_control(const Window& w, int type, int n) {
  for (int i = 0; i < w.control_count; ++i)
    if (w.controls[i]->type == type && n-- == 0) return w.controls[i];
  return nullptr;
}

// A thumb's settled and live position together, kept within its travel.
void set_thumb(Control& thumb, float position, bool vertical) {
  float p = std::clamp(position, 0.0f, std::max(0.0f, thumb.range));
  if (vertical) thumb.committed_y = thumb.offset_y = p;
  else thumb.committed_x = thumb.offset_x = p;
}

void move_thumb(Control* thumb, float delta, bool vertical) {
  if (thumb)
    set_thumb(*thumb, (vertical ? thumb->committed_y : thumb->committed_x) + delta, vertical);
}

// Pixels of the viewport into GUI units across and up.
void pixels_to_units(float& across, float& up) {
  int w = 640, h = 480;
  if (g_d3d_app && g_d3d_app->device && g_d3d_app->device->viewport().width > 0) {
    w = g_d3d_app->device->viewport().width;
    h = g_d3d_app->device->viewport().height;
  } else if (g_d3d_app && g_d3d_app->back_buffer_width > 0) {
    w = g_d3d_app->back_buffer_width;
    h = g_d3d_app->back_buffer_height;
  }
  float hw = g_painter ? g_painter->gui_half_width : 1.0f;
  float hh = g_painter ? g_painter->gui_half_height : 1.0f;
  across *= 2.0f * hw / static_cast<float>(w);
  up *= 2.0f * hh / static_cast<float>(h);
}

// Lines and columns in a text view for the keys and arrows: at least 1.
float view_lines(const Window& w) { return static_cast<float>(std::max(1, w.text_lines)); }
float view_columns(const Window& w) { return static_cast<float>(std::max(1, w.text_columns)); }

}  // namespace

void Window::relayout() {
  switch (frame_type) {
    case FRAME_HSLIDER:
    case FRAME_VSLIDER: relayout_slider(); break;
    case FRAME_TEXT_VIEW: relayout_text_view(); break;
    case FRAME_LIST: relayout_list(); break;
    default: break;
  }
}

void Window::relayout_slider() {
  bool vertical = frame_type == FRAME_VSLIDER;
  Control* thumb = first_control(vertical ? CTRL_THUMB_V : CTRL_THUMB_H);
  Control* first = nth_control(*this, CTRL_TRACK, 0);
  Control* last = nth_control(*this, CTRL_TRACK, 1);
  if (!thumb || !first || !last) return;
  if (vertical) {
    first->y2 = thumb->y1 + thumb->offset_y;
    last->y1 = thumb->y2 + thumb->offset_y;
  } else {
    first->x2 = thumb->x1 + thumb->offset_x;
    last->x1 = thumb->x2 + thumb->offset_x;
  }
}

void Window::relayout_text_view() {
  Control* area = first_control(CTRL_TEXT_AREA);
  Control* v = first_control(CTRL_THUMB_V);
  Control* h = first_control(CTRL_THUMB_H);
  if (!area || !v || !h) return;
  area->offset_x = -(h->offset_x * h->value_scale);
  area->offset_y = -((v->offset_y - v->range) * v->value_scale);
  D3DFont* font =
      g_painter ? g_painter->fonts[area->fixed_font ? FONT_FIXED_10 : FONT_NORMAL] : nullptr;
  if (!font) return;
  TextSize text, star;
  font->measure_text(area->text ? area->text : "", &text);
  font->measure_text("*", &star);
  float width = static_cast<float>(text.width), height = static_cast<float>(text.height);
  pixels_to_units(width, height);
  float area_w = area->x2 - area->x1, area_h = area->y2 - area->y1;
  h->value_scale = h->range > 0.0f ? std::max(0.0f, (width - area_w + 0.06f) / h->range) : 0.0f;
  v->value_scale = v->range > 0.0f ? std::max(0.0f, (height - area_h + 0.08f) / v->range) : 0.0f;
  text_columns = text.width / std::max(1, star.width);
  text_lines = text.height / std::max(1, star.height);
}

void Window::relayout_list() {
  Control* area = first_control(CTRL_LIST_AREA);
  Control* thumb = first_control(CTRL_THUMB_V);
  if (!area || !thumb) return;
  float s = (thumb->offset_y - thumb->range) * thumb->value_scale;
  int n = 0;
  for (int i = first_item_index(); i < control_count; ++i, ++n) {
    Control& item = *controls[i];
    item.offset_y = -s;
    item.visible = item.y1 - s >= area->y1 - 1e-5f && item.y2 - s <= area->y2 + 1e-5f;
  }
  float range = thumb->range;
  thumb->value_scale =
      range > 0.0f ? std::max(0.0f, ((n - 2) * kItemHeight - range) / range) : 0.0f;
}

// Arrows move a scroll thumb by one item, line or column of its travel, a track click by five
// (a slider's by a tenth); a list without items has nothing to scroll.
void Window::scroll_by_press(const Control& pressed) {
  Control* v = first_control(CTRL_THUMB_V);
  Control* h = first_control(CTRL_THUMB_H);
  float steps_v = 0, steps_h = 0;  // travel per arrow step
  if (frame_type == FRAME_LIST) {
    int n = list_count();
    if (n == 0 || !v) return;
    steps_v = v->range / static_cast<float>(n);
  } else if (frame_type == FRAME_TEXT_VIEW && v && h) {
    steps_v = v->range / view_lines(*this);
    steps_h = h->range / view_columns(*this);
  } else if (frame_type != FRAME_HSLIDER) {
    return;
  }
  switch (pressed.type) {
    case CTRL_ARROW_UP: move_thumb(v, steps_v, true); return;
    case CTRL_ARROW_DOWN: move_thumb(v, -steps_v, true); return;
    case CTRL_ARROW_LEFT: move_thumb(h, -steps_h, false); return;
    case CTRL_ARROW_RIGHT: move_thumb(h, steps_h, false); return;
    case CTRL_TRACK: break;
    default: return;
  }
  bool vertical_track = pressed.y2 - pressed.y1 > pressed.x2 - pressed.x1;
  if (frame_type == FRAME_HSLIDER) {
    if (!h) return;
    if (mouse_x > h->x2 + h->offset_x) move_thumb(h, 0.1f * h->range, false);
    else if (mouse_x < h->x1 + h->offset_x) move_thumb(h, -0.1f * h->range, false);
  } else if (vertical_track && v) {
    if (mouse_y > v->y2 + v->offset_y) move_thumb(v, 5 * steps_v, true);
    else if (mouse_y < v->y1 + v->offset_y) move_thumb(v, -5 * steps_v, true);
  } else if (h) {
    if (mouse_x > h->x2 + h->offset_x) move_thumb(h, 5 * steps_h, false);
    else if (mouse_x < h->x1 + h->offset_x) move_thumb(h, -5 * steps_h, false);
  }
}

void Window::text_view_set_text(const char* text) {
  Control* area = first_control(CTRL_TEXT_AREA);
  if (frame_type != FRAME_TEXT_VIEW || !area) return;
  area->set_text(text ? text : "");
  relayout();
}

void Window::text_view_key(int key) {
  Control* v = first_control(CTRL_THUMB_V);
  Control* h = first_control(CTRL_THUMB_H);
  if (frame_type != FRAME_TEXT_VIEW || !v || !h) return;
  float line = v->range / view_lines(*this), column = h->range / view_columns(*this);
  switch (key) {
    case VK_PRIOR: move_thumb(v, 5 * line, true); break;
    case VK_NEXT: move_thumb(v, -5 * line, true); break;
    case VK_UP: move_thumb(v, line, true); break;
    case VK_DOWN: move_thumb(v, -line, true); break;
    case VK_LEFT: move_thumb(h, -column, false); break;
    case VK_RIGHT: move_thumb(h, column, false); break;
    default: return;
  }
  relayout();
}

// The file's bytes with TABs expanded, counting every byte written against the limit so that
// an expansion cannot pass it; the last byte taken gives way to the end of the text.
void Window::text_view_load_file(const char* path, bool skip_to_at) {
  std::filesystem::path real;
  if (frame_type != FRAME_TEXT_VIEW || !path || !resolve_data_path(path, real)) return;
  std::ifstream in(real, std::ios::binary);
  if (!in) return;
  std::istreambuf_iterator<char> it(in), end;
  if (skip_to_at) {
    while (it != end && *it != '@') ++it;
    if (it != end) ++it;
    // The line end after the '@', whichever of CR LF, LF or CR it is.
    if (it != end && *it == '\r') ++it;
    if (it != end && *it == '\n') ++it;
  }
  static char text[kTextAreaBytes];
  int written = 0, column = 0;
  bool full = false;
  for (; it != end && !full; ++it) {
    char c = *it;
    int copies = 1;
    if (c == '\t') {
      copies = (kTabColumns - column % kTabColumns) % kTabColumns;
      c = ' ';
    }
    for (int i = 0; i < copies && !full; ++i) {
      text[written++] = c;
      full = written >= kTextViewLimit;
    }
    column = c == '\r' || c == '\n' ? 0 : column + copies;
  }
  if (full) --written;
  text[written] = '\0';
  text_view_set_text(text);
}

float Window::slider_get() const {
  if (frame_type == FRAME_HSLIDER) {
    const Control* thumb = first_control(CTRL_THUMB_H);
    return thumb ? thumb->value_scale * thumb->offset_x : 0.0f;
  }
  if (frame_type == FRAME_VSLIDER) {
    const Control* thumb = first_control(CTRL_THUMB_V);
    return thumb ? thumb->value_scale * thumb->offset_y : 0.0f;
  }
  return 0.0f;
}

void Window::slider_set(float value) {
  bool vertical = frame_type == FRAME_VSLIDER;
  if (frame_type != FRAME_HSLIDER && !vertical) return;
  Control* thumb = first_control(vertical ? CTRL_THUMB_V : CTRL_THUMB_H);
  if (!thumb) return;
  set_thumb(*thumb, thumb->value_scale != 0.0f ? value / thumb->value_scale : 0.0f, vertical);
  relayout();
}
