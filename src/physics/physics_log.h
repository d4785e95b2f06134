#pragma once
// The physics world's lines in the technical log (Logfile.txt); dropped while there is no log.

void physics_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the technical log out now: ODE ends the process after its error and debug handlers.
void physics_log_flush();
