/*
 * Feeds pointer and character events to the window procedure and steps the program one frame at a
 * time. GUI positions become back buffer pixels on the way, so the painter and the D3D app must
 * exist before the pointer moves. Moves, clicks and typed text end with a frame, so a tick has
 * followed their events on return.
 */
#include "support/screen_driver.h"

#include "gui/gui_manager.h"
#include "platform/platform.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"

#include <cmath>
#include <cstring>

namespace {

void send(EventKind kind, int x, int y, int ch = 0) {
  Event e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.ch = ch;
  window_procedure(e);
}

// Maps -half width to +half width onto 0 to the buffer width: with a half width of 400 and 1024
// pixels, x = 200 gives 1.5 * 0.5 * 1024 = 768.
int px(float x) {
  return static_cast<int>(
      std::lround((x / g_painter->gui_half_width + 1.0f) * 0.5f * g_d3d_app->back_buffer_width));
}

int py(float y) {
  return static_cast<int>(
      std::lround((1.0f - y / g_painter->gui_half_height) * 0.5f * g_d3d_app->back_buffer_height));
}

}  // namespace

void ScreenDriver::start_program() {
  register_screens();
  start(false);
  frame();
}

void ScreenDriver::frame() {
  platform.advance(20);
  scene().tick();
  g_gui->update_tree_matrices();
}

void ScreenDriver::move(float x, float y) {
  send(EventKind::mouse_move, px(x), py(y));
  frame();
}

void ScreenDriver::click(float x, float y) {
  // A frame passes at the new position before the press; press and release then share the next
  // tick.
  move(x, y);
  send(EventKind::mouse_down, px(x), py(y));
  send(EventKind::mouse_up, px(x), py(y));
  frame();
}

void ScreenDriver::type(const char* text) {
  for (const char* c = text; *c; ++c) send(EventKind::character, 0, 0, *c);
  frame();
}

void ScreenDriver::click_control(const Window& window, int index) {
  // A failed assertion leaves only this function: the calling test goes on without the click.
  ASSERT_GE(index, 0);
  ASSERT_LT(index, window.control_count);
  const Control& c = *window.controls[index];
  float x = window.position_x() + window.scale_x() * (c.x1 + c.x2) / 2;
  float y = window.position_y() + window.scale_y() * (c.y1 + c.y2) / 2;
  click(x, y);
}

int ScreenDriver::control_with_text(const Window& window, const char* text) {
  for (int i = 0; i < window.control_count; ++i)
    if (window.controls[i]->text && std::strcmp(window.controls[i]->text, text) == 0) return i;
  return -1;
}
