// Other threads change values, texts and dirty marks while the window thread
// draws: nothing races (ThreadSanitizer), and the last change is always drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "image_fixtures.h"
#include "wait_for.h"

using namespace VSTGUI;
using namespace vstgui_test;

TEST(Threads, ValuesTextsAndInvalidFromAnotherThreadWhileDrawing) {
  Resources res;
  res.add(142, "PNG", make_strip(16, 16, 2));
  auto* lampImage = new CBitmap(142);
  auto* frame = new CFrame(CRect(0, 0, 100, 40), nullptr, nullptr);
  auto* lamp = new CMovieBitmap(CRect(0, 0, 16, 16), nullptr, 29, 2, 16, lampImage);
  auto* display = new CParamDisplay(CRect(20, 0, 60, 14));
  auto* label = new CTextLabel(CRect(20, 20, 60, 34), "");
  lampImage->forget();
  display->setStringConvert([](float v, char* t) { std::snprintf(t, 256, "%.1f", v); });
  frame->addView(lamp);
  frame->addView(display);
  frame->addView(label);

  constexpr int kRounds = 2000;
  std::atomic<bool> done{false};
  std::atomic<int> draws{0};
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Halfway, the changes wait for a draw, so that drawing and changing overlap on any machine.
      if (i == kRounds / 2) {
        EXPECT_TRUE(wait_for([&] { return draws.load() > 0; }));
      }
      lamp->setValue(static_cast<float>(i & 1));
      lamp->invalid();
      display->setValue(static_cast<float>(i));
      display->invalid();
      label->setText((i & 1) ? "Peak" : "Low Cut");
    }
    lamp->setValue(1.f);
    lamp->invalid();
    done = true;
  });
  COffscreenContext context(frame, 100, 40, kBlackCColor);
  while (!done.load()) {
    if (frame->isDirty()) {
      frame->draw(&context);
      draws.fetch_add(1);
    }
  }
  worker.join();
  // Whatever was drawn meanwhile, the final state is dirty until drawn again.
  if (frame->isDirty()) frame->draw(&context);
  EXPECT_FALSE(frame->isDirty());
  EXPECT_EQ(lamp->getImageIndex(), 1);
  EXPECT_EQ(context.getPoint(CPoint(5, 5)), (CColor{10, 10, 10, 255}));
  EXPECT_EQ(display->getDisplayText(), "1999.0");
  EXPECT_EQ(label->getText(), "Peak");
  EXPECT_GT(draws.load(), 0);
  frame->forget();
}
