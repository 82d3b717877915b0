// A private X server (Xvfb) for one test process, on a display number it picks itself (-displayfd), so that
// test processes running side by side never collide. `name` is ":N" once the server accepts connections and
// stays empty when Xvfb cannot be started.
#pragma once

#include <sys/types.h>

#include <string>

class x_server {
 public:
  explicit x_server(const char* screen = "800x600x24");
  ~x_server();
  x_server(const x_server&) = delete;
  x_server& operator=(const x_server&) = delete;

  std::string name;

 private:
  pid_t pid_ = -1;
};

// The server the window tests of this process share: started at the first call, ended as the process exits.
const x_server& process_x_server();
