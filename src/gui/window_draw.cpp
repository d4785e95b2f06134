// Drawing a window: its matrices when they changed, its controls (text batched per font), its
// visible children, GM_DRAW, then the controls that lie on top.

#include "gui/window.h"

#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>

// Refreshes a window's matrices and draws the tree from the parent down. A child's world matrix is
// built on its parent's, so the parent has to be updated first; it then marks its children dirty,
// which carries a change down level by level. Windows share the device transform and the painter's
// alpha, so draw sets both again once its children are done.
static float row_length(const Matrix& m, int row) {
  return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] +
                   m.m[row][2] * m.m[row][2]);
}

void Window::update_matrices() {
  if (!dirty) return;
  world_matrix = parent ? local_matrix * parent->world_matrix : local_matrix;
  const Matrix& view = g_scene_proxie ? g_scene_proxie->gui_transform : matrix_identity();
  // A matrix that cannot be inverted, such as one with a scale of 0, gives the identity here and
  // below.
  if (!matrix_inverse(pick_matrix, nullptr, world_matrix * view)) pick_matrix = matrix_identity();
  if (!matrix_inverse(inverse_world, nullptr, world_matrix)) inverse_world = matrix_identity();
  float w = g_painter ? g_painter->gui_half_width : 1.0f;
  float h = g_painter ? g_painter->gui_half_height : 1.0f;
  float sx = row_length(world_matrix, 0), sy = row_length(world_matrix, 1);
  // Undoes the window's own scale: with a half width of 1, an axis of length 0.5 gives 2. An axis
  // of length 0 gives 1 instead of a division by zero.
  text_scale_x = sx > 0.0f ? w / sx : 1.0f;
  text_scale_y = sy > 0.0f ? h / sy : 1.0f;
  // Hidden children are marked too, so they catch up when they are next updated.
  for (int i = 0; i < child_count; ++i) children[i]->dirty = 1;
  dirty = 0;
}

void Window::update_tree_matrices() {
  update_matrices();
  for (int i = 0; i < child_count; ++i)
    if (children[i]->visible) children[i]->update_tree_matrices();
}

// This window's transform on the device, with the painter's font scale to match.
static void set_window_transform(const Window& w) {
  if (g_d3d_app && g_d3d_app->device)
    g_d3d_app->device->set_transform(TS_WORLD, &w.world_matrix.m[0][0]);
  g_painter->update_font_scale();
}

static void for_each_font(void (GuiPainter::*step)(int)) {
  for (int font = 0; font < kPainterFonts; ++font) (g_painter->*step)(font);
}

void Window::draw_controls(bool on_top_pass, bool batched) {
  for (int i = 0; i < control_count; ++i) {
    Control& control = *controls[i];
    // Without batching the pass is ignored, so a text view's single call draws its on_top controls
    // as well.
    if (batched && (control.on_top != 0) != on_top_pass) continue;
    // The window's indices are 1-based, so 0 matches no control.
    bool active = i + 1 == pressed_control || i + 1 == selected_control;
    control.draw(active, i + 1 == hovered_control, text_scale_x, text_scale_y, batched);
  }
}

void Window::draw() {
  if (!g_painter) return;
  update_matrices();
  set_window_transform(*this);
  GuiPainter& p = *g_painter;
  float own_alpha = transparency_capped ? std::min(p.gui_transparency, 255.0f) : 255.0f;
  p.gui_alpha = own_alpha;
  if (g_d3d_app && g_d3d_app->device && g_scene_proxie) {
    g_d3d_app->device->set_material(g_scene_proxie->white_material);
    g_d3d_app->device->set_texture(0, nullptr);
  }
  if (frame_type == FRAME_TEXT_VIEW) {
    // A text view ends here: it draws no children and gets no GM_DRAW.
    draw_controls(false, false);
    return;
  }
  for_each_font(&GuiPainter::begin_text_batch);
  draw_controls(false, true);
  // Flushed before the children are drawn, so that they cover this window's text.
  for_each_font(&GuiPainter::flush_text_batch);
  for (int i = 0; i < child_count; ++i)
    if (children[i]->visible) children[i]->draw();
  // The children left their own transform and alpha behind.
  set_window_transform(*this);
  p.gui_alpha = own_alpha;
  if (procedure && wants_draw) send(GM_DRAW);
  for_each_font(&GuiPainter::begin_text_batch);
  draw_controls(true, true);
  for_each_font(&GuiPainter::flush_text_batch);
}
