// A private X server (Xvfb) for one test process, on a display number it picks itself (-displayfd), so that
// test processes running side by side never collide. `name` is ":N" once the server accepts connections and
// stays empty when Xvfb cannot be started.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class x_server {
 public:
  explicit x_server(const char* screen = "800x600x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ < 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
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
  ~x_server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  x_server(const x_server&) = delete;
  x_server& operator=(const x_server&) = delete;

  std::string name;

 private:
  pid_t pid_ = -1;
};
