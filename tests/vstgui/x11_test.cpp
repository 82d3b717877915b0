// The frame window on a private X server: it opens as a child of the host's
// window on its own connection, draws on expose, takes mouse presses from its
// events, and survives a parent window that does not exist. Skipped when Xvfb
// cannot be started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "image_fixtures.h"
#include "scoped_env.h"
#include "wait_for.h"
// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include "x_host.h"

using namespace VSTGUI;
using namespace vstgui_test;

namespace {

struct HostEditor : VSTGUIEditorInterface {
  Display* display = nullptr;
  void* hostX11Display() const override { return display; }
};

class X11Frame : public testing::Test {
 protected:
  void SetUp() override {
    if (!host.ok()) GTEST_SKIP() << host.problem();
    editor.display = host.display;
  }

  // Idles the frame, as a host does, until pred holds.
  template <typename Pred>
  bool idleUntil(CFrame* frame, Pred pred) {
    return wait_for([&] {
      frame->idle();
      return pred();
    });
  }

  // The frame must find the display through the host's connection, not $DISPLAY.
  scoped_env no_display{"DISPLAY", ":9999"};
  x_host host{200, 100};
  HostEditor editor;
};

}  // namespace

TEST_F(X11Frame, OpensInParentDrawsOnExposeAndTakesPresses) {
  Resources res;
  res.add(143, "PNG", make_png(16, 32, [](int, int y) { return y < 16 ? kBlueCColor : kGreenCColor; }));
  auto* frame = new CFrame(CRect(0, 0, 200, 100), host.parent(), &editor);
  ASSERT_TRUE(frame->isWindowOpen());
  frame->setBackgroundColor(kRedCColor);
  auto* image = new CBitmap(143);
  auto* button = new COnOffButton(CRect(50, 20, 66, 36), nullptr, 1, image);
  image->forget();
  frame->addView(button);

  // The frame's window is a child of the host's.
  const Window own = frame->getX11Window();
  auto children = host.children();
  ASSERT_TRUE(children);
  EXPECT_NE(std::find(children->begin(), children->end(), own), children->end());

  ASSERT_TRUE(idleUntil(frame, [&] { return frame->getRedrawCount() > 0; }));
  EXPECT_EQ(host.pixel_at(own, 5, 5), 0xFF0000u);
  EXPECT_EQ(host.pixel_at(own, 55, 25), 0x0000FFu);

  // An expose of the host's making redraws.
  const uint32_t drawn = frame->getRedrawCount();
  XClearArea(host.display, own, 0, 0, 0, 0, True);
  XFlush(host.display);
  EXPECT_TRUE(idleUntil(frame, [&] { return frame->getRedrawCount() > drawn; }));

  // A press on the button arrives through the window's events.
  host.click(own, 55, 25);
  ASSERT_TRUE(idleUntil(frame, [&] { return button->getValue() == 1.f; }));
  EXPECT_TRUE(idleUntil(frame, [&] { return host.pixel_at(own, 55, 25) == 0x00FF00u; }));

  frame->forget();
  // Closing took the window away.
  children = host.children();
  ASSERT_TRUE(children);
  for (Window child : *children) EXPECT_NE(child, own);
}

TEST_F(X11Frame, ParentThatDoesNotExistLeavesNoWindow) {
  // An id no client owns: the window cannot be made, and the process goes on.
  auto* frame = new CFrame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FFFFF)), &editor);
  EXPECT_FALSE(frame->isWindowOpen());
  frame->idle();
  frame->forget();
}

TEST_F(X11Frame, HostDestroyingItsWindowFirst) {
  auto* frame = new CFrame(CRect(0, 0, 80, 40), host.parent(), &editor);
  ASSERT_TRUE(frame->isWindowOpen());
  ASSERT_TRUE(idleUntil(frame, [&] { return frame->getRedrawCount() > 0; }));
  host.destroy_window();
  frame->invalid();
  EXPECT_TRUE(idleUntil(frame, [&] { return !frame->isWindowOpen(); }));
  frame->invalid();
  frame->idle();
  frame->forget();
}
