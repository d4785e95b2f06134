#pragma once
// The program editor's window: one ordinary top-level window beside the main one, with a
// multi-line text, a menu of commands, a yes/no question and the open and save choosers. What
// the user does there comes back as EditorEvents, taken one by one after pump(); what the
// commands do is the shell's. A plain EditorHost is "no window system": it never opens.

#include <cstdint>
#include <string>
#include <vector>

enum class EditorEventKind : uint8_t {
  none,
  command,      // command: the identifier of the menu item chosen
  close,        // the user asked to close the window (the window stays until close())
  answer,       // yes: the answer to the question asked last
  file_chosen,  // path: the real path of the file chosen in the last chooser
  dismissed,    // the last question or chooser was closed without an answer
};

struct EditorEvent {
  EditorEventKind kind = EditorEventKind::none;
  int command = 0;
  bool yes = false;
  std::string path;
};

struct EditorMenuItem {
  int command = 0;
  std::string label;
};

// How the window looks when it is first made. The icon is ARGB, row 0 at the top; none when
// icon_width is 0.
struct EditorWindowSpec {
  std::string title;
  int width = 480, height = 600;
  std::vector<EditorMenuItem> menu;
  std::vector<uint32_t> icon;
  int icon_width = 0, icon_height = 0;
};

enum class ChooserKind : uint8_t { open, save };

// A file chooser: it starts in folder (a real path) and keeps to it, shows the files that match
// pattern under filter_name; open wants a file that exists, save asks before replacing one.
struct ChooserSpec {
  ChooserKind kind = ChooserKind::open;
  std::string title;
  std::string folder;
  std::string filter_name;
  std::string pattern;
  std::string suggested_name;  // save: the name offered at first
};

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // Makes the window on first use (starting the toolkit then), shows it and gives it the
  // keyboard. False when there is no window system to show it on.
  virtual bool open(const EditorWindowSpec& request) { return false; }
  // Hides the window with any question or chooser of it; the next open shows it again.
  virtual void close() {}
  virtual bool is_open() const { return false; }
  // Handles what the window system has for the window, without ever waiting for more.
  virtual void pump() {}
  // Removes the next event; false when none is waiting.
  virtual bool poll(EditorEvent& out) { return false; }

  // The text, in Latin-1 with LF line ends (as typed).
  virtual std::string text() const { return {}; }
  // Replaces the text (Latin-1; CR LF and CR alone become LF) and clears the modified flag.
  virtual void set_text(const std::string& text) {}
  // Whether the text was changed since set_text or set_modified(false).
  virtual bool modified() const { return false; }
  virtual void set_modified(bool modified) {}
  virtual void set_title(const std::string& title) {}
  virtual void focus_text() {}

  // A question with the buttons Yes and No, in front of the window; its answer comes as an
  // answer event (dismissed when closed otherwise). One question or chooser at a time.
  virtual void ask(const std::string& title, const std::string& text) {}
  // A chooser in front of the window; file_chosen or dismissed follows.
  virtual void choose_file(const ChooserSpec& request) {}
};

// The text with every line end (CR LF, LF alone, CR alone) replaced by line_end.
std::string with_line_ends(const std::string& text, const char* line_end);

// The real window over GTK 3; the toolkit starts when the window is first opened.
EditorHost* create_gtk_editor_host();
