/*
 * Binds screen ids to the window procedures that run them, so that a screen can be named by its id
 * instead of its function. One call makes all the bindings in a straight run, with no condition
 * and no result to check.
 */
#include "screens/screens.h"

#include "gui/message_box.h"
#include "gui/screen_table.h"

// Ids and procedures are paired by hand, and their names differ for video, sound and joystick,
// whose procedures end in _properties. screen_message_box is the only procedure bound here that
// screens.h does not declare, while the five drop-down menus declared there get no binding of
// their own.
void register_screens() {
  set_screen_procedure(ScreenId::main_menu, screen_main_menu);
  set_screen_procedure(ScreenId::start, screen_start);
  set_screen_procedure(ScreenId::save_situation, screen_save_situation);
  set_screen_procedure(ScreenId::load_situation, screen_load_situation);
  set_screen_procedure(ScreenId::quit, screen_quit);
  set_screen_procedure(ScreenId::message_box, screen_message_box);
  set_screen_procedure(ScreenId::tools, screen_tools);
  set_screen_procedure(ScreenId::robot_log, screen_robot_log);
  set_screen_procedure(ScreenId::robot_menu, screen_robot_menu);
  set_screen_procedure(ScreenId::tutorial, screen_tutorial);
  set_screen_procedure(ScreenId::scene_edit, screen_scene_edit);
  set_screen_procedure(ScreenId::robot_program, screen_robot_program);
  set_screen_procedure(ScreenId::data, screen_data);
  set_screen_procedure(ScreenId::robot_axes, screen_robot_axes);
  set_screen_procedure(ScreenId::robot_structure, screen_robot_structure);
  set_screen_procedure(ScreenId::keys, screen_keys);
  set_screen_procedure(ScreenId::about, screen_about);
  set_screen_procedure(ScreenId::program_index, screen_program_index);
  set_screen_procedure(ScreenId::load_robot, screen_load_robot);
  set_screen_procedure(ScreenId::load_program, screen_load_program);
  set_screen_procedure(ScreenId::edit_robot, screen_edit_robot);
  set_screen_procedure(ScreenId::edit_components, screen_edit_components);
  set_screen_procedure(ScreenId::video, screen_video_properties);
  set_screen_procedure(ScreenId::graphic_options, screen_graphic_options);
  set_screen_procedure(ScreenId::sound, screen_sound_properties);
  set_screen_procedure(ScreenId::joystick, screen_joystick_properties);
  set_screen_procedure(ScreenId::joystick_buttons, screen_joystick_buttons);
}
