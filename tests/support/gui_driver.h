#pragma once
// A GUI without a device: the root g_gui with the painter, the scene proxie and the application
// flags it reads, a headless platform, and a few test screens in the table of screens. Tests
// send it the platform's mouse and key events in client pixels and read the window tree; every
// message a test screen receives is recorded.

#include "gui/gui_manager.h"
#include "platform/headless_platform.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <gtest/gtest.h>

#include <vector>

// One message a test screen received.
struct Received {
  Window* window;
  int message;
  int pressed_control;
  int hit_child;
};

// What the hub's services were asked for.
struct RecordingServices : SceneServices {
  int sounds = 0;
  int leaves = 0;
  int layouts = 0;
  int last_layout = -1;
  void play_sound(int slot, bool plain) override { ++sounds; }
  void leave_simulation() override { ++leaves; }
  void set_screen_layout(int n) override {
    ++layouts;
    last_layout = n;
  }
};

// The platform, remembering the cursor it was last asked for.
struct CursorPlatform : HeadlessPlatform {
  CursorKind cursor = CursorKind::arrow;
  void set_cursor(CursorKind kind) override { cursor = kind; }
};

// Test screens. A dialog, a resizable dialog, an Esc-proof toolbar, the two roots and a few
// more dialogs that only answer GM_CREATE; all of them record what they receive.
int test_dialog(Window* w, int message);     // FRAME_DIALOG (-0.5,-0.3)-(0.5,0.3), OK button
int test_resizable(Window* w, int message);  // FRAME_DIALOG_RESIZABLE (-0.5,-0.3)-(0.5,0.3)
int test_toolbar(Window* w, int message);    // esc_proof FRAME_DIALOG
int test_menu_bar(Window* w, int message);   // the root in the simulation
int test_start(Window* w, int message);      // the root on the start screen
int test_other(Window* w, int message);      // FRAME_DIALOG, nothing inside

class GuiDriver : public ::testing::Test {
 protected:
  GuiDriver();
  ~GuiDriver() override;

  // The viewport, then the root rebuilt in start-screen mode (as at start-up).
  void set_view(int width, int height);
  // The root in the simulation: the menu bar and the toolbar.
  void enter_simulation();

  // GUI units of a window at scale 1 on the root to client pixels.
  int px(float x) const;
  int py(float y) const;
  // The platform's events, as the scene hands them on. A frame updates the tree and its
  // matrices, as drawing would.
  bool press(float x, float y);
  void move(float x, float y, bool held);
  void release(float x, float y);
  void click(float x, float y);
  void drag(float from_x, float from_y, float to_x, float to_y, int steps);
  void key(int virtual_key);
  void character(int ch);
  void frame();

  // The messages a window received, in order.
  std::vector<int> messages_of(const Window* w) const;
  int count(const Window* w, int message) const;
  Window* child(int index) const { return gui.children[index]; }

  CursorPlatform platform;
  D3DApp app{640, 480};
  SceneProxie proxie;
  RecordingServices services;
  GuiPainter painter;
  GuiManager gui;
  int width = 640, height = 480;
};

extern std::vector<Received> g_received;
