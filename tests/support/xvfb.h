#pragma once
// A real X server for the tests that need one: Xvfb on a free display, ended with the object.

#include <csignal>
#include <string>
#include <sys/types.h>

// A child process that is ended whatever way the test leaves.
struct Child {
  pid_t pid = -1;
  ~Child() { stop(SIGKILL); }
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Sends the signal and waits for the process.
  void stop(int signal);
};

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // Starts Xvfb with one screen of width x height x 24; false when it did not start.
  bool start(int width = 1024, int height = 768);
  // ":N" once started.
  const std::string& display() const { return display_; }
  void stop();

 private:
  Child server_;
  int report_fd_ = -1;  // Xvfb writes to it more than once: it stays open for the server's life
  std::string display_;
};
