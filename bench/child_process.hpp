#pragma once
// Programs a benchmark starts as children: one of their output streams on a pipe, lines read
// from it with a deadline.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's stdout or stderr, as asked
};

// Starts a program with `stream` (STDOUT_FILENO or STDERR_FILENO) on a pipe and the other on
// /dev/null.
inline Child spawn(const std::vector<std::string>& args, int stream) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    dup2(fds[1], stream);
    close(fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

// Reads one line, waiting at most `ms` for all of it; false at the end of the stream or on
// time-out.
inline bool read_line(int fd, std::string& line, int ms) {
  line.clear();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char ch;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    if (read(fd, &ch, 1) != 1) return false;
    if (ch == '\n') return true;
    line += ch;
  }
}

}  // namespace bench
