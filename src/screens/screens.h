#pragma once
// Every screen of the program as a window procedure.

#include "gui/window.h"

#include <cstdint>

// Puts every screen into the toolkit's table of screens (at start-up, before the GUI opens one).
void register_screens();

// "Do you really want to quit": pauses the simulation while it is open. Yes leaves the
// simulation for the start screen, or on the start screen ends the program.
int screen_quit(Window* window, int message);

// The menu bar of the simulation (the root's procedure there) and its five drop-down menus.
int screen_main_menu(Window* window, int message);
int screen_menu_game(Window* window, int message);
int screen_menu_view(Window* window, int message);
int screen_menu_robot(Window* window, int message);
int screen_menu_options(Window* window, int message);
int screen_menu_help(Window* window, int message);

// The start screen (the root's procedure there): Load, Start, Settings, Help and Exit, and the
// picture of the autosaved scene fading in while the mouse rests on Start.
int screen_start(Window* window, int message);
// The preview's opacity, 0 to 255.
extern float g_start_fade;
// From the start screen into the simulation: a fresh world, and the GUI command that builds the
// menu bar and the toolbar on the next update. Nothing when the start screen is not showing.
void leave_start_screen();

// "Save situation": pauses the simulation while it is open and saves the world under a typed
// name with the picture taken as it opened.
int screen_save_situation(Window* window, int message);
// The number the next proposed name starts looking from; one more after every save.
extern int g_situation_counter;
// "Load Situation": the saved situations with picture and description; load, new, delete.
int screen_load_situation(Window* window, int message);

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

// The program debugger of the selected robot: its listing with the running line, breakpoints,
// and buttons to run, stop, step, move, restart, reload and edit the program.
int screen_robot_program(Window* window, int message);
constexpr int kMaxBreakpoints = 512;
class Robot;
// A robot a panel remembers, by address and serial: a new robot at a freed address is another.
struct ShownRobot {
  Robot* robot = nullptr;
  uint32_t serial = 0;
};
// Whether the remembered robot is robot (both null counts as the same), and remembering it.
bool is_shown(const ShownRobot& shown, const Robot* robot);
void remember(ShownRobot& shown, Robot* robot);
extern ShownRobot g_program_view_robot;  // the robot whose listing the debugger last showed
extern int g_program_view_line;          // the line last marked as current; kNoIndex after a refill
extern int g_breakpoints[kMaxBreakpoints];  // marked lines, by their place in the listing
extern int g_breakpoint_count;
// The program line and token that the language help describes next.
extern int g_help_line;
extern int g_help_token;

// The data window: the selected robot's variables with their values; one can be set by hand.
int screen_data(Window* window, int message);
extern ShownRobot g_data_view_robot;  // the robot whose variables the list last showed
extern int g_data_variable;           // the variable chosen in the list, kNoIndex for none

// The robot axes panel: a slider per input, a check box per sound, light, magnet and laser.
int screen_robot_axes(Window* window, int message);
extern ShownRobot g_axes_view_robot;  // the robot the panel was built for

// The robot structure panel: the selected robot drawn as a block diagram.
int screen_robot_structure(Window* window, int message);
// One line end of the diagram: position and ARGB colour, 16 bytes.
struct StructureVertex {
  float x, y, z;
  uint32_t colour;
};
constexpr int kStructureVertices = 10240;
// The diagram's line ends, each pair one segment; ends past the array's size are dropped.
extern StructureVertex g_structure_vertices[kStructureVertices];
extern int g_structure_vertex_count;
// Draws the diagram of robot with its origin at (x0, y0) in the current window's units, wrapping
// its rows at width; nothing for a robot without components.
void draw_robot_structure(const Robot& robot, float x0, float y0, float width);

// The help screens: the key reference, the about text and the Program Index, with tabs between
// them and to the manual (help\index.htm in the user's browser).
int screen_keys(Window* window, int message);
int screen_about(Window* window, int message);
// The keywords with their help; each reopening (F1) describes the next token of line
// g_help_line of the selected robot's program, g_help_token counting the tokens from 0.
int screen_program_index(Window* window, int message);

// Load Program: the program files and the chosen one's source; "Load >>" and "New" give the
// selected robot a program and show the program debugger's layout; "Delete" asks first.
int screen_load_program(Window* window, int message);

// Load Robot: the robot and component files and the robots in the scene, with a turning
// preview; adds, removes and selects robots, deletes a file after a question, opens the editor.
int screen_load_robot(Window* window, int message);

// What an editor has chosen and whether its work is unsaved, as its Close button would find it.
struct EditorStatus {
  int choice;
  bool unsaved;
};

// The robot editor: a robot assembled from components with their offsets, saved as a robot
// file; hands a component to the component editor.
int screen_edit_robot(Window* window, int message);
EditorStatus edit_robot_status();

// The component editor: parts, dummies, joints with their inputs, and lights of one component,
// saved as a component file. It follows the scene editor's current object on GM_REFRESH.
int screen_edit_components(Window* window, int message);
EditorStatus edit_components_status();

// The settings dialogs, joined by a row of tabs. Video properties: the full-screen mode, the
// depth buffer and the window; Accept leaves the device work to the GUI.
int screen_video_properties(Window* window, int message);
// Graphic options: rendering switches, music and speech, sky box, floor, colour scheme, birds,
// transparency, frame-rate limit and physics time step.
int screen_graphic_options(Window* window, int message);
// Sound properties: the four volumes, the speech, music and sound switches with their tests,
// the speaking voice.
int screen_sound_properties(Window* window, int message);
// Joystick properties: the controllers, their sources' use, gain, direction and program axis,
// the joystick switch, relative control and dead zone; live bars of the active axes.
int screen_joystick_properties(Window* window, int message);
// Joystick buttons: the sixteen actions bound to the button pressed while one is selected.
int screen_joystick_buttons(Window* window, int message);
