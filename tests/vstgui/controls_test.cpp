// Controls as the editor uses them: strip images chosen by value, a knob drag,
// buttons and switches, tab switching, the option menu, parameter displays with
// their value-to-text callback and the splash screen's open and close.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "image_fixtures.h"

using namespace VSTGUI;
using namespace vstgui_test;

namespace {

struct Listener : CControlListener {
  std::vector<std::pair<int32_t, float>> calls;
  void valueChanged(CControl* c) override { calls.emplace_back(c->getTag(), c->getValue()); }
};

struct Editor : VSTGUIEditorInterface {
  std::vector<std::pair<char, int32_t>> edits;
  void beginEdit(int32_t i) override { edits.emplace_back('b', i); }
  void endEdit(int32_t i) override { edits.emplace_back('e', i); }
};

struct FrameDeleter {
  void operator()(CFrame* f) const { f->forget(); }
};

// A frame of 200 x 200 with a page container at (20, 30) holding the views.
class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    res.add(137, "PNG", make_strip(38, 38, 65));
    res.add(143, "PNG", make_strip(16, 16, 2));
    res.add(133, "PNG", make_strip(40, 32, 3));
    res.add(142, "PNG", make_strip(16, 16, 2));
    res.add(147, "PNG", make_strip(40, 16, 2));
    frame.reset(new CFrame(CRect(0, 0, 200, 200), nullptr, &editor));
    page = new CViewContainer(CRect(20, 30, 180, 180), frame.get());
    frame->addView(page);
  }
  CMouseEventResult press(CCoord x, CCoord y, CButtonState b = kLButton) {
    CPoint p(x, y);
    return frame->onMouseDown(p, b);
  }
  void drag(CCoord x, CCoord y, CButtonState b = kLButton) {
    CPoint p(x, y);
    frame->onMouseMoved(p, b);
  }
  void release(CCoord x, CCoord y) {
    CPoint p(x, y);
    frame->onMouseUp(p, kLButton);
  }
  CBitmap* bitmap(int id) {
    bitmaps.emplace_back(new CBitmap(id));
    return bitmaps.back();
  }
  void TearDown() override {
    frame.reset();
    for (CBitmap* b : bitmaps) b->forget();
  }

  Resources res;
  Listener listener;
  Editor editor;
  std::unique_ptr<CFrame, FrameDeleter> frame;
  CViewContainer* page = nullptr;
  std::vector<CBitmap*> bitmaps;
};

}  // namespace

TEST_F(ControlsTest, KnobStripCountAndImageByValue) {
  auto* knob = new CAnimKnob(CRect(0, 0, 38, 38), &listener, 0, 64, 38, bitmap(137));
  page->addView(knob);
  EXPECT_EQ(knob->getNumSubPixmaps(), 65);  // strip height / image height replaces 64
  EXPECT_FLOAT_EQ(knob->getZoomFactor(), 1.5f);
  const struct {
    float value;
    int32_t image;
  } cases[] = {{0.f, 0}, {1.f, 64}, {0.5f, 32}, {0.0078f, 0}, {0.0079f, 1}, {-3.f, 0}, {7.f, 64}};
  for (const auto& c : cases) {
    knob->setValue(c.value);
    EXPECT_EQ(knob->getImageIndex(), c.image) << c.value;
  }
  knob->setMin(10.f);
  knob->setMax(20.f);
  knob->setValue(15.f);
  EXPECT_EQ(knob->getImageIndex(), 32);
}

TEST_F(ControlsTest, KnobDragThroughNestedContainers) {
  auto* knob = new CAnimKnob(CRect(10, 10, 48, 48), &listener, 5, 64, 38, bitmap(137));
  knob->setValue(0.5f);
  knob->setDefaultValue(0.25f);
  page->addView(knob);
  // Frame point (40, 50) is (20, 20) in the page: inside the knob.
  ASSERT_EQ(press(40, 50), kMouseEventHandled);
  drag(40, 0);  // 50 pixels up: a quarter of the 200-pixel range
  EXPECT_NEAR(knob->getValue(), 0.75f, 1e-6);
  drag(40, -500);  // far beyond: clamped at the maximum
  EXPECT_FLOAT_EQ(knob->getValue(), 1.f);
  release(40, -500);
  drag(40, 400);  // no press: no change
  EXPECT_FLOAT_EQ(knob->getValue(), 1.f);
  ASSERT_FALSE(listener.calls.empty());
  EXPECT_EQ(listener.calls.back(), std::make_pair(5, 1.f));
  EXPECT_EQ(editor.edits.front(), std::make_pair('b', 5));
  EXPECT_EQ(editor.edits.back(), std::make_pair('e', 5));

  // With shift the same move is zoom times finer.
  knob->setZoomFactor(12.f);
  knob->setValue(0.5f);
  press(40, 50, kLButton | kShift);
  drag(40, 26, kLButton | kShift);  // 24 pixels of 2400
  EXPECT_NEAR(knob->getValue(), 0.51f, 1e-5);
  release(40, 26);

  // Control and click: the default value.
  press(40, 50, kLButton | kControl);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
  release(40, 50);

  // The wheel steps by a tenth of the range.
  EXPECT_TRUE(frame->onWheel(CPoint(40, 50), 1.f, 0));
  EXPECT_NEAR(knob->getValue(), 0.35f, 1e-6);

  // A right press or one outside the knob does nothing.
  const size_t before = listener.calls.size();
  EXPECT_NE(press(40, 50, kRButton), kMouseEventHandled);
  EXPECT_NE(press(5, 5), kMouseEventHandled);
  EXPECT_EQ(listener.calls.size(), before);
}

TEST_F(ControlsTest, OnOffButtonSwitchAndMovieBitmap) {
  auto* button = new COnOffButton(CRect(0, 0, 16, 16), &listener, 1, bitmap(143));
  auto* modes = new CVerticalSwitch(CRect(50, 0, 90, 32), &listener, 3, 3, 32, 3, bitmap(133));
  auto* single = new CVerticalSwitch(CRect(100, 0, 140, 32), &listener, 13, 1, 32, 1, bitmap(133));
  auto* lamp = new CMovieBitmap(CRect(0, 50, 16, 66), &listener, 29, 2, 16, bitmap(142));
  page->addView(button);
  page->addView(modes);
  page->addView(single);
  page->addView(lamp);

  press(25, 35);
  EXPECT_FLOAT_EQ(button->getValue(), 1.f);
  release(25, 35);
  press(25, 35);
  EXPECT_FLOAT_EQ(button->getValue(), 0.f);
  release(25, 35);

  // Three positions stacked over 32 pixels: the lowest third is position 2.
  press(75, 30 + 30);
  EXPECT_FLOAT_EQ(modes->getValue(), 1.f);
  EXPECT_EQ(modes->getImageIndex(), 2);
  drag(75, 30 + 12);
  EXPECT_FLOAT_EQ(modes->getValue(), 0.5f);
  EXPECT_EQ(modes->getImageIndex(), 1);
  release(75, 42);
  modes->setValue(0.2f);
  EXPECT_EQ(modes->getImageIndex(), 0);

  // One position: a press keeps the minimum and never divides by zero.
  single->setValue(0.7f);
  press(125, 30 + 20);
  EXPECT_FLOAT_EQ(single->getValue(), 0.f);
  EXPECT_EQ(single->getImageIndex(), 0);
  release(125, 50);

  // The lamp shows its value and ignores the mouse.
  lamp->setMax(1);
  lamp->setValue(1);
  EXPECT_EQ(lamp->getImageIndex(), 1);
  lamp->setValue(0);
  EXPECT_EQ(lamp->getImageIndex(), 0);
  const size_t before = listener.calls.size();
  EXPECT_NE(press(25, 85), kMouseEventHandled);
  EXPECT_EQ(listener.calls.size(), before);
}

namespace {

class RecordingTabView : public CTabView {
 public:
  using CTabView::CTabView;
  bool selectTab(int32_t index) override {
    selections.push_back(index);
    return CTabView::selectTab(index);
  }
  std::vector<int32_t> selections;
};

}  // namespace

TEST_F(ControlsTest, TabViewPagesAndSwitching) {
  // A tab bitmap of 40 x 32: buttons of 40 x 16.
  auto* top = new RecordingTabView(CRect(0, 0, 160, 100), frame.get(), bitmap(147), nullptr, kPositionTop);
  CRect pageRect;
  top->getTabViewSize(pageRect);
  EXPECT_EQ(pageRect, CRect(0, 16, 160, 100));
  auto* bottom = new CTabView(CRect(0, 0, 160, 100), frame.get(), bitmap(147), nullptr, kPositionBottom);
  bottom->getTabViewSize(pageRect);
  EXPECT_EQ(pageRect, CRect(0, 0, 160, 84));
  bottom->forget();

  auto* a = new CViewContainer(CRect(0, 16, 160, 100), frame.get());
  auto* b = new CViewContainer(CRect(0, 16, 160, 100), frame.get());
  auto* c = new CViewContainer(CRect(0, 16, 160, 100), frame.get());
  EXPECT_TRUE(top->addTab(a, "1"));
  EXPECT_TRUE(top->addTab(b, "2"));
  EXPECT_TRUE(top->addTab(c, "3"));
  top->setTabFontStyle(kNormalFont, 9, kBlackCColor, CColor{120, 120, 120, 255});
  top->alignTabs(kAlignLeft);
  page->addView(top);
  // The first tab shows without a selection.
  EXPECT_TRUE(top->selections.empty());
  EXPECT_EQ(top->getCurrentSelectedTab(), 0);
  EXPECT_TRUE(top->isChild(a));
  EXPECT_FALSE(top->isChild(b));

  EXPECT_TRUE(top->selectTab(2));
  EXPECT_TRUE(top->isChild(c));
  EXPECT_FALSE(top->isChild(a));
  EXPECT_FALSE(top->selectTab(3));
  EXPECT_FALSE(top->selectTab(-1));
  EXPECT_EQ(top->getCurrentSelectedTab(), 2);

  // Left-aligned buttons: the second at x 40..80 of the tab view, frame (60..100, 30..46).
  press(70, 35);
  release(70, 35);
  EXPECT_EQ(top->selections.back(), 1);
  EXPECT_TRUE(top->isChild(b));
  // Hidden pages stay alive and come back.
  EXPECT_EQ(a->getNbReference(), 1);
  top->alignTabs(kAlignCenter);  // 120 of 160 pixels: buttons from x 20
  press(50, 35);
  EXPECT_EQ(top->selections.back(), 0);
  EXPECT_TRUE(top->isChild(a));
}

namespace {

void hertz(float value, char* text) { std::snprintf(text, 256, "%.0f Hz", value); }

}  // namespace

TEST_F(ControlsTest, ParamDisplayCallsItsConverter) {
  auto* display = new CParamDisplay(CRect(0, 0, 45, 14), nullptr, kHorizontal);
  auto* label = new CTextLabel(CRect(0, 20, 45, 34), "", nullptr, 0);
  page->addView(display);
  page->addView(label);
  display->setValue(2.5f);
  EXPECT_EQ(display->getDisplayText(), "2.50");
  display->setStringConvert(hertz);
  display->setValue(999.6f);
  EXPECT_EQ(display->getDisplayText(), "1000 Hz");
  // Drawing asks the converter too.
  static int calls = 0;
  calls = 0;
  display->setStringConvert([](float v, char* t) {
    ++calls;
    std::snprintf(t, 256, "%.1f", v);
  });
  COffscreenContext context(frame.get(), 200, 200, kBlackCColor);
  frame->draw(&context);
  EXPECT_GE(calls, 1);

  label->setText("Peak");
  EXPECT_EQ(label->getText(), "Peak");
  EXPECT_EQ(label->getDisplayText(), "Peak");
  label->setText(nullptr);
  EXPECT_EQ(label->getText(), "");
  // The wheel does not change a display.
  EXPECT_FALSE(frame->onWheel(CPoint(25, 35), 1.f, 0));
}

TEST_F(ControlsTest, OptionMenuEntriesAndChoosing) {
  auto* menu = new COptionMenu(CRect(60, 0, 150, 14), &listener, 31, nullptr, nullptr, kCheckStyle | k3DIn);
  EXPECT_EQ(kCheckStyle | k3DIn, 0x480);
  for (int i = 0; i < 8; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%d samples     ", 512 << i);
    EXPECT_TRUE(menu->addEntry(text, -1));
  }
  EXPECT_FALSE(menu->addEntry(nullptr));
  EXPECT_FALSE(menu->addEntry("x", 42));
  page->addView(menu);
  EXPECT_EQ(menu->getNbEntries(), 8);
  EXPECT_FLOAT_EQ(menu->getMax(), 7.f);
  menu->setValue(4);
  EXPECT_EQ(menu->getCurrent(), 4);
  EXPECT_EQ(menu->getDisplayText(), "8192 samples     ");
  EXPECT_TRUE(menu->setCurrent(0));
  EXPECT_EQ(menu->getCurrent(), 0);
  EXPECT_FALSE(menu->setCurrent(8));
  menu->setValue(9);
  EXPECT_EQ(menu->getCurrent(), -1);
  EXPECT_EQ(menu->getDisplayText(), "");
  menu->setValue(0);
  char text[256];
  EXPECT_TRUE(menu->getEntry(7, text));
  EXPECT_STREQ(text, "65536 samples     ");
  EXPECT_TRUE(menu->checkEntry(3, true));
  EXPECT_TRUE(menu->isCheckEntry(3));
  EXPECT_FALSE(menu->isCheckEntry(2));

  // A press opens the list below the menu (frame y 44 on); a press on its
  // third entry chooses it and closes the list.
  ASSERT_EQ(press(100, 35), kMouseEventHandled);
  release(100, 35);
  ASSERT_TRUE(menu->isMenuOpen());
  EXPECT_NE(frame->getModalView(), nullptr);
  COffscreenContext context(frame.get(), 200, 200, kBlackCColor);
  frame->draw(&context);  // the open list draws over the frame
  const CCoord entryHeight = fontSize(menu->getFont()) + 4;
  press(100, 44 + 1 + 2 * entryHeight + 3);
  release(100, 80);
  EXPECT_FALSE(menu->isMenuOpen());
  EXPECT_EQ(frame->getModalView(), nullptr);
  EXPECT_EQ(menu->getCurrent(), 2);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls.back(), std::make_pair(31, 2.f));

  // A press outside the open list closes it unchanged.
  press(100, 35);
  ASSERT_TRUE(menu->isMenuOpen());
  press(5, 5);
  EXPECT_FALSE(menu->isMenuOpen());
  EXPECT_EQ(menu->getCurrent(), 2);
  EXPECT_EQ(listener.calls.size(), 1u);

  // Closing the frame with the list open releases it.
  press(100, 35);
  ASSERT_TRUE(menu->isMenuOpen());
}

TEST_F(ControlsTest, OptionMenuListStaysInsideTheFrame) {
  auto* menu = new COptionMenu(CRect(100, 140, 160, 150), &listener, 31);
  for (int i = 0; i < 8; ++i) menu->addEntry("entry");
  page->addView(menu);
  ASSERT_TRUE(menu->openMenu());
  // Not enough room below (frame y 180 + 8 entries): the list opens above.
  COffscreenContext context(frame.get(), 200, 200, kBlackCColor);
  frame->draw(&context);
  EXPECT_EQ(context.getPoint(CPoint(125, 195)), kBlackCColor);
  EXPECT_EQ(context.getPoint(CPoint(125, 160)), kWhiteCColor);
}

TEST_F(ControlsTest, SplashScreenOpensAndClosesOnClicks) {
  res.add(131, "PNG", make_png(100, 40, [](int, int) { return kYellowCColor; }));
  auto* image = bitmap(131);
  const CRect about(50, 100, 150, 140);
  // Frame coordinates: the splash screen sits right in the frame.
  auto* splash = new CSplashScreen(CRect(150, 5, 190, 15), &listener, 28, image, about);
  frame->addView(splash);

  EXPECT_NE(press(160, 10, kRButton), kMouseEventHandled);
  EXPECT_EQ(frame->getModalView(), nullptr);

  ASSERT_EQ(press(160, 10), kMouseEventHandled);
  release(160, 10);
  CView* modal = frame->getModalView();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->getViewSize(), about);
  EXPECT_TRUE(modal->isTypeOf("CDefaultSplashScreenView"));
  EXPECT_FLOAT_EQ(splash->getValue(), 1.f);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls.back(), std::make_pair(28, 1.f));

  COffscreenContext context(frame.get(), 200, 200, kBlackCColor);
  frame->draw(&context);
  EXPECT_EQ(context.getPoint(CPoint(100, 120)), kYellowCColor);

  // While the about box is shown, presses elsewhere do nothing; a right press on it neither.
  press(5, 5);
  release(5, 5);
  EXPECT_NE(press(100, 120, kRButton), kMouseEventHandled);
  EXPECT_EQ(frame->getModalView(), modal);

  ASSERT_EQ(press(100, 120), kMouseEventHandled);
  release(100, 120);
  EXPECT_EQ(frame->getModalView(), nullptr);
  EXPECT_FLOAT_EQ(splash->getValue(), 0.f);
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls.back(), std::make_pair(28, 0.f));

  // Replacing the modal view, as a subclass does; the frame closes with it shown.
  auto* own = new CDefaultSplashScreenView(about, splash, image);
  splash->setSplashScreenView(own);
  press(160, 10);
  EXPECT_EQ(frame->getModalView(), own);
}

TEST_F(ControlsTest, WheelMovesOnlyKnobsAndSwitches) {
  auto* plain = new CControl(CRect(0, 0, 40, 40), &listener, 30);  // like a plot or an about view
  auto* modes = new CVerticalSwitch(CRect(50, 0, 90, 32), &listener, 3, 3, 32, 3, bitmap(133));
  auto* button = new COnOffButton(CRect(100, 0, 116, 16), &listener, 1, bitmap(143));
  page->addView(plain);
  page->addView(modes);
  page->addView(button);
  EXPECT_FALSE(frame->onWheel(CPoint(30, 40), 1.f, 0));
  EXPECT_FALSE(frame->onWheel(CPoint(125, 35), 1.f, 0));
  EXPECT_FLOAT_EQ(plain->getValue(), 0.f);
  EXPECT_FLOAT_EQ(button->getValue(), 0.f);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_TRUE(editor.edits.empty());

  // Down steps one position, up steps back; the ends hold.
  EXPECT_TRUE(frame->onWheel(CPoint(75, 40), -1.f, 0));
  EXPECT_FLOAT_EQ(modes->getValue(), 0.5f);
  frame->onWheel(CPoint(75, 40), -1.f, 0);
  frame->onWheel(CPoint(75, 40), -1.f, 0);
  EXPECT_FLOAT_EQ(modes->getValue(), 1.f);
  frame->onWheel(CPoint(75, 40), 1.f, 0);
  EXPECT_FLOAT_EQ(modes->getValue(), 0.5f);
  EXPECT_EQ(listener.calls.size(), 3u);
  EXPECT_EQ(editor.edits.front(), std::make_pair('b', 3));
}
