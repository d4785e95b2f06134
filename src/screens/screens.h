#pragma once
// Every screen of the program as a window procedure.

#include "gui/window.h"

// Puts every screen into the toolkit's table of screens (at start-up, before the GUI opens one).
void register_screens();

// "Do you really want to quit": pauses the simulation while it is open. Yes leaves the
// simulation for the start screen, or on the start screen ends the program.
int screen_quit(Window* window, int message);

// The Tools toolbar: sixteen buttons for the loading screens, the robot panels, the layouts,
// the camera, the robots' programs, the editors, the graphic options and the keys help.
int screen_tools(Window* window, int message);
