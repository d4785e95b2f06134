#pragma once
// The started program with its real screens on a temporary data folder: the bundled parts,
// components, robots and programs, and the situations a test writes. A test uses it as a user
// would: mouse events in GUI units through the window procedure, one tick per frame.

#include "support/bundled_world_fixture.h"

class Window;

struct ScreenDriver : BundledWorldFixture {
  // Puts the screens into the GUI's table, then starts the program on its start screen.
  void start_program();
  // One frame: the tick (the GUI's update with it) and the tree's matrices, as drawing makes them.
  void frame();
  // GUI units of a window at scale 1 on the root, y up.
  void move(float x, float y);
  void click(float x, float y);
  // A character typed, as the window sends it.
  void type(const char* text);
  // The middle of control index (0-based) of a window, in GUI units of the root.
  void click_control(const Window& window, int index);
  // The first control of window whose text is text; -1 when there is none.
  static int control_with_text(const Window& window, const char* text);
};
