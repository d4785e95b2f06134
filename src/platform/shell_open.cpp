#include "platform/shell_open.h"

#include "platform/platform_log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

std::string& opener() {
  static std::string program = "xdg-open";
  return program;
}

// Openers are not waited for: one may outlive the request by far. Each call reaps those that
// have ended since, so no zombie stays behind for long; past the table's size the oldest is
// simply no longer watched.
constexpr int kWatchedOpeners = 16;
pid_t watched[kWatchedOpeners] = {};

void reap_ended_openers() {
  for (pid_t& pid : watched)
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = 0;
}

void watch(pid_t child) {
  for (pid_t& pid : watched)
    if (pid == 0) {
      pid = child;
      return;
    }
}

}  // namespace

void set_shell_open_command(const std::string& program) { opener() = program; }
const std::string& shell_open_command() { return opener(); }

bool shell_open(const std::string& path) {
  if (path.empty() || path[0] == '-') {
    platform_log("Not opened: \"%.200s\"", path.c_str());
    return false;
  }
  reap_ended_openers();
  std::string program = opener();
  std::string file = path;
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t child = 0;
  int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    platform_log("Could not start %.60s to open %.200s: %s", program.c_str(), path.c_str(),
                 std::strerror(error));
    return false;
  }
  watch(child);
  return true;
}
