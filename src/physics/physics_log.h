#pragma once

// Writes the technical log (Logfile.txt) out now: ODE ends the process after its error and debug
// handlers.
void physics_log_flush();
