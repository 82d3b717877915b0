// The response plot's arithmetic: the warped frequency axis, the rows of the curve
// for known bands, the ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "biquad.h"
#include "vis_response.h"

namespace {

using vis_response::band_coefficients;
constexpr int W = 597;
constexpr int H = 197;
constexpr int kColumns = W - 34;

const band_coefficients kThrough{0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

band_coefficients coefficients_of(const biquad& band) {
  return {band.get_a(1), band.get_a(2), band.get_b(0), band.get_b(1), band.get_b(2)};
}

// One band designed at `design_db` (the half-gain pass of a FIR design), the other four
// passing through.
struct one_band {
  biquad band;
  band_coefficients bands[5] = {kThrough, kThrough, kThrough, kThrough, kThrough};

  one_band(int type, float hz, float design_db, float rate = 44100.0f) {
    band.set_sample_rate(rate);
    band.set_on(1.0f);
    band.set_type(type);
    band.set_q(1.0f);
    band.set_frequency_hz(hz);
    band.set_gain_db(2.0f * design_db);
    band.calculate_coefficients_at_gain(design_db);
    bands[2] = coefficients_of(band);
  }
  std::vector<int> rows(float rate = 44100.0f) const {
    std::vector<int> r(kColumns);
    vis_response::curve_rows(bands, rate, W, H, r.data());
    return r;
  }
};

TEST(ResponseAxis, TicksFallOnTheirColumns) {
  EXPECT_EQ(vis_response::tick_column(100.0f, W), 69);
  EXPECT_EQ(vis_response::tick_column(200.0f, W), 99);
  EXPECT_EQ(vis_response::tick_column(1000.0f, W), 241);
  EXPECT_EQ(vis_response::tick_column(10000.0f, W), 521);
  EXPECT_EQ(vis_response::tick_column(20000.0f, W), 588);
}

TEST(ResponseAxis, ColumnsAndTicksAreInverseMaps) {
  EXPECT_NEAR(vis_response::column_frequency(134 - 34, W), 338.0f, 2.0f);
  EXPECT_NEAR(vis_response::column_frequency(434 - 34, W), 4600.0f, 60.0f);
  EXPECT_EQ(vis_response::column_frequency(0, W), 0.0f);
  EXPECT_LT(vis_response::column_frequency(kColumns - 1, W), 22050.0f);
  for (float hz : {100.0f, 1000.0f, 10000.0f}) {
    const int x = vis_response::tick_column(hz, W) - 34;
    EXPECT_LE(vis_response::column_frequency(x, W), hz);
    EXPECT_GT(vis_response::column_frequency(x + 1, W), hz);
  }
}

TEST(ResponseCurve, EveryBandOffIsTheCentreLine) {
  const band_coefficients off[5] = {kThrough, kThrough, kThrough, kThrough, kThrough};
  std::vector<int> rows(kColumns);
  vis_response::curve_rows(off, 44100.0f, W, H, rows.data());
  for (int x = 0; x < kColumns; ++x) ASSERT_EQ(rows[x], 98) << "column " << x;
}

TEST(ResponseCurve, PeakOfSixDecibelsAtItsColumn) {
  // A column's own frequency, so the peak lies exactly on it.
  const int x = 200;
  const one_band peak(biquad::peaking, vis_response::column_frequency(x, W), 3.0f);
  const std::vector<int> rows = peak.rows();
  EXPECT_EQ(rows[x], 68);  // 98 - 195 * 2 * 3 / 40 = 68.75
  // Far from the peak the response is within a hair of 0 dB; truncation toward zero
  // puts a hair above the centre on row 97.
  EXPECT_EQ(rows[0], 98);
  EXPECT_GE(rows[kColumns - 1], 97);
  for (int c = 0; c < kColumns; ++c) EXPECT_GE(rows[c], 68) << "column " << c;
}

TEST(ResponseCurve, PeakOfTwentyDecibelsReachesTheTopRow) {
  const int x = 300;
  const one_band peak(biquad::peaking, vis_response::column_frequency(x, W), 10.0f);
  EXPECT_EQ(peak.rows()[x], 0);
}

TEST(ResponseCurve, CutDrawsBelowTheCentre) {
  const int x = 250;
  const one_band cut(biquad::peaking, vis_response::column_frequency(x, W), -3.0f);
  EXPECT_EQ(cut.rows()[x], 127);  // 98 + 29.25
}

TEST(ResponseCurve, LowCutStartsOnTheBottomRow) {
  const one_band low_cut(biquad::high_pass, 200.0f, 0.0f);
  const std::vector<int> rows = low_cut.rows();
  EXPECT_EQ(rows[0], H - 1);  // zero magnitude at 0 Hz
  const int at_1k = vis_response::tick_column(1000.0f, W) - 34;
  EXPECT_NEAR(rows[at_1k], 98, 3);  // Q 1 rises a little above the corner
  EXPECT_GE(rows[kColumns - 1], 97);
}

TEST(ResponseCurve, LevelsOutsideThePlotAreClamped) {
  EXPECT_EQ(vis_response::level_row(-INFINITY, H), 0);
  EXPECT_EQ(vis_response::level_row(INFINITY, H), H - 1);
  EXPECT_EQ(vis_response::level_row(NAN, H), 0);
  EXPECT_EQ(vis_response::level_row(-0.6f, H), 0);
  EXPECT_EQ(vis_response::level_row(0.5f, H), H - 2);  // 195.5 truncated
  EXPECT_EQ(vis_response::level_row(0.51f, H), H - 1);
  EXPECT_EQ(vis_response::level_row(0.0f, H), 98);
}

}  // namespace
