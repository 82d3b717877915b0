// The editor in a host's window on a private X server: it opens as a child of the
// host's window, draws, takes a click on a control through the window's events and
// goes away at close. Skipped when Xvfb cannot be started.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>

#include "editor_fixture.h"
#include "wait_for.h"
#include "x_server.h"

namespace {

using editor_test::EditorTest;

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

  // Idles the editor, as a host does, until pred holds.
  template <typename Pred>
  bool idle_until(Pred pred) {
    return wait_for([&] {
      editor->idle();
      return pred();
    });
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
