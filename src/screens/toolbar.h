#pragma once
// The two toolbars at the right edge of the view (Tools and the scene editor's) share their
// frame, their column of sixteen icon buttons and their tooltips. Button n is in slot n.

#include "gui/window.h"

constexpr int kToolbarButtons = 16;

// Clears the window and builds the Esc-proof "Tools" frame from (0.9 W, -H) to (W, H) with a
// column of icon buttons from 0.91 W to 0.99 W, the first from 0.9 H - 0.1 to H - 0.1 and each
// next one 0.11 H lower (W, H the GUI's half extents). icons are bitmap resources, top first.
// The title is in the small font; where even that would run under the close button (below
// about 1100 pixels across) the frame starts left of 0.9 W by what the title lacks.
void build_toolbar(Window& w, const int (&icons)[kToolbarButtons]);
// The button the last click released (0 at the top), or kNoIndex for any other control.
int clicked_toolbar_button(const Window& w);
// The tooltip of the button under the mouse, left of it; a null text has none.
void draw_toolbar_tooltip(const Window& w, const char* const (&tooltips)[kToolbarButtons]);
