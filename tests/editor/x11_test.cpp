// The editor in a host's window on a private X server: it opens as a child of the
// host's window, draws, takes a click on a control through the window's events and
// goes away at close. Skipped when Xvfb cannot be started.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "wait_for.h"
// After GoogleTest: Xlib defines macros (None, Bool) that its headers use as names.
#include "x_host.h"

namespace {

using editor_test::EditorTest;

class EditorWindow : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (!host.ok()) GTEST_SKIP() << host.problem();
    editor->setHostDisplay(host.display);  // as the dispatcher does with the host's Display
  }
  void TearDown() override {
    if (host.ok()) editor->close();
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

  unsigned long pixel_at(int x, int y) { return host.pixel_at(frame()->getX11Window(), x, y); }

  x_host host{607, 383};
};

TEST_F(EditorWindow, OpensDrawsTakesAClickAndCloses) {
  ASSERT_TRUE(editor->open(host.parent()));
  ASSERT_TRUE(frame()->isWindowOpen());
  const Window own = frame()->getX11Window();
  ASSERT_TRUE(idle_until([&] { return frame()->getRedrawCount() > 0; }));
  // The plot area is white away from the curve and the grid.
  EXPECT_EQ(pixel_at(5 + 200, 181 + 40), 0xFFFFFFu);

  // Band 1's on button, in window coordinates.
  host.click(own, 4 + 137 + 260, 4 + 16 + 20 + 52);
  ASSERT_TRUE(idle_until([&] { return plugin->getParameter(2) == 1.0f; }));
  EXPECT_EQ(editor->getControl(2)->getValue(), 1.0f);

  editor->close();
  const auto children = host.children();
  ASSERT_TRUE(children);
  for (Window child : *children) EXPECT_NE(child, own);
}

}  // namespace
