#pragma once
// The one dialog for every question, notice, text prompt and file choice. A screen asks through
// GuiManager::message_box with itself as the owner and a tag of its own; when the user answers,
// the box hides and the owner gets GM_ANSWER and reads msgbox_answer, msgbox_tag, msgbox_input
// and msgbox_check from the painter. Esc or the close button remove the box without an answer.

#include "gui/window.h"

enum MessageBoxKind : int {
  MSGBOX_QUESTION = 0,        // "Yes" and "No", the question picture
  MSGBOX_INFO = 1,            // "OK", the information picture
  MSGBOX_PROMPT = 2,          // an edit box holding msgbox_input, "Accept" and "Cancel"
  MSGBOX_FILE = 3,            // the files matching the pattern in msgbox_input, with extension
  MSGBOX_FILE_WIDE = 4,       // as MSGBOX_FILE, wider, names without extension
  MSGBOX_FILE_PREVIEW = 5,    // a narrower list beside a preview of the chosen file
  MSGBOX_QUESTION_CHECK = 6,  // a question with a check box (text msgbox_input, msgbox_check)
  // Any other value: the text and the information picture, no button.
};

// The message box's window procedure.
int screen_message_box(Window* window, int message);
