#pragma once
// A stand-in for the desktop's opener: a script that writes down how it was called, set as the
// shell-open command for the object's life (the previous one comes back afterwards).

#include <filesystem>
#include <string>

class RecordingOpener {
 public:
  // The script and what it writes go into folder.
  explicit RecordingOpener(const std::filesystem::path& folder);
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  // "<argument count>|<first argument>\n" once the opener has run (it is not waited for by the
  // program: this waits up to five seconds); empty when it did not run.
  std::string seen() const;

 private:
  std::filesystem::path seen_;
  std::string previous_;
};
