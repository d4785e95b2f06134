/*
 * Skips the write without an app or once log_written is set.
 */
#include "physics/physics_log.h"

#include "render/d3d_app.h"

void physics_log_flush() {
  if (g_d3d_app && !g_d3d_app->log_written) g_d3d_app->write_log();
}
