// The shell drives the GUI: start-up builds its root for the view, window messages reach it
// before the camera and the hotkeys, every tick runs its update, and leaving the simulation
// autosaves and takes the root to the start screen.

#include "support/bundled_world_fixture.h"

#include "gui/gui_manager.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <vector>

namespace {

// What record_dialog was sent, oldest first. SetUp empties it so that no test sees the messages of
// the one before.
std::vector<int> g_messages;

// Logs each message before acting on it, so GM_CREATE itself is in the list. The frame lies around
// the GUI's origin, which lets a press in the middle of the back buffer land on it.
int record_dialog(Window* w, int message) {
  g_messages.push_back(message);
  if (message == GM_CREATE) w->build_frame(-0.5f, -0.3f, 0.5f, 0.3f, FRAME_DIALOG);
  return 0;
}

// Spans -1 to 1 both ways and logs nothing, so g_messages holds only what dialogs received.
int record_root(Window* w, int message) {
  if (message == GM_CREATE) w->build_frame(-1, -1, 1, 1, FRAME_PANEL);
  return 0;
}

struct GuiWiring : BundledWorldFixture {
  void SetUp() override {
    g_messages.clear();
    // Procedures go in before start(), because start-up already builds the root with the one
    // registered for the start screen.
    clear_screen_procedures();
    set_screen_procedure(ScreenId::start, record_root);
    set_screen_procedure(ScreenId::quit, record_dialog);
    start(true);
  }
  void TearDown() override {
    BundledWorldFixture::TearDown();
    clear_screen_procedures();
  }
  // Calls the window procedure directly, so the event has been handled by the time this returns
  // and no polling is needed.
  void send(EventKind kind, int key = 0, int x = 0, int y = 0) {
    Event e;
    e.kind = kind;
    e.key = key;
    e.x = x;
    e.y = y;
    window_procedure(e);
  }
};

TEST_F(GuiWiring, StartUpBuildsTheRootForTheBackBuffer) {
  GuiManager& gui = *app->gui;
  EXPECT_EQ(g_gui, &gui);
  EXPECT_EQ(gui.frame_type, FRAME_PANEL);
  EXPECT_EQ(gui.procedure, record_root);
  D3DApp& d3d = *app->d3d_app;
  ASSERT_GT(d3d.back_buffer_width, 0);
  // The half extents grow with the back buffer: 640 by 480 gives 1 and 1, and 800 by 600 gives
  // 1.25 and 1.25.
  EXPECT_FLOAT_EQ(g_painter->gui_half_width, d3d.back_buffer_width / 640.0f);
  EXPECT_FLOAT_EQ(g_painter->gui_half_height, d3d.back_buffer_height / 480.0f);
}

TEST_F(GuiWiring, OpenedStraightIntoTheWorldTheFirstTickEntersTheSimulation) {
  EXPECT_FALSE(g_gui->in_simulation());
  scene().tick();
  EXPECT_TRUE(g_gui->in_simulation());
  EXPECT_EQ(g_scene_proxie->console_visible, 1);
}

TEST_F(GuiWiring, EscAndTheMouseReachTheGui) {
  scene().tick();
  send(EventKind::key_down, VK_ESCAPE);
  // Esc opens the quit screen, and a dialog is looked up by its procedure, here the one SetUp
  // registered for that screen.
  Window* question = g_gui->find_dialog(record_dialog);
  ASSERT_NE(question, nullptr);
  scene().tick();
  scene().render();
  D3DApp& d3d = *app->d3d_app;
  int cx = d3d.back_buffer_width / 2, cy = d3d.back_buffer_height / 2;
  send(EventKind::mouse_down, 0, cx, cy);
  EXPECT_EQ(g_scene_proxie->gui_mouse_captured, 1);  // the press went to the dialog
  send(EventKind::mouse_up, 0, cx, cy);
  EXPECT_EQ(g_scene_proxie->gui_mouse_captured, 0);
  EXPECT_EQ(g_messages.back(), GM_CLICK);
}

TEST_F(GuiWiring, LeavingTheSimulationAutosavesAndTheNextTickShowsTheStartScreen) {
  g_gui->open_dialog(record_dialog, 0);
  // The save happens inside this call, but the change of screen is only queued as a painter
  // command, which the next tick carries out.
  g_scene_proxie->leave_simulation();
  EXPECT_TRUE(data.exists("situations/+Default.txt"));
  EXPECT_EQ(g_painter->pending_command, GUI_CMD_ENTER_START_SCREEN);
  EXPECT_EQ(app->d3d_app->start_screen, 1);
  // Drops the GM_CREATE logged when the dialog was opened, so the comparison below sees only what
  // the tick sent.
  g_messages.clear();
  scene().tick();
  EXPECT_EQ(g_painter->pending_command, GUI_CMD_NONE);
  EXPECT_EQ(g_messages, std::vector<int>{GM_CLOSE});  // the open screen was told
  EXPECT_EQ(g_gui->child_count, 0);
}

}  // namespace
