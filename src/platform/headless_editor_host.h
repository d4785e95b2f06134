#pragma once
// An editor window without a desktop, for tests: it opens whenever asked, keeps its text and
// flags, records the questions and choosers it was given, and hands out the events a test queues
// as if the user had made them.

#include "platform/editor_host.h"

#include <deque>

class HeadlessEditorHost : public EditorHost {
 public:
  // What the user does: a menu item, the close button, an answer, a chosen or dismissed file.
  void push(const EditorEvent& event) { events_.push_back(event); }
  void push_command(int command) { push({EditorEventKind::command, command, false, {}}); }
  void push_close() { push({EditorEventKind::close, 0, false, {}}); }
  void push_answer(bool yes) { push({EditorEventKind::answer, 0, yes, {}}); }
  void push_file(const std::string& path) { push({EditorEventKind::file_chosen, 0, false, path}); }
  void push_dismissed() { push({EditorEventKind::dismissed, 0, false, {}}); }
  // Typing: the text becomes this and is marked modified.
  void type(const std::string& text);

  int opened = 0;            // calls of open
  int pumped = 0;            // calls of pump
  EditorWindowSpec request;  // as given to the first open
  std::string title;
  bool text_focused = false;
  int questions = 0;
  std::string question_title, question_text;
  int choosers = 0;
  ChooserSpec chooser;

  bool open(const EditorWindowSpec& window_spec) override;
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  void pump() override { ++pumped; }
  bool poll(EditorEvent& out) override;
  std::string text() const override { return text_; }
  void set_text(const std::string& text) override;
  bool modified() const override { return modified_; }
  void set_modified(bool modified) override { modified_ = modified; }
  void set_title(const std::string& new_title) override { title = new_title; }
  void focus_text() override { text_focused = true; }
  void ask(const std::string& title, const std::string& text) override;
  void choose_file(const ChooserSpec& request) override;

 private:
  std::deque<EditorEvent> events_;
  std::string text_;
  bool open_ = false;
  bool modified_ = false;
};
