/*
 * Defines the single hook pointer that drawing code shares, initially null.
 */
#include "scene/bounds_box_hook.h"

BoundsBoxDrawer g_bounds_box_drawer = nullptr;
