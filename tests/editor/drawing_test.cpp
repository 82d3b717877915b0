// Drawing: the response display's pixels, the cached plot, the whole window into a
// PNG, the about view's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "about_text.h"
#include "biquad.h"
#include "editor_fixture.h"
#include "editor_ids.h"
#include "fir_cascaded_biquad.h"
#include "splash_screen_ext1.h"
#include "vis_panel.h"
#include "vis_response.h"
#include "worker_progress.h"

namespace {

using namespace VSTGUI;
using editor_test::EditorTest;

constexpr int W = 597;
constexpr int H = 197;
constexpr CColor kWhite = kWhiteCColor;

class Drawing : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    open();
  }

  // The plot's pixel (X, Y), drawn through the window.
  CColor plot_pixel(COffscreenContext* window, int X, int Y) { return window->getPoint(CPoint(5 + X, 181 + Y)); }

  // The rows the curve should take for the band objects as they are now.
  std::vector<int> expected_rows() {
    vis_response::band_coefficients bands[5];
    for (int j = 0; j < 5; ++j) {
      const biquad* b = plugin->get_fir_eq()->get_biquad(j, 0);
      bands[j] = {b->get_a(1), b->get_a(2), b->get_b(0), b->get_b(1), b->get_b(2)};
    }
    std::vector<int> rows(W - 34);
    vis_response::curve_rows(bands, plugin->get_fir_eq()->get_biquad(0, 0)->get_sample_rate(), W, H, rows.data());
    return rows;
  }

  // Columns away from the ticks, the labels and the axis.
  static std::vector<int> quiet_columns() { return {50, 90, 130, 160, 200, 280, 330, 395, 450, 480}; }
};

TEST_F(Drawing, EveryBandOffIsTheGreyCentreLine) {
  COffscreenContext* window = draw_window();
  for (int X = 34; X < W; X += 37) EXPECT_EQ(plot_pixel(window, X, 98), CVisPanel::kGridColor) << X;
  for (int Y = 0; Y < H; Y += 13) EXPECT_EQ(plot_pixel(window, 34, Y), CVisPanel::kGridColor) << Y;
  for (int X : quiet_columns()) {
    EXPECT_EQ(plot_pixel(window, X, 60), kWhite) << X;
    EXPECT_EQ(plot_pixel(window, X, 150), kWhite) << X;
  }
  // The 1 kHz tick: 8 pixels from two above the centre to five below.
  EXPECT_EQ(plot_pixel(window, 241, 96), CVisPanel::kGridColor);
  EXPECT_EQ(plot_pixel(window, 241, 103), CVisPanel::kGridColor);
  EXPECT_EQ(plot_pixel(window, 241, 104), kWhite);
  window->forget();
}

TEST_F(Drawing, BoostedBandDrawsItsCurveInTheOnColours) {
  // Band 3 (peaking): on, +12 dB, so its half-gain design shows +12 dB doubled back.
  host_sets(12, 1.0f);
  host_sets(15, 0.8f);
  ASSERT_TRUE(wait_for_worker(*plugin));  // the FIR designed, the lamp out
  editor->refresh_plot();
  COffscreenContext* window = draw_window();
  const std::vector<int> rows = expected_rows();
  int above = 0;
  for (int X : quiet_columns()) {
    const int y = rows[X - 34];
    if (y == 98) continue;
    ++above;
    EXPECT_EQ(plot_pixel(window, X, y), CVisPanel::kOnLineColor) << X;
  }
  EXPECT_GT(above, 3);
  // The peak lies above the centre line, and the run joins it from the previous column.
  const int peak = *std::min_element(rows.begin(), rows.end());
  EXPECT_LT(peak, 98 - 20);
  window->forget();
}

TEST_F(Drawing, FiltersOffDrawsTheSameCurveInGrey) {
  host_sets(12, 1.0f);
  host_sets(15, 0.8f);
  ASSERT_TRUE(wait_for_worker(*plugin));  // the FIR designed, the lamp out
  host_sets(1, 0.0f);  // the worker designs nothing with "Filters" off
  ASSERT_TRUE(wait_for_worker(*plugin));
  COffscreenContext* window = draw_window();
  const std::vector<int> rows = expected_rows();
  for (int X : quiet_columns())
    if (rows[X - 34] != 98) {
      EXPECT_EQ(plot_pixel(window, X, rows[X - 34]), CVisPanel::kOffLineColor) << X;
    }
  window->forget();
}

TEST_F(Drawing, CleanPlotIsCopiedUnchanged) {
  draw_window()->forget();
  // The band changes, but nothing sets the plot dirty: the old plot stays.
  biquad* band = plugin->get_fir_eq()->get_biquad(2, 0);
  band->set_on(1.0f);
  band->set_gain_db(12.0f);
  band->calculate_coefficients();
  editor->getVisPanel()->invalid();
  COffscreenContext* window = draw_window();
  for (int X : quiet_columns()) EXPECT_EQ(plot_pixel(window, X, 98), CVisPanel::kGridColor) << X;
  window->forget();
  editor->refresh_plot();
  window = draw_window();
  const std::vector<int> rows = expected_rows();
  EXPECT_EQ(plot_pixel(window, 200, rows[200 - 34]), CVisPanel::kOnLineColor);
  window->forget();
}

TEST_F(Drawing, HiddenPlotIsBlank) {
  editor->getVisPanel()->setPlotHidden(1);
  editor->refresh_plot();
  COffscreenContext* window = draw_window();
  EXPECT_EQ(plot_pixel(window, 34, 50), kWhite);
  EXPECT_EQ(plot_pixel(window, 200, 98), kWhite);
  window->forget();
}

TEST_F(Drawing, WholeWindowIntoAPicture) {
  host_sets(2, 1.0f);   // band 1 on
  host_sets(3, 0.5f);   // low cut
  host_sets(12, 1.0f);  // band 3 on
  host_sets(15, 0.75f);
  host_sets(22, 1.0f);  // band 5 on
  host_sets(25, 0.3f);
  ASSERT_TRUE(wait_for_worker(*plugin));  // the FIR designed, the lamp out
  editor->refresh_plot();
  const std::string path = std::string(TESSARY_EDITOR_OUTPUT_DIR) + "/editor.png";
  ASSERT_TRUE(frame()->draw_to_png(path.c_str()));
  // And with the about box shown.
  CPoint where(530, 160);
  editor->getSplashScreen()->onMouseDown(where, kLButton);
  const std::string about = std::string(TESSARY_EDITOR_OUTPUT_DIR) + "/editor_about.png";
  ASSERT_TRUE(frame()->draw_to_png(about.c_str()));
  EXPECT_EQ(boxes.count(), 0u);
}

// The closed FIR-length menu writes its text on a light field on every row inside its sunken frame, the two
// below its 12-row picture included.
TEST_F(Drawing, TheClosedMenuWritesOnALightFieldOnEveryRow) {
  COffscreenContext* window = draw_window();
  // The menu (509,116)-(599,130) on the page at (4,20); its text is right-aligned, so its left end is field only.
  for (int row = 1; row < 13; ++row) {
    const CColor field = window->getPoint(CPoint(4 + 509 + 3, 20 + 116 + row));
    EXPECT_GT(std::min({field.red, field.green, field.blue}), 200) << "row " << row;
  }
  window->forget();
}

TEST_F(Drawing, CopiesOfTheOwnViews) {
  draw_window()->forget();
  CVisPanel* panel = editor->getVisPanel();
  CView* copy = panel->newCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isTypeOf("CVisPanel"));
  EXPECT_EQ(copy->getViewSize(), panel->getViewSize());
  EXPECT_EQ(static_cast<CVisPanel*>(copy)->getOffscreen(), nullptr);
  EXPECT_EQ(static_cast<CVisPanel*>(copy)->getTag(), kVisPanelTag);
  copy->forget();
  CView* about = editor->getSplashScreen()->getAboutView()->newCopy();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isTypeOf("CDefaultSplashScreenView_ext1"));
  EXPECT_FALSE(about->isTypeOf("CVisPanel"));
  about->forget();
}

// Without its plug-in and editor the about view shows only the image.
TEST_F(Drawing, AboutViewWithoutPluginShowsTheImage) {
  CSplashScreen_ext1* splash = editor->getSplashScreen();
  CPoint where(530, 160);
  splash->onMouseDown(where, kLButton);
  COffscreenContext* with_text = draw_window();
  splash->setEffectAndEditor(nullptr, nullptr);
  splash->getAboutView()->invalid();
  COffscreenContext* image_only = draw_window();
  int differing = 0;
  for (int y = 291 - 28; y < 291 - 4; ++y)
    for (int x = 132; x < 400; ++x) differing += !(with_text->getPoint(CPoint(x, y)) == image_only->getPoint(CPoint(x, y)));
  EXPECT_GT(differing, 100);  // the two lines of text
  with_text->forget();
  image_only->forget();
}

TEST(AboutText, Lines) {
  EXPECT_EQ(about_text::version_line(1004), "Version 1.004, 2009 (Vanta Edition)");
  EXPECT_EQ(about_text::delay_line(8192, 512, 44100), "8192 sample FIR (8192 sample/185.8ms delay)");
  EXPECT_EQ(about_text::delay_line(512, 32, 44100), "512 sample FIR (512 sample/11.6ms delay)");
  EXPECT_EQ(about_text::delay_line(1024, 512, 48000), "1024 sample FIR (1536 sample/32.0ms delay)");
  EXPECT_EQ(about_text::delay_line(8192, 512, 0), "8192 sample FIR (8192 sample delay)");
}

}  // namespace
