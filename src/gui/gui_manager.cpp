// The root: the per-frame update, the mouse, resizing, device objects and the GUI pass.

#include "gui/gui_manager.h"

#include "platform/platform.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

// Drives the GUI tree from its root. Mouse pixels become normalised coordinates in the painter
// before the Window code tests them against the tree, and render draws the tree in a scene of its
// own with depth, lighting and fog off. A resize first recomputes the GUI extents and then
// rebuilds the root for its current mode, which discards the screens that were open. The state
// shared with the rest of the program sits in g_painter, g_scene_proxie and g_d3d_app, which are
// tested for null before use.
GuiManager* g_gui = nullptr;

void GuiManager::update() {
  if (!visible) return;
  frame_update();
  // Runs after the frame message, so a command that a screen leaves while handling it is carried
  // out in the same frame.
  process_pending_command();
}

int GuiManager::open_screen(ScreenId id, int mode) {
  return open_dialog(screen_procedure(id), mode);
}

void GuiManager::close_screen(ScreenId id) { close_dialog(screen_procedure(id)); }

void GuiManager::rebuild_root(ScreenId id) {
  // Screens that changed the world for editing or paused it put it back on their way out.
  for (int i = child_count - 1; i >= 0; --i) {
    // A closing handler may remove further children, so the index is checked again against the
    // current count.
    if (i >= child_count) continue;
    if (children[i]->visible) children[i]->send(GM_CLOSE);
  }
  clear();
  set_procedure(screen_procedure(id));
}

void GuiManager::enter_simulation() {
  // The mode is the root's own, also before the menu bar is built.
  frame_type = FRAME_MENU_BAR;
  // The rebuild clears the root, so Tools can only be opened after it.
  rebuild_root(ScreenId::main_menu);
  open_screen(ScreenId::tools);
}

// The viewport in pixels; the back buffer's size when the device keeps no viewport.
static void viewport_size(int& width, int& height) {
  width = height = 0;
  if (!g_d3d_app) return;
  if (g_d3d_app->device) {
    width = g_d3d_app->device->viewport().width;
    height = g_d3d_app->device->viewport().height;
  }
  if (width <= 0 || height <= 0) {
    width = g_d3d_app->back_buffer_width;
    height = g_d3d_app->back_buffer_height;
  }
}

void GuiManager::on_resize() {
  int width = 0, height = 0;
  viewport_size(width, height);
  if (width > 0 && height > 0) {
    if (g_painter) {
      // One GUI unit stays 320 pixels across and 240 up at any size: 1280 by 960 gives half
      // extents of 2.0 and 2.0, and a transform that scales by 0.5 both ways.
      g_painter->gui_half_width = static_cast<float>(width) / 640.0f;
      g_painter->gui_half_height = static_cast<float>(height) / 480.0f;
    }
    if (g_scene_proxie)
      g_scene_proxie->gui_transform = matrix_scaling(640.0f / static_cast<float>(width),
                                                     480.0f / static_cast<float>(height), 1.0f);
  }
  // The rebuild comes after the new extents, because screens place themselves by them. It also
  // runs when no usable size was found, with the old extents kept.
  if (in_simulation()) {
    enter_simulation();
  } else {
    frame_type = FRAME_PANEL;
    rebuild_root(ScreenId::start);
  }
  dirty = 1;
}

void GuiManager::restore_device_objects() {
  if (g_painter) g_painter->create_device_objects();
  on_resize();
}

void GuiManager::invalidate_device_objects() {
  if (g_painter) g_painter->release_resources();
}

// The mouse in normalised device coordinates into the painter; false without a back buffer.
static bool mouse_to_ndc(int x, int y) {
  if (!g_scene_proxie || !g_painter) return false;
  return g_scene_proxie->pixel_to_ndc(g_painter->gui_mouse_x, g_painter->gui_mouse_y,
                                      static_cast<float>(x), static_cast<float>(y));
}

bool GuiManager::mouse_down(int x, int y, int flags) {
  if (!visible || !mouse_to_ndc(x, y)) return false;
  bool taken = Window::mouse_down(g_painter->gui_mouse_x, g_painter->gui_mouse_y);
  // The clicked dialog comes to the top.
  if (hit_child > 0 && hit_child <= child_count && children[hit_child - 1]->is_dialog()) {
    // hit_child counts from 1, with 0 for no child. The clicked dialog moves to the last place in
    // children, so hit_child has to follow it there or it would name a different window.
    swap_to_top(hit_child - 1);
    hit_child = child_count;
  }
  return taken;
}

bool GuiManager::mouse_move(int x, int y, int flags) {
  if (!visible || !mouse_to_ndc(x, y)) return false;
  if (flags & 1) {
    mouse_drag(g_painter->gui_mouse_x, g_painter->gui_mouse_y);
    // A drag step reports false even when a window follows the mouse.
    return false;
  }
  bool hovered = hover(g_painter->gui_mouse_x, g_painter->gui_mouse_y);
  // The arrow is set once on leaving the hovered item; clearing the flag keeps later moves over
  // empty space from setting it again.
  if (!hovered && g_painter->gui_cursor_changed) {
    set_gui_cursor(static_cast<int>(CursorKind::arrow));
    g_painter->gui_cursor_changed = 0;
  }
  return hovered;
}

void GuiManager::mouse_up(int x, int y, int flags) {
  if (!visible) return;
  // The result is ignored on purpose of the release: Window::mouse_up needs no position and runs
  // even when the conversion fails.
  mouse_to_ndc(x, y);
  Window::mouse_up();
}

// Render states of the 2-D pass.
static void begin_gui_states(RenderDevice& device) {
  D3DApp& app = *g_d3d_app;
  SceneProxie& shared = *g_scene_proxie;
  if (app.wireframe) device.set_render_state(RS_FILLMODE, FILL_SOLID);
  device.set_render_state(RS_CULLMODE, CULL_NONE);
  device.set_render_state(RS_ZENABLE, 0);
  device.set_render_state(RS_LIGHTING, 0);
  device.set_render_state(RS_FOGENABLE, 0);
  if (app.use_mipmaps) {
    device.set_sampler_state(0, SAMP_MIPFILTER, TEXF_NONE);
    device.set_sampler_state(1, SAMP_MIPFILTER, TEXF_NONE);
  }
  device.set_material(shared.white_material);
  device.set_texture(0, nullptr);
  // The view matrix alone takes GUI units to normalised coordinates, so projection and world stay
  // identity.
  device.set_transform(TS_VIEW, &shared.gui_transform.m[0][0]);
  device.set_transform(TS_PROJECTION, &shared.identity.m[0][0]);
  device.set_transform(TS_WORLD, &shared.identity.m[0][0]);
  g_painter->update_font_scale();
}

static void end_gui_states(RenderDevice& device) {
  D3DApp& app = *g_d3d_app;
  // Depth, lighting and fog are switched on outright, not put back to saved values. The
  // transforms, material and texture of the GUI pass stay set.
  device.set_render_state(RS_CULLMODE, static_cast<uint32_t>(app.cull_mode));
  device.set_render_state(RS_ZENABLE, 1);
  device.set_render_state(RS_LIGHTING, 1);
  device.set_render_state(RS_FOGENABLE, 1);
  if (app.use_mipmaps) {
    device.set_sampler_state(0, SAMP_MIPFILTER, TEXF_LINEAR);
    device.set_sampler_state(1, SAMP_MIPFILTER, TEXF_LINEAR);
  }
}

void GuiManager::render() {
  if (!visible || !g_d3d_app || !g_d3d_app->device || !g_painter || !g_scene_proxie) return;
  RenderDevice& device = *g_d3d_app->device;
  // Leaving here is possible without cleanup because no render state has been changed yet.
  if (!QV_CHECK(device.begin_scene(), "gui_manager")) return;
  begin_gui_states(device);
  // In the simulation the scene editor's marks, then the status overlay, under the windows.
  if (in_simulation()) {
    g_scene_proxie->editor_draw_overlay();
    draw_status_overlay();
  }
  draw();
  end_gui_states(device);
  QV_CHECK(device.end_scene(), "gui_manager");
  if (g_d3d_app->wireframe) device.set_render_state(RS_FILLMODE, FILL_WIREFRAME);
}
