/*
 * Stands in for an editor window with plain fields: requests are counted and stored, and queued
 * events come back from poll() in the order pushed.
 */
#include "platform/headless_editor_host.h"

void HeadlessEditorHost::type(const std::string& text) {
  text_ = text;
  modified_ = true;
}

bool HeadlessEditorHost::open(const EditorWindowSpec& window_spec) {
  if (opened++ == 0) request = window_spec;
  open_ = true;
  return true;
}

bool HeadlessEditorHost::poll(EditorEvent& out) {
  if (events_.empty()) return false;
  out = events_.front();
  events_.pop_front();
  return true;
}

// Unlike type(), this passes the line ends through with_line_ends and leaves the text unmodified.
void HeadlessEditorHost::set_text(const std::string& text) {
  text_ = with_line_ends(text, "\n");
  modified_ = false;
}

void HeadlessEditorHost::ask(const std::string& title, const std::string& text) {
  ++questions;
  question_title = title;
  question_text = text;
}

void HeadlessEditorHost::choose_file(const ChooserSpec& request) {
  ++choosers;
  chooser = request;
}
