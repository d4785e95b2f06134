#pragma once
// The program editor's commands: text moves between the editor window and a robot's program,
// and between the window and the program's file in the programs folder. The window itself is
// the platform's EditorHost; this is what its menu, its close button and its answers do.

#include "platform/editor_host.h"
#include "platform/platform.h"
#include "robot/robot.h"

#include <cstdint>
#include <string>

// The menu's command identifiers.
enum EditorCommand : int {
  EDITOR_UPLOAD = 32775,
  EDITOR_DOWNLOAD = 32776,
  EDITOR_SAVE = 32777,
  EDITOR_SAVE_AS = 32781,
  EDITOR_LOAD_FROM = 32782,
};

class ProgramEditor {
 public:
  explicit ProgramEditor(EditorHost& host) : host_(host) {}
  ProgramEditor(const ProgramEditor&) = delete;
  ProgramEditor& operator=(const ProgramEditor&) = delete;

  // Brings an open window to the front; otherwise opens it on the selected robot's program,
  // to which it stays bound until it is closed, whatever is selected meanwhile.
  void open();
  // Once per pass of the main loop: the window's own work, then what the user did there.
  void pump();
  void handle(const EditorEvent& event);
  // A menu command; nothing while a question or a chooser is open.
  void run_command(int command);
  // The window's close button: asks first while the text is not saved.
  void ask_to_close();
  // The program is about to end by this event (the main window's close, a quit). True when
  // nothing in the editor would be lost. Otherwise the window comes to the front with its close
  // question, and the event is posted again once an answer has closed the window; an answer
  // that keeps it open (a failed save, a save that first asks for a name, none) keeps the
  // program running.
  bool let_program_end(const Event& ending);

  // The robot the window is bound to while it is still in the scene; null otherwise.
  Robot* robot() const;
  const char* program_name() const { return program_name_; }
  // The text was uploaded but not saved (typing alone shows in the window's modified flag).
  bool unsaved() const { return editor_unsaved_; }

 private:
  enum class Waiting : uint8_t {
    nothing,
    close_question,
    replace_question,
    save_as_name,
    load_from_name
  };

  void upload();
  void download();
  // False when nothing was written: no name yet (Save As starts instead) or the write failed.
  bool save();
  void save_as();
  void load_from();
  void on_answer(bool yes);
  void on_file(const std::string& path);
  void finish_save_as(const std::string& name);
  // The robot for a command that needs one; without it the status line says so.
  Robot* robot_for_command() const;
  // The window's text as a program file holds it: CR LF line ends, at most 32,767 bytes (cut
  // tells whether there was more).
  std::string program_text(bool& cut) const;
  void take_program_name(const std::string& name);
  void close_window();
  void choose(ChooserKind kind, const char* title, Waiting waiting);

  EditorHost& host_;
  Robot* robot_ = nullptr;
  uint32_t robot_serial_ = 0;
  char program_name_[kRobotFileNameChars] = {};
  bool editor_unsaved_ = false;
  Waiting waiting_ = Waiting::nothing;
  std::string pending_name_;     // a Save As name waiting for the answer on replacing its file
  bool program_ending_ = false;  // the close question stands between the program and its end
  Event ending_;
};

// The one editor of the program, set by App while it exists.
extern ProgramEditor* g_program_editor;

// The window as the built-in dialog and menu resources describe it, with its icon.
EditorWindowSpec program_editor_window_spec();

// A file chosen for a program: its name in the programs folder.
struct ChosenProgram {
  std::string name;
  bool extension_added = false;
};
// The name of the file at a chooser's path, with ".txt" added when add_extension is set and it
// has no extension; false for a file outside the programs folder or a name that does not fit.
bool program_file_name(const std::string& path, bool add_extension, ChosenProgram& chosen);
