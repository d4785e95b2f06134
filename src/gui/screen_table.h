#pragma once
// The screens the toolkit opens by name. The screens layer sits above the toolkit, so it puts
// its window procedures into this table at start-up; a screen that is not there yet is simply
// not opened.

#include "gui/window.h"

enum class ScreenId : int {
  main_menu,  // the root's procedure in simulation mode: the menu bar
  start,      // the root's procedure in start-screen mode
  quit,
  message_box,
  tools,
  scene_edit,
  video,
  sound,
  joystick,
  joystick_buttons,
  graphic_options,
  keys,
  about,
  program_index,
  robot_axes,
  robot_structure,
  robot_program,
  data,
  robot_log,
  load_situation,
  save_situation,
  load_robot,
  load_program,
  edit_robot,
  edit_components,
  robot_menu,
  tutorial,
  count,
};

void set_screen_procedure(ScreenId id, WindowProcedure procedure);
// Null when the screen was never put into the table.
WindowProcedure screen_procedure(ScreenId id);
// Empties the table (tests start from nothing).
void clear_screen_procedures();
