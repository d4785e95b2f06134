/*
 * Opens ODE once and closes it at process exit, with one flag guarding both steps, and sends ODE's
 * own reports to the log.
 */
#include "physics/physics_library.h"

#include "physics/physics_log.h"
#include "platform/platform_log.h"

#include <ode/ode.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

static bool g_library_open = false;

static void log_ode(const char* kind, int num, const char* msg, va_list ap) {
  // A longer message is cut to 199 characters.
  char text[200];
  std::vsnprintf(text, sizeof text, msg, ap);
  platform_log("ODE %s %d: %s", kind, num, text);
}

// ODE ends the process when its error and debug handlers return; the log keeps the reason.
static void on_ode_error(int num, const char* msg, va_list ap) {
  log_ode("error", num, msg, ap);
  physics_log_flush();
}
static void on_ode_debug(int num, const char* msg, va_list ap) {
  log_ode("debug", num, msg, ap);
  physics_log_flush();
}
static void on_ode_message(int num, const char* msg, va_list ap) {
  log_ode("message", num, msg, ap);
}

static void close_physics_library() {
  if (!g_library_open) return;
  dCloseODE();
  g_library_open = false;
}

void open_physics_library() {
  if (g_library_open) return;
  // The handlers go in before dInitODE2, so a report made during initialisation already reaches
  // the log.
  dSetErrorHandler(on_ode_error);
  dSetDebugHandler(on_ode_debug);
  dSetMessageHandler(on_ode_message);
  dInitODE2(0);
  g_library_open = true;
  // Registered only by the call that opened ODE, so repeated calls add no further exit handlers.
  std::atexit(close_physics_library);
}

bool physics_library_open() { return g_library_open; }
