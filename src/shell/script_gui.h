#pragma once
// What a tutorial script asks of the GUI: panels opened by their screen, the tutorial pane's
// message and button, layouts and the program editor. Panels, dialogs and the pane go to the
// toolkit's root (a screen not in its table opens nothing); layouts and the editor go to the hub.
// Tests put a recorder in its place.

#include <cstdint>
#include <string>

// The screens a script opens (the GUI's screen table holds their procedures).
enum class ScriptScreen : int {
  tools,
  robot_axes,
  robot_program,
  robot_structure,
  data,
  robot_log,
};

// The tutorial pane's message buffer: 2,047 characters and the terminator.
constexpr int kTutorialMessageBytes = 2048;

// The tutorial pane's window slots: the runner writes the message and the button row through
// them, the pane's procedure reads its clicks through them.
enum TutorialSlot : int {
  TUTORIAL_MESSAGE = 0,
  TUTORIAL_CONTINUE = 1,
  TUTORIAL_RESTART = 2,
  TUTORIAL_QUIT = 3,
  TUTORIAL_BACK = 4,
  TUTORIAL_SPEECH = 5,
  TUTORIAL_MUSIC = 6,
};

// What the tutorial pane shows: a step's title, message, its line count and the button's caption.
struct TutorialPaneText {
  std::string title, message, caption;
  int line_count = 1;
};

class ScriptGui {
 public:
  virtual ~ScriptGui() = default;
  virtual void open_screen(ScriptScreen screen);
  virtual void close_transient_dialogs();
  // Applies screen layout n (0 applies none), through the hub.
  virtual void set_screen_layout(int layout);
  // The program editor window on the selected robot's program, through the hub.
  virtual void open_program_editor();
  // Opens the tutorial pane with a step's title and message; line_count (at least 1) sizes the
  // message and moves the button row under it. The Continue button's caption is emptied.
  virtual void show_tutorial_message(const char* title, const char* message, int line_count);
  // Opens the pane with the Continue button's caption.
  virtual void show_tutorial_button(const char* caption);
};

// The open and visible tutorial pane's text; false when no pane shows.
bool read_tutorial_pane(TutorialPaneText& out);
