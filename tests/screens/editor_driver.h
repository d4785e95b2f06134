#pragma once
// The started program on a copy of the bundled data, driven as a user drives the editors: the
// mouse pressed and released on a control's middle, sliders' thumbs dragged by pixels, list rows
// chosen as a user's type-ahead chooses them, and the message box answered by its buttons.

#include "support/bundled_world_fixture.h"

#include "gui/gui_manager.h"
#include "gui/message_box.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/scene.h"

#include <cstring>
#include <string>

struct EditorDriver : BundledWorldFixture {
  void SetUp() override {
    clear_screen_procedures();
    register_screens();
    start(true);
    scene().tick();  // into the simulation, as the program opens straight into the world
    frame();
  }
  void TearDown() override {
    // The editors leave their world as they are closed; a test that left one open closes it.
    for (ScreenId id : {ScreenId::edit_robot, ScreenId::edit_components}) g_gui->close_screen(id);
    BundledWorldFixture::TearDown();
    clear_screen_procedures();
  }

  void frame() {
    g_gui->update();
    g_gui->update_tree_matrices();
  }
  Window* screen(WindowProcedure p) const { return g_gui->find_dialog(p); }
  bool shown(WindowProcedure p) const {
    Window* w = screen(p);
    return w && w->visible;
  }
  Window& open(ScreenId id) {
    g_gui->open_screen(id);
    frame();
    return *g_gui->find_dialog(screen_procedure(id));
  }

  // A window-local point in client pixels, through the window's own matrices.
  int px(const Window& w, float x, float y) const {
    Vector3 p;
    transform_point(p, x, y, 0, w.world_matrix);
    return static_cast<int>((p.x / g_painter->gui_half_width + 1.0f) * 0.5f *
                            app->d3d_app->back_buffer_width);
  }
  int py(const Window& w, float x, float y) const {
    Vector3 p;
    transform_point(p, x, y, 0, w.world_matrix);
    return static_cast<int>((1.0f - p.y / g_painter->gui_half_height) * 0.5f *
                            app->d3d_app->back_buffer_height);
  }

  Control* find_control(const Window& w, const char* text) const {
    for (int i = 0; i < w.control_count; ++i)
      if (w.controls[i]->text && std::strcmp(w.controls[i]->text, text) == 0) return w.controls[i];
    return nullptr;
  }
  void click_control(const Window& w, const Control& c) {
    float x = (c.x1 + c.x2) / 2, y = (c.y1 + c.y2) / 2;
    g_gui->mouse_down(px(w, x, y), py(w, x, y), 1);
    frame();
    g_gui->mouse_up(px(w, x, y), py(w, x, y), 0);
    frame();
  }
  // Clicks the control with that caption; fails the test when there is none.
  void click(const Window& w, const char* text) {
    Control* c = find_control(w, text);
    ASSERT_NE(c, nullptr) << text;
    click_control(w, *c);
  }
  // Chooses the row with that text in a list, as type-ahead does: selected, then the parent told.
  void choose(Window& list, const char* text) {
    list.list_select_text(text);
    ASSERT_GE(list.list_selected_index(), 0) << text;
    list.notify_parent_selection();
    frame();
  }
  void choose_row(Window& list, int row) {
    list.list_select_index(row);
    list.notify_parent_selection();
    frame();
  }
  std::string chosen(const Window& list) const {
    int row = list.list_selected_index();
    return row < 0 ? "" : list.controls[list.first_item_index() + row]->text;
  }
  std::vector<std::string> rows(const Window& list) const {
    std::vector<std::string> out;
    for (int i = list.first_item_index(); i < list.control_count; ++i)
      out.emplace_back(list.controls[i]->text);
    return out;
  }
  // Drags a slider's thumb by dx pixels and lets it go.
  void drag_slider(Window& slider, int dx) {
    Control* thumb = slider.first_control(CTRL_THUMB_H);
    ASSERT_NE(thumb, nullptr);
    float x = (thumb->x1 + thumb->x2) / 2 + thumb->offset_x, y = (thumb->y1 + thumb->y2) / 2;
    int x0 = px(slider, x, y), y0 = py(slider, x, y);
    g_gui->mouse_down(x0, y0, 1);
    frame();
    for (int step = 1; step <= 4; ++step) {
      g_gui->mouse_move(x0 + dx * step / 4, y0, 1);
      frame();
    }
    g_gui->mouse_up(x0 + dx, y0, 0);
    frame();
  }

  Window* message_box() const { return g_gui->find_dialog(screen_message_box); }
  bool asking(const char* title_part) const {
    Window* box = message_box();
    return box && box->visible && std::strstr(g_painter->msgbox_title, title_part) != nullptr;
  }
  void answer(const char* button) {
    Window* box = message_box();
    ASSERT_TRUE(box && box->visible);
    click(*box, button);
  }

  Robot* robot() { return scene().selected_robot; }
  std::string file(const std::string& relative) { return data.read(relative); }
};
