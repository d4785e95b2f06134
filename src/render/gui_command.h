#pragma once
// The commands a screen leaves in GuiPainter::pending_command instead of acting at once (an
// opening that would rebuild or delete the caller). The GUI manager runs the one waiting command
// on its next update and resets it to GUI_CMD_NONE; a second store replaces the first.

enum GuiCommand : int {
  GUI_CMD_NONE = 0,  // idle upkeep: the type-ahead report, the list focus
  GUI_CMD_ENTER_SIMULATION = 1,
  GUI_CMD_ENTER_START_SCREEN = 2,
  GUI_CMD_APPLY_DISPLAY_MODE = 3,
  GUI_CMD_PLACE_WINDOW = 4,
  GUI_CMD_OPEN_VIDEO = 5,
  GUI_CMD_OPEN_SOUND = 6,
  GUI_CMD_OPEN_JOYSTICK = 7,
  GUI_CMD_OPEN_JOYSTICK_BUTTONS = 8,
  GUI_CMD_OPEN_GRAPHIC_OPTIONS = 9,
  GUI_CMD_OPEN_KEYS = 10,
  GUI_CMD_OPEN_ABOUT = 11,
  GUI_CMD_OPEN_PROGRAM_INDEX = 12,
  GUI_CMD_OPEN_ROBOT_AXES = 13,
  GUI_CMD_OPEN_ROBOT_STRUCTURE = 14,
  GUI_CMD_OPEN_ROBOT_PROGRAM = 15,
  GUI_CMD_OPEN_DATA = 16,
  GUI_CMD_SHOW_TOOLS = 17,
  GUI_CMD_OPEN_ROBOT_LOG = 18,
  GUI_CMD_EDIT_SCENE = 19,
  GUI_CMD_OPEN_LOAD_SITUATION = 20,
  GUI_CMD_OPEN_LOAD_ROBOT = 21,
  GUI_CMD_OPEN_LOAD_PROGRAM = 22,
  GUI_CMD_SET_LAYOUT = 23,  // the layout number is in msgbox_tag
  GUI_CMD_EDIT_ROBOT = 24,
  GUI_CMD_EDIT_COMPONENTS = 25,
  GUI_CMD_REBUILD_GUI = 26,
};
