/*
 * Drives the settings dialogs from tests as a user would. A dialog opens by leaving its command in
 * the painter and running one frame; helpers then find controls by kind and text and send mouse
 * events at their middles. Mouse helpers go through to_pixels, which turns a window's own units
 * into client pixels, so world matrices must be up to date before each event. That is why they end
 * by updating the tree's matrices.
 */
#include "screens/settings_screens.h"

#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"

#include <cmath>

void SettingsScreens::SetUp() {
  register_screens();
  start(true);
  g_d3d_app->start_screen = 0;
  g_painter->pending_command = GUI_CMD_ENTER_SIMULATION;
  frame();
}

void SettingsScreens::frame() {
  g_gui->update();
  g_gui->update_tree_matrices();
}

Window* SettingsScreens::open(int gui_command, WindowProcedure procedure) {
  g_painter->pending_command = gui_command;
  frame();
  return g_gui->find_dialog(procedure);
}

namespace {

// Without a device, or when either side of its viewport is not positive, both sides come from the
// back buffer, so the pair stays consistent.
void viewport(int& width, int& height) {
  width = g_d3d_app->device ? g_d3d_app->device->viewport().width : 0;
  height = g_d3d_app->device ? g_d3d_app->device->viewport().height : 0;
  if (width <= 0 || height <= 0) {
    width = g_d3d_app->back_buffer_width;
    height = g_d3d_app->back_buffer_height;
  }
}

}  // namespace

// A point in a window's own units as client pixels.
void to_pixels(const Window& w, float x, float y, int& px, int& py) {
  // The transformed point runs from -1 to 1 with y upward, while pixels run downward, hence the
  // flipped y. In an 800 x 600 viewport the centre (0, 0) gives pixel (400, 300) and (-1, 1) gives
  // (0, 0).
  Vector3 ndc = vec3_transform_coord({x, y, 0.0f}, w.world_matrix * g_scene_proxie->gui_transform);
  int width = 0, height = 0;
  viewport(width, height);
  px = static_cast<int>(std::lround((ndc.x + 1.0f) * 0.5f * width));
  py = static_cast<int>(std::lround((1.0f - ndc.y) * 0.5f * height));
}

void SettingsScreens::hover_at(const Window& w, float x, float y) {
  int px = 0, py = 0;
  to_pixels(w, x, y, px, py);
  g_gui->mouse_move(px, py, 0);
  g_gui->update_tree_matrices();
}

void SettingsScreens::click_at(const Window& w, float x, float y) {
  int px = 0, py = 0;
  to_pixels(w, x, y, px, py);
  g_gui->mouse_down(px, py, 1);
  frame();
  g_gui->mouse_up(px, py, 0);
  g_gui->update_tree_matrices();  // a command the click left waits for the next frame
}

Control* SettingsScreens::find(const Window& w, int type, const std::string& text) {
  for (int i = 0; i < w.control_count; ++i) {
    Control& c = *w.controls[i];
    // A control without text counts as having an empty one, so an empty search text finds it too.
    if (c.type == type && text == (c.text ? c.text : "")) return &c;
  }
  return nullptr;
}

void SettingsScreens::click_control(const Window& w, int type, const std::string& text) {
  Control* c = find(w, type, text);
  // The assertion returns from this helper only; the calling test runs on with the failure
  // recorded.
  ASSERT_NE(c, nullptr) << "no control \"" << text << "\"";
  click_at(w, (c->x1 + c->x2) / 2, (c->y1 + c->y2) / 2);
}

void SettingsScreens::click_item(Window& list, int index) {
  list.list_select_index(index);  // scrolls it into view
  frame();
  // The index counts items, while the list's controls begin with others that first_item_index()
  // skips.
  const Control& item = *list.controls[list.first_item_index() + index];
  click_at(list, (item.x1 + item.x2) / 2, (item.y1 + item.y2) / 2 + item.offset_y);
}

void SettingsScreens::set_slider(Window& slider, float position) {
  slider.slider_set(position);
  // The message does not say which child changed, so the parent's hit_child has to name the slider
  // first.
  slider.parent->hit_child = slider.parent->child_index(&slider);
  slider.parent->send(GM_CHILD_CHANGE);
}

void SettingsScreens::drag_slider(Window& slider, float position) {
  bool vertical = slider.frame_type == FRAME_VSLIDER;
  Control* thumb = slider.first_control(vertical ? CTRL_THUMB_V : CTRL_THUMB_H);
  ASSERT_NE(thumb, nullptr);
  float x = (thumb->x1 + thumb->x2) / 2 + (vertical ? 0.0f : thumb->offset_x);
  float y = (thumb->y1 + thumb->y2) / 2 + (vertical ? thumb->offset_y : 0.0f);
  // The wanted offset less the present one. With a value_scale of 100, position 50 and an offset
  // of 0.2, the thumb travels 0.5 - 0.2 = 0.3 units.
  float travel = position / thumb->value_scale - (vertical ? thumb->offset_y : thumb->offset_x);
  int px = 0, py = 0, to_x = 0, to_y = 0;
  to_pixels(slider, x, y, px, py);
  to_pixels(slider, vertical ? x : x + travel, vertical ? y + travel : y, to_x, to_y);
  g_gui->mouse_down(px, py, 1);
  frame();
  g_gui->mouse_move(to_x, to_y, 1);
  frame();
  g_gui->mouse_up(to_x, to_y, 0);
  g_gui->update_tree_matrices();
}

int SettingsScreens::pending() const { return g_painter->pending_command; }
