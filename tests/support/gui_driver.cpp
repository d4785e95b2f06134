/*
 * Wires a GUI root to the globals it reads and plays the user on it. Positions are given in GUI
 * units, turned into client pixels by px and py, and passed to gui; a frame then usually follows,
 * so that a test sees the updated tree. The test screens log each message in g_received before
 * anything else, and build their frame only on GM_CREATE. messages_of and count read that log.
 */
#include "support/gui_driver.h"

#include "gui/screen_table.h"
#include "platform/virtual_keys.h"

#include <algorithm>
#include <cmath>

std::vector<Received> g_received;

// Copies the two fields at the time of the message, since the window may have changed by the time
// a test looks.
static void record(Window* w, int message) {
  g_received.push_back({w, message, w->pressed_control, w->hit_child});
}

static Control& add(Window& w, float x1, float y1, float x2, float y2, int type, const char* text) {
  Control& c = *w.add_control();
  c.set(x1, y1, x2, y2, type);
  c.set_text(text);
  return c;
}

int test_dialog(Window* w, int message) {
  record(w, message);
  if (message != GM_CREATE) return 0;
  w->visible = 1;
  w->build_frame(-0.5f, -0.3f, 0.5f, 0.3f, FRAME_DIALOG);
  w->set_title("Test");
  add(*w, -0.2f, -0.25f, 0.2f, -0.15f, CTRL_BUTTON, "OK");
  return 0;
}

int test_resizable(Window* w, int message) {
  record(w, message);
  if (message != GM_CREATE) return 0;
  w->visible = 1;
  float x1 = -0.5f, y1 = -0.3f, x2 = 0.5f, y2 = 0.3f;
  // A window with a stored rectangle reopens there; the defaults serve only when there is none.
  if (w->use_stored_rect) {
    x1 = w->frame_rect[0];
    y1 = w->frame_rect[1];
    x2 = w->frame_rect[2];
    y2 = w->frame_rect[3];
  }
  w->build_frame(x1, y1, x2, y2, FRAME_DIALOG_RESIZABLE);
  return 0;
}

int test_toolbar(Window* w, int message) {
  record(w, message);
  if (message != GM_CREATE) return 0;
  w->visible = 1;
  w->esc_proof = 1;
  w->build_frame(-1.0f, -0.8f, -0.8f, 0.8f, FRAME_DIALOG);
  return 0;
}

int test_menu_bar(Window* w, int message) {
  record(w, message);
  if (message != GM_CREATE) return 0;
  w->clear();
  w->visible = 1;
  float hw = g_painter->gui_half_width, hh = g_painter->gui_half_height;
  // A strip 0.08 units high along the top edge, across the full width of the view.
  w->build_frame(-hw, hh - 0.08f, hw, hh, FRAME_MENU_BAR);
  return 0;
}

int test_start(Window* w, int message) {
  record(w, message);
  if (message != GM_CREATE) return 0;
  w->clear();
  w->visible = 1;
  float hw = g_painter->gui_half_width, hh = g_painter->gui_half_height;
  w->build_frame(-hw, -hh, hw, hh, FRAME_PANEL);
  return 0;
}

int test_other(Window* w, int message) {
  record(w, message);
  if (message != GM_CREATE) return 0;
  w->visible = 1;
  w->build_frame(-0.3f, -0.2f, 0.3f, 0.2f, FRAME_DIALOG);
  return 0;
}

// The globals are set before set_view, because its frame runs the root's procedure, and that reads
// g_painter. Clearing the log and the screen table first keeps an earlier test's entries out.
// test_resizable is not registered here.
GuiDriver::GuiDriver() {
  g_platform = &platform;
  g_d3d_app = &app;
  app.log_written = true;  // nothing to write at the end
  g_scene_proxie = &proxie;
  proxie.services = &services;
  g_painter = &painter;
  g_gui = &gui;
  g_received.clear();
  clear_screen_procedures();
  set_screen_procedure(ScreenId::main_menu, test_menu_bar);
  set_screen_procedure(ScreenId::start, test_start);
  set_screen_procedure(ScreenId::tools, test_toolbar);
  set_screen_procedure(ScreenId::about, test_dialog);
  set_screen_procedure(ScreenId::keys, test_other);
  set_view(640, 480);
}

// The windows go first, while the globals still point at live objects; the members themselves are
// destroyed only after this body.
GuiDriver::~GuiDriver() {
  gui.clear();
  clear_screen_procedures();
  g_gui = nullptr;
  g_painter = nullptr;
  g_scene_proxie = nullptr;
  g_d3d_app = nullptr;
  g_platform = nullptr;
}

void GuiDriver::set_view(int w, int h) {
  width = w;
  height = h;
  // The new size must be in place before on_resize runs.
  app.back_buffer_width = w;
  app.back_buffer_height = h;
  gui.on_resize();
  frame();
}

void GuiDriver::enter_simulation() {
  painter.pending_command = 1;  // GUI_CMD_ENTER_SIMULATION
  frame();
}

// Maps -gui_half_width..gui_half_width onto 0..width: in a 640 pixel view, x = 0 gives (0 + 1) *
// 0.5 * 640 = 320.
int GuiDriver::px(float x) const {
  return static_cast<int>(std::lround((x / painter.gui_half_width + 1.0f) * 0.5f * width));
}

// GUI y points up and pixel y down, hence the subtraction: at height 480 the top edge gives 0, the
// bottom edge 480.
int GuiDriver::py(float y) const {
  return static_cast<int>(std::lround((1.0f - y / painter.gui_half_height) * 0.5f * height));
}

bool GuiDriver::press(float x, float y) {
  bool taken = gui.mouse_down(px(x), py(y), 1);
  frame();
  return taken;
}

void GuiDriver::move(float x, float y, bool held) {
  gui.mouse_move(px(x), py(y), held ? 1 : 0);
  frame();
}

void GuiDriver::release(float x, float y) {
  gui.mouse_up(px(x), py(y), 0);
  frame();
}

void GuiDriver::click(float x, float y) {
  press(x, y);
  release(x, y);
}

void GuiDriver::drag(float from_x, float from_y, float to_x, float to_y, int steps) {
  press(from_x, from_y);
  // With steps = 4, t runs 0.25, 0.5, 0.75, 1, so the last move already lies on the target when
  // the button is released. With steps = 0 there is only a press and a release.
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    move(from_x + (to_x - from_x) * t, from_y + (to_y - from_y) * t, true);
  }
  release(to_x, to_y);
}

void GuiDriver::key(int virtual_key) {
  Event e;
  e.kind = EventKind::key_down;
  e.key = virtual_key;
  gui.on_key(e);
  frame();
}

// Unlike key, this runs no frame; call frame when the tree must be up to date afterwards.
void GuiDriver::character(int ch) {
  Event e;
  e.kind = EventKind::character;
  e.ch = ch;
  gui.on_key(e);
}

void GuiDriver::frame() {
  gui.update();
  gui.update_tree_matrices();
}

std::vector<int> GuiDriver::messages_of(const Window* w) const {
  std::vector<int> out;
  for (const Received& r : g_received)
    if (r.window == w) out.push_back(r.message);
  return out;
}

int GuiDriver::count(const Window* w, int message) const {
  int n = 0;
  // Compares addresses without following them, so a window that has since closed can still be
  // asked about.
  for (const Received& r : g_received) n += r.window == w && r.message == message;
  return n;
}
