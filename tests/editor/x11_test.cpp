// The editor in a host's window on a private X server: it opens as a child of the
// host's window, draws, takes a click on a control through the window's events and
// goes away at close. Skipped when Xvfb cannot be started.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "editor_fixture.h"

namespace {

using editor_test::EditorTest;

// A private X server on a display number of its own choosing.
class x_server {
 public:
  x_server() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    if (pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (!number.empty()) name = ":" + number;
  }
  ~x_server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string name;

 private:
  pid_t pid = -1;
};

class EditorWindow : public EditorTest {
 protected:
  static void SetUpTestSuite() { server = new x_server; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    EditorTest::SetUp();
    if (server->name.empty()) GTEST_SKIP() << "Xvfb cannot be started";
    host = XOpenDisplay(server->name.c_str());
    if (!host) GTEST_SKIP() << "cannot connect to " << server->name;
    parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 607, 383, 0, 0, 0);
    XMapWindow(host, parent);
    XSync(host, False);
    editor->setHostDisplay(host);  // as the dispatcher does with the host's Display
  }
  void TearDown() override {
    if (host) {
      editor->close();
      XDestroyWindow(host, parent);
      XCloseDisplay(host);
    }
    EditorTest::TearDown();
  }

  template <typename Pred>
  bool idle_until(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
      editor->idle();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  unsigned long pixel_at(int x, int y) {
    XImage* image = XGetImage(host, frame()->getX11Window(), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p & 0xFFFFFF;
  }

  void click(int x, int y) {
    XEvent ev{};
    ev.xbutton.type = ButtonPress;
    ev.xbutton.display = host;
    ev.xbutton.window = frame()->getX11Window();
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.button = Button1;
    ev.xbutton.same_screen = True;
    XSendEvent(host, frame()->getX11Window(), False, ButtonPressMask, &ev);
    ev.xbutton.type = ButtonRelease;
    XSendEvent(host, frame()->getX11Window(), False, ButtonReleaseMask, &ev);
    XFlush(host);
  }

  static inline x_server* server = nullptr;
  Display* host = nullptr;
  Window parent = 0;
};

TEST_F(EditorWindow, OpensDrawsTakesAClickAndCloses) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
  ASSERT_TRUE(frame()->isWindowOpen());
  const Window own = frame()->getX11Window();
  ASSERT_TRUE(idle_until([&] { return frame()->getRedrawCount() > 0; }));
  // The plot area is white away from the curve and the grid.
  EXPECT_EQ(pixel_at(5 + 200, 181 + 40), 0xFFFFFFu);

  // Band 1's on button, in window coordinates.
  click(4 + 137 + 260, 4 + 16 + 20 + 52);
  ASSERT_TRUE(idle_until([&] { return plugin->getParameter(2) == 1.0f; }));
  EXPECT_EQ(editor->getControl(2)->getValue(), 1.0f);

  editor->close();
  XSync(host, False);
  Window root, up, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(host, parent, &root, &up, &children, &count));
  for (unsigned int i = 0; i < count; ++i) EXPECT_NE(children[i], own);
  if (children) XFree(children);
}

}  // namespace
