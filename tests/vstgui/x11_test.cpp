// The frame window on a private X server: it opens as a child of the host's
// window on its own connection, draws on expose, takes mouse presses from its
// events, and survives a parent window that does not exist. Skipped when Xvfb
// cannot be started.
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
#include <cstdlib>
#include <string>
#include <thread>

#include "image_fixtures.h"

using namespace VSTGUI;
using namespace vstgui_test;

namespace {

pid_t serverPid = -1;
std::string serverName;

// Starts Xvfb on a display number it picks itself (-displayfd), so parallel runs never collide.
void startServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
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
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  serverPid = pid;
  std::string number;
  char ch;
  // Xvfb writes the number once it accepts connections; end of file means it failed.
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  if (!number.empty()) serverName = ":" + number;
}

void stopServer() {
  if (serverPid > 0) {
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    serverPid = -1;
  }
}

struct HostEditor : VSTGUIEditorInterface {
  Display* display = nullptr;
  void* hostX11Display() const override { return display; }
};

class X11Frame : public testing::Test {
 protected:
  static void SetUpTestSuite() { startServer(); }
  static void TearDownTestSuite() { stopServer(); }

  void SetUp() override {
    if (serverName.empty()) GTEST_SKIP() << "Xvfb cannot be started";
    host = XOpenDisplay(serverName.c_str());
    if (!host) GTEST_SKIP() << "cannot connect to " << serverName;
    // The frame must find the display through the host's connection, not $DISPLAY.
    setenv("DISPLAY", ":9999", 1);
    parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(host, parent);
    XSync(host, False);
    editor.display = host;
  }
  void TearDown() override {
    if (!host) return;
    XDestroyWindow(host, parent);
    XCloseDisplay(host);
  }

  // Idles the frame until pred holds (at most two seconds).
  template <typename Pred>
  bool idleUntil(CFrame* frame, Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      frame->idle();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  unsigned long pixelAt(Window w, int x, int y) {
    XImage* image = XGetImage(host, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p & 0xFFFFFF;
  }

  Display* host = nullptr;
  Window parent = 0;
  HostEditor editor;
};

}  // namespace

TEST_F(X11Frame, OpensInParentDrawsOnExposeAndTakesPresses) {
  Resources res;
  res.add(143, "PNG", make_png(16, 32, [](int, int y) { return y < 16 ? kBlueCColor : kGreenCColor; }));
  auto* frame = new CFrame(CRect(0, 0, 200, 100), reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), &editor);
  ASSERT_TRUE(frame->isWindowOpen());
  frame->setBackgroundColor(kRedCColor);
  auto* image = new CBitmap(143);
  auto* button = new COnOffButton(CRect(50, 20, 66, 36), nullptr, 1, image);
  image->forget();
  frame->addView(button);

  // The frame's window is a child of the host's.
  Window root, up, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(host, parent, &root, &up, &children, &count));
  bool found = false;
  for (unsigned int i = 0; i < count; ++i) found = found || children[i] == frame->getX11Window();
  if (children) XFree(children);
  EXPECT_TRUE(found);

  ASSERT_TRUE(idleUntil(frame, [&] { return frame->getRedrawCount() > 0; }));
  EXPECT_EQ(pixelAt(frame->getX11Window(), 5, 5), 0xFF0000u);
  EXPECT_EQ(pixelAt(frame->getX11Window(), 55, 25), 0x0000FFu);

  // An expose of the host's making redraws.
  const uint32_t drawn = frame->getRedrawCount();
  XClearArea(host, frame->getX11Window(), 0, 0, 0, 0, True);
  XFlush(host);
  EXPECT_TRUE(idleUntil(frame, [&] { return frame->getRedrawCount() > drawn; }));

  // A press on the button arrives through the window's events.
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = host;
  ev.xbutton.window = frame->getX11Window();
  ev.xbutton.x = 55;
  ev.xbutton.y = 25;
  ev.xbutton.button = Button1;
  ev.xbutton.same_screen = True;
  XSendEvent(host, frame->getX11Window(), False, ButtonPressMask, &ev);
  ev.xbutton.type = ButtonRelease;
  XSendEvent(host, frame->getX11Window(), False, ButtonReleaseMask, &ev);
  XFlush(host);
  ASSERT_TRUE(idleUntil(frame, [&] { return button->getValue() == 1.f; }));
  EXPECT_TRUE(idleUntil(frame, [&] { return pixelAt(frame->getX11Window(), 55, 25) == 0x00FF00u; }));

  const Window own = frame->getX11Window();
  frame->forget();
  // Closing took the window away.
  XSync(host, False);
  children = nullptr;
  ASSERT_TRUE(XQueryTree(host, parent, &root, &up, &children, &count));
  for (unsigned int i = 0; i < count; ++i) EXPECT_NE(children[i], own);
  if (children) XFree(children);
}

TEST_F(X11Frame, ParentThatDoesNotExistLeavesNoWindow) {
  // An id no client owns: the window cannot be made, and the process goes on.
  auto* frame = new CFrame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FFFFF)), &editor);
  EXPECT_FALSE(frame->isWindowOpen());
  frame->idle();
  frame->forget();
}

TEST_F(X11Frame, HostDestroyingItsWindowFirst) {
  auto* frame = new CFrame(CRect(0, 0, 80, 40), reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), &editor);
  ASSERT_TRUE(frame->isWindowOpen());
  ASSERT_TRUE(idleUntil(frame, [&] { return frame->getRedrawCount() > 0; }));
  XDestroyWindow(host, parent);
  XSync(host, False);
  parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 10, 10, 0, 0, 0);  // for TearDown
  frame->invalid();
  EXPECT_TRUE(idleUntil(frame, [&] { return !frame->isWindowOpen(); }));
  frame->invalid();
  frame->idle();
  frame->forget();
}
