// The frame window on a private X server: it opens as a child of the host's
// window on its own connection, draws on expose, takes mouse presses from its
// events, and survives a parent window that does not exist. Skipped when Xvfb
// cannot be started.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "image_fixtures.h"
#include "wait_for.h"
#include "x_server.h"

using namespace VSTGUI;
using namespace vstgui_test;

namespace {

struct HostEditor : VSTGUIEditorInterface {
  Display* display = nullptr;
  void* hostX11Display() const override { return display; }
};

class X11Frame : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new x_server("320x240x24"); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    if (server->name.empty()) GTEST_SKIP() << "Xvfb cannot be started";
    host = XOpenDisplay(server->name.c_str());
    if (!host) GTEST_SKIP() << "cannot connect to " << server->name;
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

  // Idles the frame, as a host does, until pred holds.
  template <typename Pred>
  bool idleUntil(CFrame* frame, Pred pred) {
    return wait_for([&] {
      frame->idle();
      return pred();
    });
  }

  unsigned long pixelAt(Window w, int x, int y) {
    XImage* image = XGetImage(host, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p & 0xFFFFFF;
  }

  static inline x_server* server = nullptr;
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
