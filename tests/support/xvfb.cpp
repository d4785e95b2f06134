/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Starting blocks until
 * the server reports or the pipe's write end closes. Stopping ends and reaps the child before the
 * read end is closed.
 */
#include "support/xvfb.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

void Child::stop(int signal) {
  // Passed to kill, 0 or -1 would signal a whole group of processes; the check also lets stop be
  // called twice.
  if (pid <= 0) return;
  kill(pid, signal);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_.pid = fork();
  if (server_.pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, the read below returns 0 if the child exits without reporting,
  // instead of blocking.
  close(fds[1]);
  report_fd_ = fds[0];
  char buf[32] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  if (n <= 0) return false;
  display_ = ":" + std::string(buf, static_cast<size_t>(n));
  while (!display_.empty() && (display_.back() == '\n' || display_.back() == ' '))
    display_.pop_back();
  return display_.size() > 1;
}

void XvfbServer::stop() {
  server_.stop(SIGTERM);
  if (report_fd_ >= 0) close(report_fd_);
  report_fd_ = -1;
}
