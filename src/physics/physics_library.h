#pragma once
// ODE is initialised once per process and closed once at its exit. Its error, debug and message
// handlers write to the technical log. ODE itself ends the process after an error or a failed
// check, so the program keeps them from being reached: it never hands ODE a zero mass, a null
// handle, an axis-less rotation or an index outside its tables.

// Initialises ODE on the first call (later calls do nothing) and arranges the close at exit.
void open_physics_library();
bool physics_library_open();
