// Child processes that start at the same moment, for tests of what several instances do at once.
//
//   const int failed = run_together(8, [](int index) { ...; return 0; });  // each child's exit status
//   EXPECT_EQ(failed, 0);
//
// Call it where the test process runs no other thread: the children are forked from it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

// Forks `count` children; each waits until all of them exist (on a pipe that the parent then closes), runs
// `body` with its index and exits with what it returns. Returns how many children failed: exited with
// another status, or could not be made.
inline int run_together(int count, const std::function<int(int index)>& body) {
  int start[2];
  if (pipe(start) != 0) return count;
  int failed = 0;
  std::vector<pid_t> children;
  for (int index = 0; index < count; ++index) {
    const pid_t child = fork();
    if (child < 0) {
      ++failed;
      continue;
    }
    if (child == 0) {
      close(start[1]);
      char byte;
      const bool released = read(start[0], &byte, 1) == 0;  // end of file: the parent let go of its end
      close(start[0]);
      _exit(released ? body(index) : 125);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}
