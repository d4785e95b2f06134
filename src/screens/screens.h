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

// The Robot Log panel: the message log, oldest line first, with "Save Log" and "Clear". While
// it is open the status overlay shows no console lines.
int screen_robot_log(Window* window, int message);
// Where "Save Log" writes the log.
constexpr const char* kLogFileName = "Output.txt";
// Writes every line the log holds, oldest first, each ended by CR LF; false when it failed
// (the old file then stays).
bool save_log_file(const char* name);

// The Robot Menu pop-up: load or edit the selected robot's program, show its axes, edit or
// remove it. The opener places it at the mouse.
int screen_robot_menu(Window* window, int message);

// The tutorial pane: the running script's message, Continue, Restart, Quit, Back and the speech
// and music switches.
int screen_tutorial(Window* window, int message);

// The scene-edit toolbar: while it is open the world is edited (no physics, robots hold their
// parts); its toggles choose the editor's tool and axes, its buttons add, clone and delete
// models, set the selection on the floor, reset it and make it fixed or free. Closing it
// rebuilds the physics world from the edited poses.
int screen_scene_edit(Window* window, int message);
