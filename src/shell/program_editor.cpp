/*
 * Moves program text between the editor window, the robot it is bound to and a file in the
 * programs folder. Window events drained by pump go through handle to the commands, the close
 * request, the answers and the chosen files. A question or chooser gives its result in a later
 * event, so waiting_ records what was asked and blocks further commands until that event arrives.
 * Closing asks first while editor_unsaved_ or the window's modified flag is set, and an event that
 * would end the program is kept in ending_ until close_window posts it again.
 */
#include "shell/program_editor.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

ProgramEditor* g_program_editor = nullptr;

namespace {

constexpr const char* kProgramFilter = "Program Files (*.txt)";
constexpr const char* kProgramPattern = "*.txt";
constexpr int kListingLineChars = 128;

void click() { g_scene_proxie->play_sound(0, false); }

void warn_cut() { g_scene_proxie->set_status("Program cut to %d bytes", kSourceBytes - 1); }

// The programs folder as a real path, made when it is missing so that a chooser can start there.
std::string programs_folder() {
  std::filesystem::path folder;
  if (!resolve_data_path("programs", folder)) return data_root().string();
  std::error_code ec;
  // A failure here only fills ec, and the path is returned all the same.
  std::filesystem::create_directories(folder, ec);
  return folder.string();
}

bool program_file_exists(const std::string& name) {
  std::filesystem::path path;
  std::error_code ec;
  return resolve_data_path("programs\\" + name, path) && std::filesystem::exists(path, ec);
}

}  // namespace

Robot* ProgramEditor::robot() const {
  if (!robot_ || !g_scene) return nullptr;
  // The pointer is looked up in the scene's list before its serial is read, so a destroyed robot
  // is never dereferenced. The serial then tells apart a newer robot that was given the same
  // address.
  for (int i = 0; i < g_scene->robot_count; ++i)
    if (g_scene->robots[i] == robot_ && robot_->serial == robot_serial_) return robot_;
  return nullptr;
}

void ProgramEditor::open() {
  EditorWindowSpec request = program_editor_window_spec();
  // An open window keeps its robot, name and text; only a fresh one goes on to bind below.
  if (host_.is_open()) {
    host_.open(request);
    return;
  }
  if (!host_.open(request)) {
    g_scene_proxie->set_status("The program editor needs a window system");
    return;
  }
  Robot* selected = g_scene ? g_scene->selected_robot : nullptr;
  // A robot without a program counts as no selection: the window opens empty and unnamed, so the
  // first save asks for a name.
  if (selected && !selected->program) selected = nullptr;
  robot_ = selected;
  robot_serial_ = selected ? selected->serial : 0;
  std::snprintf(program_name_, sizeof program_name_, "%s", selected ? selected->program_name : "");
  editor_unsaved_ = false;
  waiting_ = Waiting::nothing;
  if (!selected) {
    host_.set_text("");
    host_.set_title(request.title);
    return;
  }
  download();
  host_.set_title(program_name_);
  click();
}

void ProgramEditor::pump() {
  host_.pump();
  EditorEvent event;
  while (host_.poll(event)) handle(event);
}

void ProgramEditor::handle(const EditorEvent& event) {
  switch (event.kind) {
    case EditorEventKind::command: run_command(event.command); break;
    case EditorEventKind::close: ask_to_close(); break;
    case EditorEventKind::answer: on_answer(event.yes); break;
    case EditorEventKind::file_chosen: on_file(event.path); break;
    case EditorEventKind::dismissed:
      // A question closed without an answer leaves everything as it was, the window open.
      waiting_ = Waiting::nothing;
      pending_name_.clear();
      program_ending_ = false;
      break;
    case EditorEventKind::none: break;
  }
}

void ProgramEditor::run_command(int command) {
  if (waiting_ != Waiting::nothing) return;
  switch (command) {
    case EDITOR_UPLOAD: upload(); break;
    case EDITOR_DOWNLOAD: download(); break;
    case EDITOR_SAVE: save(); break;
    case EDITOR_SAVE_AS: save_as(); break;
    case EDITOR_LOAD_FROM: load_from(); break;
    default: g_d3d_app->log("Program editor: no command %d", command); break;
  }
}

Robot* ProgramEditor::robot_for_command() const {
  Robot* r = robot();
  if (!r || !r->program) {
    g_scene_proxie->set_status("The program editor has no robot");
    return nullptr;
  }
  return r;
}

std::string ProgramEditor::program_text(bool& cut) const {
  std::string text = with_line_ends(host_.text(), "\r\n");
  // Measured after the line ends are converted, since each lone LF grows by a byte. At 32,768
  // bytes the last one is dropped and cut is set; 32,767 pass whole.
  cut = text.size() > kSourceBytes - 1;
  if (cut) text.resize(kSourceBytes - 1);
  return text;
}

void ProgramEditor::upload() {
  Robot* r = robot_for_command();
  if (!r) return;
  bool cut = false;
  std::string text = program_text(cut);
  // The robot now runs the editor's program, under the editor's name.
  r->set_program_name(program_name_);
  r->load_program_text(text.data(), static_cast<int>(text.size()));
  if (cut) warn_cut();  // after the reset's own status line
  click();
  // The robot now runs text that no file is known to hold, so closing has to ask even if nothing
  // more is typed. Only save, a load or a new binding clears this.
  editor_unsaved_ = true;
}

void ProgramEditor::download() {
  Robot* r = robot_for_command();
  if (!r) return;
  const Program& program = *r->program;
  std::string text;
  char line[kListingLineChars];
  // The size is tested before a line is added, so the last one may overshoot and is trimmed below.
  // A 10-character line adds 15 bytes: three spaces, the text and CR LF.
  for (int i = 0; i < program.line_count && text.size() < kSourceBytes - 1; ++i) {
    program.format_line(i, line, sizeof line, false);
    text += "   ";
    text += line;
    text += "\r\n";
  }
  if (text.size() > kSourceBytes - 1) text.resize(kSourceBytes - 1);
  host_.set_text(text);
  host_.focus_text();
  click();
}

bool ProgramEditor::save() {
  if (!program_name_[0]) {
    // The chooser answers later through on_file, so nothing is written yet and false keeps a
    // closing window open.
    save_as();
    return false;
  }
  std::string name = std::string("programs\\") + program_name_;
  bool cut = false;
  if (!write_data_file(name, program_text(cut))) {
    g_scene_proxie->set_status("Could not write %s", name.c_str());
    return false;
  }
  if (cut) warn_cut();
  editor_unsaved_ = false;
  host_.set_modified(false);
  click();
  return true;
}

void ProgramEditor::choose(ChooserKind kind, const char* title, Waiting waiting) {
  ChooserSpec chooser;
  chooser.kind = kind;
  chooser.title = title;
  chooser.folder = programs_folder();
  chooser.filter_name = kProgramFilter;
  chooser.pattern = kProgramPattern;
  if (kind == ChooserKind::save) chooser.suggested_name = program_name_;
  // Set before the chooser opens, because on_file ignores a path that no chooser state is waiting
  // for.
  waiting_ = waiting;
  host_.choose_file(chooser);
}

void ProgramEditor::save_as() {
  choose(ChooserKind::save, "Select program name to save", Waiting::save_as_name);
}

void ProgramEditor::load_from() {
  if (!robot_for_command()) return;
  choose(ChooserKind::open, "Select program file to load", Waiting::load_from_name);
}

void ProgramEditor::on_file(const std::string& path) {
  // The state is cleared before any exit, so a refused path does not leave the commands blocked.
  // Only the replace question sets it again.
  Waiting waited = waiting_;
  waiting_ = Waiting::nothing;
  if (waited != Waiting::save_as_name && waited != Waiting::load_from_name) return;
  bool saving = waited == Waiting::save_as_name;
  ChosenProgram chosen;
  if (!program_file_name(path, saving, chosen)) {
    g_scene_proxie->set_status("Programs are kept in the programs folder");
    return;
  }
  const std::string& name = chosen.name;
  if (saving) {
    // The chooser asked about replacing the name as typed; with ".txt" added, ask here.
    if (chosen.extension_added && program_file_exists(name)) {
      pending_name_ = name;
      waiting_ = Waiting::replace_question;
      host_.ask("Select program name to save",
                name + " already exists.\nDo you want to replace it?");
      return;
    }
    finish_save_as(name);
    return;
  }
  Robot* r = robot_for_command();
  if (!r) return;
  // The name comes first, since the robot loads from program_name_. The listing is then made from
  // the loaded program, so window and robot agree.
  take_program_name(name);
  r->load_program(program_name_);
  download();
  editor_unsaved_ = false;
}

void ProgramEditor::finish_save_as(const std::string& name) {
  take_program_name(name);
  // Without a robot the file is still written. Upload has to precede save: it marks the text
  // unsaved, and a successful save clears that mark.
  if (robot()) upload();
  save();
}

void ProgramEditor::take_program_name(const std::string& name) {
  // Names from a chooser have already passed the length check in program_file_name, so they are
  // not shortened here.
  std::snprintf(program_name_, sizeof program_name_, "%s", name.c_str());
  if (Robot* r = robot()) r->set_program_name(program_name_);
  host_.set_title(program_name_);
}

void ProgramEditor::ask_to_close() {
  if (waiting_ != Waiting::nothing) return;
  if (editor_unsaved_ || host_.modified()) {
    waiting_ = Waiting::close_question;
    host_.ask("Your program has not been saved", "Do you wish to save it now");
    return;
  }
  close_window();
}

void ProgramEditor::on_answer(bool yes) {
  Waiting waited = waiting_;
  // Reset before acting: save may start Save As, which sets its own waiting state, and a later
  // reset would lose it.
  waiting_ = Waiting::nothing;
  if (waited == Waiting::replace_question) {
    std::string name = std::move(pending_name_);
    // A moved-from string has no specified content, so it is emptied explicitly.
    pending_name_.clear();
    if (yes) finish_save_as(name);
    return;
  }
  if (waited != Waiting::close_question) return;
  // A save that fails, or that first asks for a name, keeps the window and its text.
  if (yes && !save()) {
    // The pending end is dropped, so closing the window later does not unexpectedly quit the
    // program.
    program_ending_ = false;
    return;
  }
  close_window();
}

bool ProgramEditor::let_program_end(const Event& ending) {
  if (!host_.is_open() || !(editor_unsaved_ || host_.modified())) return true;
  open();  // to the front
  // Does nothing if something is already being asked, which is why the state is tested afterwards
  // instead of assumed.
  ask_to_close();
  // While a chooser or another question is open, the user finishes that first.
  program_ending_ = waiting_ == Waiting::close_question;
  ending_ = ending;
  return false;
}

void ProgramEditor::close_window() {
  host_.close();
  robot_ = nullptr;
  robot_serial_ = 0;
  program_name_[0] = 0;
  editor_unsaved_ = false;
  waiting_ = Waiting::nothing;
  pending_name_.clear();
  if (!program_ending_) return;
  // Cleared before posting so that the end is requested once. The window is closed by now, so
  // let_program_end lets the repeated event through.
  program_ending_ = false;
  if (g_platform) g_platform->post_event(ending_);
}
