#include "render/gui_painter.h"

GuiPainter* g_painter = nullptr;
