#include "x_server.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

x_server::x_server(const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Made before the fork: the child of a process with threads calls nothing that may allocate.
  const std::string fd = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid_ == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the number and the newline apart: the pipe stays open up to the newline, else its second
  // write meets a closed pipe and the server dies of SIGPIPE. End of file means it failed.
  std::string number;
  for (char ch;;) {
    const ssize_t got = read(fds[0], &ch, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1 || ch == '\n') break;
    number += ch;
  }
  close(fds[0]);
  if (!number.empty()) name = ":" + number;
}

x_server::~x_server() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

const x_server& process_x_server() {
  static const x_server server;
  return server;
}
