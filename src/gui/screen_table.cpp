/*
 * Keeps one window procedure per ScreenId in a static array; an unset or out-of-range id reads as
 * null, and storing under an invalid id is ignored.
 */
#include "gui/screen_table.h"

static WindowProcedure g_screen_procedures[static_cast<int>(ScreenId::count)] = {};

static bool valid(ScreenId id) { return static_cast<int>(id) >= 0 && id < ScreenId::count; }

void set_screen_procedure(ScreenId id, WindowProcedure procedure) {
  if (valid(id)) g_screen_procedures[static_cast<int>(id)] = procedure;
}

WindowProcedure screen_procedure(ScreenId id) {
  return valid(id) ? g_screen_procedures[static_cast<int>(id)] : nullptr;
}

void clear_screen_procedures() {
  for (WindowProcedure& procedure : g_screen_procedures) procedure = nullptr;
}
