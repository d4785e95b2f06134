#pragma once
// The root of the GUI tree, the global g_gui. It turns the window's mouse and key events into
// toolkit events, draws the tree in a pass of its own, sends the per-frame message and runs the
// one command a screen left for it. Its frame tells the mode: FRAME_MENU_BAR in the simulation,
// FRAME_PANEL on the start screen.

#include "gui/message_box.h"
#include "gui/screen_table.h"
#include "gui/window.h"

struct Event;
struct PanelLayout;

// The robot panels' arrangements, numbered 0 to kScreenLayouts - 1.
constexpr int kScreenLayouts = 9;

class GuiManager : public Window {
 public:
  GuiManager() = default;
  ~GuiManager() override = default;

  // Once per frame, while the root is visible: GM_FRAME to the tree, then the pending command.
  void update();
  // The GUI pass over the frame, while the root is visible.
  void render();
  // Client pixels. mouse_down is true when a control or window took the press; mouse_move with
  // bit 0 of flags (left button held) is a drag step, otherwise a hover test.
  bool mouse_down(int x, int y, int flags);
  bool mouse_move(int x, int y, int flags);
  void mouse_up(int x, int y, int flags);
  // Keys, characters and the wheel; consumes nothing (callers look at the key focus).
  void on_key(const Event& event);
  // The viewport's size into the GUI space, and the root rebuilt in its mode.
  void on_resize();
  void restore_device_objects();
  void invalidate_device_objects();
  void process_pending_command();
  // The shared edit buffer into the edit box that has the keyboard.
  void commit_edit_buffer();
  // The simulation's head-up texts; it also takes the frame's status line (status_overlay.cpp).
  void draw_status_overlay();

  bool in_simulation() const { return frame_type == FRAME_MENU_BAR; }
  // Opens a screen of the table on the root (mode as Window::open_dialog); 0 when it is missing.
  int open_screen(ScreenId id, int mode = DIALOG_OPEN);
  void close_screen(ScreenId id);
  // Replaces the root's procedure: every open screen gets its closing message and goes, then
  // the new procedure builds the root.
  void rebuild_root(ScreenId id);
  // Asks the user (message_box.cpp): the request into the painter's msgbox_* fields (title
  // "<application> - <title>", answer 0), a click, and the message box opened on the root, an
  // existing one rebuilt. owner gets GM_ANSWER when the user answers; without an owner the box
  // only shows. A request replaces one that is still open.
  void message_box(Window* owner, const char* title, const char* message, int kind, int tag,
                   const char* input);
  // Arranges the robot panels in layout n (at most the last); kNextScreenLayout (any n < 0)
  // takes the next one. In the scene editor it first leaves the editor.
  void apply_screen_layout(int n);

 private:
  void on_key_down(int key);
  void on_character(int ch);
  void on_wheel(int delta);
  void press_escape();
  void edit_key(int key);
  void run_command(int command);
  void idle_upkeep();
  void enter_simulation();
  void enter_start_screen();
  void rebuild_gui();
  void place_panel(ScreenId id, const PanelLayout& layout);
};

extern GuiManager* g_gui;
