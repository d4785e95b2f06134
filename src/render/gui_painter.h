#pragma once
// The program's one 2-D painter, g_painter: the fields through which the GUI toolkit, the
// screens and the settings file share how windows are drawn.

class GuiPainter {
 public:
  // Alpha cap of framed windows, 0 to 255; the setting [transparency].
  float gui_transparency = 255.0f;
};

extern GuiPainter* g_painter;
