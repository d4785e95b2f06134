#pragma once
// The settings dialogs in a started program without a window: the real hubs over the null
// devices, a populated world, the program's screens in the table. Tests find controls by their
// text and press them with the mouse as a user would.

#include "gui/gui_manager.h"
#include "support/bundled_world_fixture.h"

#include <string>

struct SettingsScreens : BundledWorldFixture {
  void SetUp() override;

  // One GUI update with the tree's matrices, as a frame makes them.
  void frame();
  // Opens a screen through the command the menus and tabs post; the dialog, or null.
  Window* open(int gui_command, WindowProcedure procedure);
  // The mouse moved (no button held) to a point in a window's own units.
  void hover_at(const Window& w, float x, float y);
  // A press and release at a point in a window's own units.
  void click_at(const Window& w, float x, float y);
  // The first control of a kind with this text, null when none.
  static Control* find(const Window& w, int type, const std::string& text);
  // Clicks the middle of the control of that kind and text; fails the test when there is none.
  void click_control(const Window& w, int type, const std::string& text);
  // Clicks item index of a child list (scrolled into view first).
  void click_item(Window& list, int index);
  // A slider's thumb put at position (0..255) as a drag leaves it, and its dialog told.
  void set_slider(Window& slider, float position);
  // A real drag of the thumb toward position, to the nearest pixel.
  void drag_slider(Window& slider, float position);
  int pending() const;
};
