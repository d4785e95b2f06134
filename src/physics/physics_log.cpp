#include "physics/physics_log.h"

#include "render/d3d_app.h"

#include <cstdarg>
#include <cstdio>

void physics_log(const char* format, ...) {
  if (!g_d3d_app) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_d3d_app->log_text(line);
}

void physics_log_flush() {
  if (g_d3d_app && !g_d3d_app->log_written) g_d3d_app->write_log();
}
