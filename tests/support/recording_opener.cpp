/*
 * Replaces the command that opens files with a script that writes down how it was called. The
 * constructor saves the old command and installs the script, seen waits for its output, and the
 * destructor puts the old command back.
 */
#include "support/recording_opener.h"

#include "platform/shell_open.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

RecordingOpener::RecordingOpener(const std::filesystem::path& folder)
    : seen_(folder / "seen.txt"), previous_(shell_open_command()) {
  std::filesystem::path script = folder / "opener.sh";
  std::string seen = seen_.string();
  {
    // The inner block closes the stream before the script can run: Linux refuses to execute a file
    // still open for writing.
    std::ofstream out(script);
    // Written aside and moved into place, so that a reader never sees half of it.
    out << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << seen << ".tmp'\necho end >> '"
        << seen << ".tmp'\nmv '" << seen << ".tmp' '" << seen << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  set_shell_open_command(script.string());
}

RecordingOpener::~RecordingOpener() { set_shell_open_command(previous_); }

std::string RecordingOpener::seen() const {
  // The script runs as its own process, so this polls for about five seconds before giving up with
  // an empty string. A call with the single argument a.txt yields "1|a.txt" and a newline.
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(seen_);
    std::stringstream text;
    text << in.rdbuf();
    std::string written = text.str();
    size_t end = written.find("end\n");
    if (end != std::string::npos) return written.substr(0, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}
