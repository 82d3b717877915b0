// Ownership of the view tree: a container holds one reference on each child it
// was given, deleting the frame releases every view and bitmap, and views keep
// the bitmaps they use alive after the caller forgets them.
#include <gtest/gtest.h>

#include "image_fixtures.h"

using namespace VSTGUI;
using namespace vstgui_test;

namespace {

int liveViews = 0;

class CountedView : public CView {
 public:
  explicit CountedView(const CRect& r) : CView(r) { ++liveViews; }
  ~CountedView() override { --liveViews; }
};

class CountedContainer : public CViewContainer {
 public:
  CountedContainer(const CRect& r, CFrame* f) : CViewContainer(r, f) { ++liveViews; }
  ~CountedContainer() override { --liveViews; }
};

}  // namespace

TEST(ReferenceCounting, RememberAndForget) {
  auto* view = new CountedView(CRect(0, 0, 1, 1));
  EXPECT_EQ(view->getNbReference(), 1);
  view->remember();
  EXPECT_EQ(view->getNbReference(), 2);
  view->forget();
  EXPECT_EQ(liveViews, 1);
  view->forget();
  EXPECT_EQ(liveViews, 0);
}

TEST(ReferenceCounting, DeletingTheFrameReleasesTheTree) {
  liveViews = 0;
  Resources res;
  res.add(150, "PNG", make_png(20, 20, [](int, int) { return kWhiteCColor; }));
  auto* bitmap = new CBitmap(150);
  auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
  auto* page = new CountedContainer(CRect(10, 10, 60, 60), frame);
  page->setBackground(bitmap);
  auto* inner = new CountedView(CRect(0, 0, 5, 5));
  inner->setBackground(bitmap);
  page->addView(inner);
  page->addView(new CountedView(CRect(5, 5, 9, 9)));
  frame->addView(page);
  frame->addView(new CountedView(CRect(70, 70, 80, 80)));
  auto* tabs = new CTabView(CRect(0, 60, 100, 100), frame, bitmap);
  tabs->addTab(new CountedContainer(CRect(0, 10, 100, 40), frame), "a");
  tabs->addTab(new CountedContainer(CRect(0, 10, 100, 40), frame), "b");
  frame->addView(tabs);
  EXPECT_EQ(liveViews, 6);
  EXPECT_EQ(inner->getNbReference(), 1);  // the page's, nothing more
  EXPECT_EQ(inner->getFrame(), frame);

  bitmap->remember();  // keep it to look at its count
  bitmap->forget();    // the caller's own reference from construction
  // Ours, the page, the inner view, the tab view and its two tab buttons.
  EXPECT_EQ(bitmap->getNbReference(), 6);

  delete frame;
  EXPECT_EQ(liveViews, 0);
  EXPECT_EQ(bitmap->getNbReference(), 1);
  bitmap->forget();
}

TEST(ReferenceCounting, RemoveViewWithAndWithoutForget) {
  liveViews = 0;
  CViewContainer* box = new CViewContainer(CRect(0, 0, 10, 10), nullptr);
  auto* a = new CountedView(CRect(0, 0, 1, 1));
  auto* b = new CountedView(CRect(0, 0, 1, 1));
  EXPECT_TRUE(box->addView(a));
  EXPECT_TRUE(box->addView(b));
  EXPECT_FALSE(box->addView(a));  // already a child
  EXPECT_FALSE(box->addView(nullptr));
  EXPECT_TRUE(box->removeView(a, false));
  EXPECT_EQ(liveViews, 2);
  EXPECT_FALSE(a->isAttached());
  EXPECT_TRUE(box->removeView(b, true));
  EXPECT_EQ(liveViews, 1);
  EXPECT_FALSE(box->removeView(b));
  a->forget();
  box->forget();
  EXPECT_EQ(liveViews, 0);
}

TEST(ReferenceCounting, CopiesStartWithTheirOwnReference) {
  Resources res;
  res.add(137, "PNG", make_strip(38, 38, 65));
  auto* strip = new CBitmap(137);
  CAnimKnob knob(CRect(0, 0, 38, 38), nullptr, 4, 64, 38, strip);
  knob.setValue(0.25f);
  CView* copy = knob.newCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getNbReference(), 1);
  EXPECT_FLOAT_EQ(static_cast<CAnimKnob*>(copy)->getValue(), 0.25f);
  EXPECT_EQ(static_cast<CAnimKnob*>(copy)->getTag(), 4);
  EXPECT_EQ(strip->getNbReference(), 3);
  copy->forget();
  EXPECT_EQ(strip->getNbReference(), 2);
  strip->forget();
}
