// Drawing a view tree offscreen: primitives land on exact pixels, bitmaps and
// strips draw where their views are, text draws inside its rectangle, and the
// whole frame goes into a PNG that decodes back to the same pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "image_decode.h"
#include "image_fixtures.h"
#include "toolkit_internal.h"

using namespace VSTGUI;
using namespace vstgui_test;

// Draws into offscreen contexts and reads single pixels back, mostly in pairs on either side of an
// edge. Rectangles include their left and top edges and leave out the right and bottom ones, which
// decides the expected coordinates throughout. The fixture builds a small view tree whose colours
// identify each view; its tests set values, draw the frame and look at frame coordinates, which
// are the sums of the nested origins. Contexts keep their content between draws, so some tests
// draw twice into one and others start a new one.
TEST(Drawing, PrimitivesOnExactPixels) {
  COffscreenContext c(nullptr, 20, 20, kWhiteCColor);
  EXPECT_EQ(c.getPoint(CPoint(0, 0)), kWhiteCColor);
  // Column 20 is one past the last; alpha 0 sets this answer apart from the opaque colours inside.
  EXPECT_EQ(c.getPoint(CPoint(20, 0)).alpha, 0);  // outside

  c.setFillColor(kRedCColor);
  c.fillRect(CRect(2, 3, 5, 6));  // pixels 2..4 x 3..5
  EXPECT_EQ(c.getPoint(CPoint(2, 3)), kRedCColor);
  EXPECT_EQ(c.getPoint(CPoint(4, 5)), kRedCColor);
  EXPECT_EQ(c.getPoint(CPoint(5, 5)), kWhiteCColor);
  EXPECT_EQ(c.getPoint(CPoint(4, 6)), kWhiteCColor);

  c.drawPoint(CPoint(10, 10), kBlueCColor);
  EXPECT_EQ(c.getPoint(CPoint(10, 10)), kBlueCColor);
  EXPECT_EQ(c.getPoint(CPoint(11, 10)), kWhiteCColor);

  // A horizontal line leaves out its end pixel.
  c.setFrameColor(kBlackCColor);
  // moveTo sets the start and lineTo draws from it, so the two calls belong together.
  c.moveTo(CPoint(1, 15));
  c.lineTo(CPoint(6, 15));
  EXPECT_EQ(c.getPoint(CPoint(1, 15)), kBlackCColor);
  EXPECT_EQ(c.getPoint(CPoint(5, 15)), kBlackCColor);
  EXPECT_EQ(c.getPoint(CPoint(6, 15)), kWhiteCColor);
  EXPECT_EQ(c.getPoint(CPoint(3, 14)), kWhiteCColor);

  // A stroked rectangle is its outermost pixels.
  c.setFrameColor(kGreenCColor);
  c.drawRect(CRect(12, 1, 18, 7));
  EXPECT_EQ(c.getPoint(CPoint(12, 1)), kGreenCColor);
  EXPECT_EQ(c.getPoint(CPoint(17, 6)), kGreenCColor);
  // The inside stays as it was, since drawRect only strokes here.
  EXPECT_EQ(c.getPoint(CPoint(14, 3)), kWhiteCColor);
  EXPECT_EQ(c.getPoint(CPoint(18, 6)), kWhiteCColor);

  // The offset moves everything; the clip holds it in.
  c.offset = CPoint(5, 5);
  // The clip is taken with the offset in force, so it covers the context's pixels 5 and 6 in both
  // directions. Set before the offset, it would lie at 0 and 1.
  c.setClipRect(CRect(0, 0, 2, 2));
  c.setFillColor(kMagentaCColor);
  c.fillRect(CRect(-1, -1, 10, 10));
  // getPoint adds the offset too: (0, 0) here reads pixel (5, 5). It is not held in by the clip,
  // as the white at (2, 2) shows.
  EXPECT_EQ(c.getPoint(CPoint(0, 0)), kMagentaCColor);
  EXPECT_EQ(c.getPoint(CPoint(1, 1)), kMagentaCColor);
  EXPECT_EQ(c.getPoint(CPoint(2, 2)), kWhiteCColor);
  // Without the offset the same pixels are read by their absolute places.
  c.offset = CPoint(0, 0);
  EXPECT_EQ(c.getPoint(CPoint(5, 5)), kMagentaCColor);
  EXPECT_EQ(c.getPoint(CPoint(7, 7)), kWhiteCColor);
  EXPECT_EQ(c.getPoint(CPoint(5, 7)), kWhiteCColor);
}

TEST(Drawing, TextInsideItsRectangleAligned) {
  COffscreenContext c(nullptr, 120, 20, kWhiteCColor);
  c.setFont(kNormalFontSmall);
  EXPECT_EQ(c.getFontSize(), 11);
  const CCoord w = c.getStringWidth("1 kHz");
  // The bounds are loose because the exact width depends on the font in use.
  EXPECT_GT(w, 15);
  EXPECT_LT(w, 40);
  c.setFontColor(kBlackCColor);
  c.drawString("1 kHz", CRect(60, 2, 120, 16), false, kRightText);
  // The starting values lie outside the image, so the first dark pixel replaces them, and inkRight
  // stays -1 if nothing is drawn.
  int inkLeft = 1000, inkRight = -1, inkTop = 1000, inkBottom = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x)
      if (c.getPoint(CPoint(x, y)).red < 128) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
  ASSERT_GE(inkRight, 0) << "no text drawn";
  // The text may begin at most its measured width from the right edge at 120, with one pixel to
  // spare.
  EXPECT_GE(inkLeft, 120 - w - 1);
  EXPECT_GE(inkRight, 115);  // right-aligned
  EXPECT_GE(inkTop, 2);
  // The rectangle ends at 16, so row 15 is its last.
  EXPECT_LE(inkBottom, 15);
}

namespace {

// A frame of 60 x 40 with a green background image, a page at (10, 10) holding
// a knob on a strip whose image i is grey 10 * i, a button and a display.
class TreeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The resources must be in place before the bitmaps below are made from their ids.
    res.add(130, "PNG", make_png(60, 40, [](int, int) { return kGreenCColor; }));
    res.add(137, "PNG", make_strip(10, 10, 11));
    // Two images of 8 x 8 stacked: red for off above, blue for on below.
    res.add(143, "BMP", make_bmp(8, 16, 24, false, [](int, int y) { return y < 8 ? kRedCColor : kBlueCColor; }));
    auto* background = new CBitmap(130);
    auto* strip = new CBitmap(137);
    auto* buttonImage = new CBitmap(143);
    frame = new CFrame(CRect(0, 0, 60, 40), nullptr, nullptr);
    frame->setBackground(background);
    auto* page = new CViewContainer(CRect(10, 10, 50, 35), frame);
    page->setBackgroundColor(kYellowCColor);
    knob = new CAnimKnob(CRect(2, 2, 12, 12), nullptr, 0, 11, 10, strip);
    button = new COnOffButton(CRect(20, 2, 28, 10), nullptr, 1, buttonImage);
    display = new CParamDisplay(CRect(0, 15, 40, 25));
    display->setBackColor(kWhiteCColor);
    display->setFrameColor(kBlackCColor);
    display->setFontColor(kBlackCColor);
    page->addView(knob);
    page->addView(button);
    page->addView(display);
    frame->addView(page);
    // The views hold their own references by now, so the fixture gives up those it got from new.
    background->forget();
    strip->forget();
    buttonImage->forget();
  }
  // Releasing the frame is enough, since it owns the page and the page its views; the three view
  // pointers below are not valid afterwards.
  void TearDown() override { frame->forget(); }

  Resources res;
  CFrame* frame = nullptr;
  CAnimKnob* knob = nullptr;
  COnOffButton* button = nullptr;
  CParamDisplay* display = nullptr;
};

}  // namespace

TEST_F(TreeTest, ViewsDrawAtTheirPlaces) {
  // The last image is 10, so 0.3 x 10 gives image 3.
  knob->setValue(0.3f);  // image 3: grey 30
  button->setValue(1.f);
  COffscreenContext c(frame, 60, 40, kBlackCColor);
  frame->draw(&c);
  EXPECT_EQ(c.getPoint(CPoint(1, 1)), kGreenCColor);     // frame background
  EXPECT_EQ(c.getPoint(CPoint(45, 12)), kYellowCColor);  // page background
  // The knob starts at 10 + 2 and is 10 wide, so it covers 12..21; this and the next check are its
  // opposite corners.
  EXPECT_EQ(c.getPoint(CPoint(12, 12)), (CColor{30, 30, 30, 255}));
  EXPECT_EQ(c.getPoint(CPoint(21, 21)), (CColor{30, 30, 30, 255}));
  EXPECT_EQ(c.getPoint(CPoint(33, 15)), kBlueCColor);    // the button's lower (on) image
  EXPECT_EQ(c.getPoint(CPoint(10, 25)), kBlackCColor);   // the display's frame
  EXPECT_EQ(c.getPoint(CPoint(48, 30)), kWhiteCColor);   // its back colour, right of the text
  EXPECT_EQ(c.getPoint(CPoint(55, 38)), kGreenCColor);   // outside the page

  knob->setValue(1.f);
  button->setValue(0.f);
  // The second draw goes over the first in the same context, so the new images must fully replace
  // the old ones.
  frame->draw(&c);
  EXPECT_EQ(c.getPoint(CPoint(12, 12)), (CColor{100, 100, 100, 255}));
  EXPECT_EQ(c.getPoint(CPoint(33, 15)), kRedCColor);
}

TEST_F(TreeTest, DirtyUntilDrawnInvalidOnlyMarks) {
  COffscreenContext c(frame, 60, 40, kBlackCColor);
  // Drawing once gives a clean start, from which each later mark can be seen.
  frame->draw(&c);
  EXPECT_FALSE(frame->isDirty());
  knob->setValue(0.5f);  // a new value makes its control dirty
  EXPECT_TRUE(knob->isDirty());
  EXPECT_TRUE(frame->isDirty());
  frame->draw(&c);
  EXPECT_FALSE(frame->isDirty());
  display->invalid();
  EXPECT_TRUE(display->isDirty());
  EXPECT_TRUE(frame->isDirty());
  frame->idle();  // no window: nothing to redraw into, and no crash
  // The marks are there, but the count stays at zero.
  EXPECT_EQ(frame->getRedrawCount(), 0u);
}

TEST_F(TreeTest, FrameIntoPngAndOffscreenCopies) {
  knob->setValue(0.3f);
  // mkstemp writes the unique name into this text, so it has to be a writable array.
  char path[] = "/tmp/vstgui_frame_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the name is needed from here on, as draw_to_png takes a path.
  close(fd);
  ASSERT_TRUE(frame->draw_to_png(path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The bytes are already in memory, and removing the file before the decode checks leaves none
  // behind when they fail.
  unlink(path);
  detail::decoded_image img;
  ASSERT_TRUE(detail::decode_png(bytes.data(), bytes.size(), img, nullptr));
  EXPECT_EQ(img.width, 60);
  EXPECT_EQ(img.height, 40);
  // Row 12, column 12 of a 60-pixel-wide image: the knob's top left corner.
  EXPECT_EQ(unpackPixel(img.pixels[12 * 60 + 12]), (CColor{30, 30, 30, 255}));
  EXPECT_EQ(unpackPixel(img.pixels[1 * 60 + 1]), kGreenCColor);
  // A file that cannot be opened gives false, not an exception.
  EXPECT_FALSE(frame->draw_to_png("/nonexistent-dir/x.png"));

  // An offscreen image copied into another context at an offset.
  COffscreenContext plot(frame, 10, 10, kWhiteCColor);
  plot.drawPoint(CPoint(3, 4), kRedCColor);
  COffscreenContext window(frame, 40, 40, kBlackCColor);
  window.offset = CPoint(5, 5);
  // The target is shifted by the window's offset, so the copy covers 15..24 and the red point at
  // (3, 4) lands on (18, 19).
  plot.copyFrom(&window, CRect(10, 10, 20, 20));
  window.offset = CPoint(0, 0);
  EXPECT_EQ(window.getPoint(CPoint(18, 19)), kRedCColor);
  EXPECT_EQ(window.getPoint(CPoint(15, 15)), kWhiteCColor);
  EXPECT_EQ(window.getPoint(CPoint(25, 25)), kBlackCColor);
  EXPECT_EQ(window.getPoint(CPoint(14, 14)), kBlackCColor);
}

TEST(Drawing, OffscreenThatCannotBeMadeThrows) {
  EXPECT_THROW(COffscreenContext(nullptr, 0, 10), std::runtime_error);
  EXPECT_THROW(COffscreenContext(nullptr, 10, -1), std::runtime_error);
  // This asks for 10,000,000,000 pixels, more than a 32-bit count can hold.
  EXPECT_THROW(COffscreenContext(nullptr, 100000, 100000), std::runtime_error);
}

TEST(Drawing, TransparentKeyLeavesOutItsColour) {
  Resources res;
  res.add(132, "BMP", make_bmp(4, 4, 24, true, [](int x, int) { return x < 2 ? kMagentaCColor : kBlueCColor; }));
  auto* bmp = new CBitmap(132);
  CView view(CRect(0, 0, 4, 4));
  // No key colour is set in this test, so magenta is the one left out by default.
  view.setBackground(bmp);
  bmp->forget();
  COffscreenContext c(nullptr, 4, 4, kWhiteCColor);
  view.draw(&c);
  EXPECT_EQ(c.getPoint(CPoint(0, 0)), kMagentaCColor);
  view.setTransparency(true);
  // A new white context is needed, because the magenta already drawn into the first would hide
  // that the pixels are left out.
  COffscreenContext d(nullptr, 4, 4, kWhiteCColor);
  view.draw(&d);
  EXPECT_EQ(d.getPoint(CPoint(0, 0)), kWhiteCColor);
  EXPECT_EQ(d.getPoint(CPoint(3, 0)), kBlueCColor);
}
