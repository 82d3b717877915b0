// The band: tapers, mode classes, the on threshold, clamps, the cookbook design and
// the filters that work on one band's history.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "band_response.h"
#include "biquad.h"
#include "oversampled_biquad.h"

namespace {

// Exercises a single band from its setters through its coefficient design to the filters that use
// it. Most design tests go through on_band, which applies the settings in a working order and
// designs last, and then read back the settings, the raw or normalised coefficients, or the
// magnitude response_db works out from them. The table-driven suites give each row a fresh band,
// so no case depends on another. The filter tests depend on state instead: a band carries its
// history from call to call, so the order of samples and blocks matters there.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Magnitude in dB of a band's normalised section at f Hz.
double response_db(const biquad& band, double f) { return 20.0 * std::log10(band_magnitude(band, f)); }

// The rate goes first because set_frequency_hz limits the frequency to half the current rate. A
// new band starts at 1000 Hz, so 3000 Hz set before the rate would be cut to 500 Hz. The design
// comes last so that it sees all the settings. The returned reference is the band passed in.
biquad& on_band(biquad& band, float rate, int type, float hz, float db, float q) {
  band.set_sample_rate(rate);
  band.set_on(1.0f);
  band.set_type(type);
  band.set_frequency_hz(hz);
  band.set_gain_db(db);
  band.set_q(q);
  band.calculate_coefficients();
  return band;
}

// The curves must be exact at 0, and the symmetric one at 0.5 too, so a centred knob gives exactly
// the middle value. At 1 a few units of float rounding are accepted.
TEST(BandTapers, EndPointsAndMiddle) {
  EXPECT_EQ(biquad::log_taper(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(biquad::log_taper(1.0f), 1.0f);
  EXPECT_EQ(biquad::symmetric_log_taper(0.0f), 0.0f);
  EXPECT_EQ(biquad::symmetric_log_taper(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(biquad::symmetric_log_taper(1.0f), 1.0f);
  // Each taper and its inverse must cancel out, or a value read back from a band would move the
  // knob it came from.
  for (float x : {0.1f, 0.3f, 0.5f, 0.8f, 0.95f}) {
    EXPECT_NEAR(biquad::inverse_log_taper(biquad::log_taper(x)), x, 2e-6f) << x;
    EXPECT_NEAR(biquad::inverse_symmetric_log_taper(biquad::symmetric_log_taper(x)), x, 2e-6f) << x;
  }
}

// The unit of expected follows what: Hz for frequency, dB for gain, a plain factor for Q. The rate
// matters to the frequency rows, whose upper limit depends on it.
struct taper_case {
  const char* what;
  float rate;
  float x;
  float expected;
};

class NormalisedSetters : public ::testing::TestWithParam<taper_case> {};

// The text in the row picks the setter and getter pair. Whatever is neither "frequency" nor "gain"
// runs as a Q case, so a misspelt name would be tested as Q.
TEST_P(NormalisedSetters, GiveTheTaperedValue) {
  const taper_case& c = GetParam();
  biquad band;
  // Must precede the frequency setter: position 1.0 gives 22000 Hz at a rate of 44100 but 8000 Hz
  // at 16000.
  band.set_sample_rate(c.rate);
  const std::string what = c.what;
  float got;
  if (what == "frequency") {
    band.set_frequency_normalised(c.x);
    got = band.get_frequency_hz();
  } else if (what == "gain") {
    band.set_gain_normalised(c.x);
    got = band.get_gain_db();
  } else {
    band.set_q_normalised(c.x);
    got = band.get_q();
  }
  // The tolerance has a relative and an absolute part. At 22000 Hz it is about 0.22 Hz, while at
  // an expected 0 dB the relative part vanishes and 1e-5 remains.
  EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-5f + 1e-5f);
}

// Out-of-range positions differ by setting. Frequency falls back to 11000 Hz, still limited by
// half the rate (8000 at 16000), and the 20 Hz floor wins when half the rate is lower, as at 30.
// Gain stops at the nearer end, with NaN giving 0 dB. Q gives 1 above the range or for NaN, but
// 0.1 below it.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalisedSetters,
    ::testing::Values(taper_case{"frequency", 44100, 0.0f, 20.0f}, taper_case{"frequency", 44100, 1.0f, 22000.0f},
                      taper_case{"frequency", 16000, 1.0f, 8000.0f}, taper_case{"frequency", 44100, 1.2f, 11000.0f},
                      taper_case{"frequency", 16000, 1.2f, 8000.0f}, taper_case{"frequency", 44100, -0.2f, 11000.0f},
                      taper_case{"frequency", 44100, kNaN, 11000.0f}, taper_case{"frequency", 30, 0.7f, 20.0f},
                      taper_case{"frequency", 30, 1.2f, 20.0f},
                      taper_case{"frequency", 44100, 0.5f, 22000.0f * biquad::log_taper(0.5f)},
                      taper_case{"gain", 44100, 0.0f, -20.0f}, taper_case{"gain", 44100, 0.5f, 0.0f},
                      taper_case{"gain", 44100, 1.0f, 20.0f}, taper_case{"gain", 44100, 1.5f, 20.0f},
                      taper_case{"gain", 44100, -1.0f, -20.0f}, taper_case{"gain", 44100, kNaN, 0.0f},
                      taper_case{"q", 44100, 0.0f, 0.1f}, taper_case{"q", 44100, 0.5f, 1.0f},
                      taper_case{"q", 44100, 1.0f, 10.0f}, taper_case{"q", 44100, 1.5f, 1.0f},
                      taper_case{"q", 44100, kNaN, 1.0f},
                      // Below the knob's range: never less than its lowest Q, also where 10^(2x) underflows.
                      taper_case{"q", 44100, -0.2f, 0.1f}, taper_case{"q", 44100, -18.5f, 0.1f},
                      taper_case{"q", 44100, -1e30f, 0.1f}, taper_case{"q", 44100, -kInf, 0.1f},
                      taper_case{"q", 44100, kInf, 1.0f}));

// The cookbook design divides by Q, so zero must not get through. Values from 0 up to 0.1 are
// raised to 0.1, while a negative Q is replaced by the default 1.
TEST(BandClamps, QNeverReachesZero) {
  biquad band;
  for (float q : {0.0f, 1e-38f, 0.05f}) {
    band.set_q(q);
    EXPECT_EQ(band.get_q(), 0.1f) << q;
  }
  band.set_q(-1.0f);
  EXPECT_EQ(band.get_q(), 1.0f);
  band.set_q(0.1f);
  EXPECT_EQ(band.get_q(), 0.1f);
}

TEST(BandClamps, SampleRateAndFrequency) {
  biquad band;
  for (float bad : {0.0f, -44100.0f, kNaN}) {
    // A valid rate is set first because a new band already stands at 1000 Hz. The check then shows
    // that a bad rate replaces the old one with 1000 instead of being ignored.
    band.set_sample_rate(48000.0f);
    band.set_sample_rate(bad);
    EXPECT_EQ(band.get_sample_rate(), 1000.0f) << bad;
  }
  band.set_sample_rate(44100.0f);
  band.set_frequency_hz(10.0f);
  EXPECT_EQ(band.get_frequency_hz(), 20.0f);
  band.set_frequency_hz(30000.0f);
  EXPECT_EQ(band.get_frequency_hz(), 22050.0f);
  band.set_sample_rate(30.0f);  // Nyquist at 15 Hz: everything lands on the 20 Hz floor
  for (float f : {1.0f, 15.0f, 1000.0f}) {
    band.set_frequency_hz(f);
    EXPECT_EQ(band.get_frequency_hz(), 20.0f) << f;
  }
  band.set_gain_db(35.0f);
  EXPECT_EQ(band.get_gain_db(), 20.0f);
  band.set_gain_db(-35.0f);
  EXPECT_EQ(band.get_gain_db(), -20.0f);
}

struct mode_case {
  int band_class;
  float x;
  int expected_type;  // -1: unchanged
};

class ModeClasses : public ::testing::TestWithParam<mode_case> {};

TEST_P(ModeClasses, MapTheSwitchToATypeOrLeaveIt) {
  const mode_case& c = GetParam();
  // Two starting types are needed for the rows marked unchanged: with a single one, a mapping that
  // happened to land on that type would look the same as no change.
  for (int before : {0, 3}) {
    biquad band;
    band.set_band_class(c.band_class);
    band.set_type(before);
    band.set_mode_normalised(c.x);
    EXPECT_EQ(band.get_type(), c.expected_type < 0 ? before : c.expected_type)
        << "class " << c.band_class << " x " << c.x;
    // The switch position is kept as given even when it is out of range and the type stays as it
    // was. NaN never compares equal to itself, so those rows are let through by the second half.
    EXPECT_TRUE(band.get_mode_value() == c.x || std::isnan(c.x));
  }
}

// Types are numbered 0 low pass, 1 high pass, 2 low shelf, 3 high shelf, 4 peaking. Class 0
// spreads all five over the switch and takes 0 for anything outside. Class 1 runs peaking, high
// pass, low shelf and class 3 peaking, low pass, high shelf; both ignore values outside the range.
// Class 2 is peaking at any position.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeClasses,
    ::testing::Values(mode_case{0, 0.0f, 0}, mode_case{0, 0.5f, 2}, mode_case{0, 1.0f, 4}, mode_case{0, 1.3f, 0},
                      mode_case{0, -0.3f, 0}, mode_case{0, kNaN, 0}, mode_case{1, 0.3f, 4}, mode_case{1, 0.7f, 1},
                      mode_case{1, 1.0f, 2}, mode_case{1, 1.6f, -1}, mode_case{1, -0.2f, -1},
                      mode_case{1, kNaN, -1}, mode_case{2, 0.0f, 4}, mode_case{2, 0.9f, 4}, mode_case{2, 7.0f, 4},
                      mode_case{3, 0.0f, 4}, mode_case{3, 0.5f, 0}, mode_case{3, 1.0f, 3}, mode_case{3, 1.6f, -1}));

TEST(BandTexts, NamesForEveryType) {
  const char* long_names[] = {"LoPass", "HiPass", "LoShelf", "HiShelf", "Peaking"};
  const char* short_names[] = {"High Cut", "Low Cut", "L. Shelf", "H. Shelf", "Peak"};
  biquad band;
  band.set_band_class(1);
  for (int t = 0; t < 5; ++t) {
    band.set_type(t);
    char text[16];
    // Filled with a non-zero character so that the comparison succeeds only if get_type_name
    // writes its own terminator.
    std::memset(text, 'x', sizeof text);
    band.get_type_name(text);
    EXPECT_STREQ(text, long_names[t]);
    EXPECT_STREQ(band.get_short_type_name(), short_names[t]);
  }
  // The short name must follow the Mode switch as well as set_type. In class 1, 0.7 selects type
  // 1, a high pass, whose short name says what it removes: "Low Cut".
  band.set_mode_normalised(0.7f);
  EXPECT_STREQ(band.get_short_type_name(), "Low Cut");
  band.set_mode_normalised(1.0f);
  EXPECT_STREQ(band.get_short_type_name(), "L. Shelf");
}

TEST(BandOnThreshold, BelowHalfIsThePassThroughSet) {
  // 0.49999997 is the largest float below 0.5, so the rows pin the threshold to the exact value.
  // NaN counts as off.
  struct {
    float on;
    bool filters;
  } cases[] = {{0.0f, false}, {0.4f, false}, {0.49999997f, false}, {kNaN, false}, {0.5f, true}, {1.0f, true}};
  for (const auto& c : cases) {
    biquad band;
    // A filtering +6 dB design is made first, so an off case passes only if the second design
    // replaces those coefficients.
    on_band(band, 44100.0f, biquad::peaking, 1000.0f, 6.0f, 1.0f);
    band.set_on(c.on);
    band.calculate_coefficients();
    char text[8];
    band.get_on_text(text);
    EXPECT_STREQ(text, c.filters ? "On" : "Off") << c.on;
    if (c.filters) {
      // A cookbook peaking design has a raw a0 above 1, whereas the pass-through set holds 0
      // there, so this value alone tells the two apart.
      EXPECT_GT(band.get_raw_a(0), 1.0f);
      EXPECT_NEAR(response_db(band, 1000.0), 6.0, 1e-3);
    } else {
      EXPECT_EQ(band.get_raw_b(0), 1.0f);
      EXPECT_EQ(band.get_b(0), 1.0f);
      // Even the normalised a0 is 0 in the pass-through set, where a designed band has 1.
      // band_magnitude uses a constant 1 for that term, so it still gives unity for a band that is
      // off.
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(band.get_raw_a(i), 0.0f);
        EXPECT_EQ(band.get_a(i), 0.0f);
      }
      EXPECT_EQ(band.get_raw_b(1), 0.0f);
      EXPECT_EQ(band.get_raw_b(2), 0.0f);
    }
  }
}

TEST(BandDesign, ConstructedBandIsDefaultAndPassesThrough) {
  biquad band;
  EXPECT_EQ(band.get_q(), 1.0f);
  EXPECT_EQ(band.get_type(), biquad::peaking);
  EXPECT_EQ(band.get_frequency_hz(), 250.0f);
  EXPECT_EQ(band.get_sample_rate(), 1000.0f);
  EXPECT_EQ(band.get_gain_db(), 0.0f);
  EXPECT_EQ(band.get_b(0), 1.0f);  // off until the plug-in gives it values
  EXPECT_EQ(band.get_raw_a(0), 0.0f);
}

TEST(BandDesign, PeakingAtZeroDecibelsIsUnity) {
  biquad band;
  on_band(band, 44100.0f, biquad::peaking, 3000.0f, 0.0f, 2.5f);
  // At 0 dB the cookbook's amplitude factor is 1, which makes numerator and denominator the same
  // expressions. Exact equality is therefore expected, without a tolerance.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(band.get_b(i), band.get_a(i)) << i;
  EXPECT_EQ(band.get_a(0), 1.0f);
}

TEST(BandDesign, CutFiltersIgnoreTheGain) {
  for (int type : {biquad::low_pass, biquad::high_pass}) {
    biquad low, high;
    on_band(low, 48000.0f, type, 800.0f, -20.0f, 0.7f);
    on_band(high, 48000.0f, type, 800.0f, 20.0f, 0.7f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(low.get_raw_a(i), high.get_raw_a(i));
      EXPECT_EQ(low.get_raw_b(i), high.get_raw_b(i));
    }
  }
}

// The first four values set the band up; the last three say where its response is probed, what it
// should be there and how far it may be off.
struct response_case {
  int type;
  float hz, db, q;
  double at_hz, expected_db, tolerance_db;
};

class CookbookResponse : public ::testing::TestWithParam<response_case> {};

TEST_P(CookbookResponse, MatchesTheBandsPurpose) {
  const response_case& c = GetParam();
  biquad band;
  on_band(band, 44100.0f, c.type, c.hz, c.db, c.q);
  EXPECT_NEAR(response_db(band, c.at_hz), c.expected_db, c.tolerance_db);
  EXPECT_EQ(band.get_a(0), 1.0f);
}

// At its corner a second-order cut filter has a magnitude equal to Q, so 0.7071 gives 20
// log10(0.7071) = -3.01 dB. Some probes far from the corner or centre have a looser tolerance
// because the curve only approaches its final value there.
INSTANTIATE_TEST_SUITE_P(
    Table, CookbookResponse,
    ::testing::Values(
        // peaking: the gain at the centre, nothing far away
        response_case{biquad::peaking, 1000, 12, 1, 1000, 12, 1e-3}, response_case{biquad::peaking, 1000, -9, 4, 1000, -9, 1e-3},
        response_case{biquad::peaking, 1000, 12, 4, 20000, 0, 0.05},
        // cut filters: -3 dB (Q 1/sqrt 2) at the corner, unity in the pass band
        response_case{biquad::low_pass, 2000, 0, 0.70710678f, 2000, -3.0103, 1e-2},
        response_case{biquad::low_pass, 2000, 0, 0.70710678f, 20, 0, 1e-3},
        response_case{biquad::high_pass, 2000, 0, 0.70710678f, 2000, -3.0103, 1e-2},
        response_case{biquad::high_pass, 2000, 0, 0.70710678f, 22000, 0, 1e-3},
        // shelves: the full gain on their side, half of it at the corner
        response_case{biquad::low_shelf, 300, 10, 0.7f, 5, 10, 1e-2}, response_case{biquad::low_shelf, 300, 10, 0.7f, 300, 5, 1e-2},
        response_case{biquad::low_shelf, 300, 10, 0.7f, 20000, 0, 1e-2},
        response_case{biquad::high_shelf, 5000, -8, 0.7f, 22000, -8, 0.05},
        response_case{biquad::high_shelf, 5000, -8, 0.7f, 5000, -4, 1e-2},
        response_case{biquad::high_shelf, 5000, -8, 0.7f, 20, 0, 1e-2}));

TEST(BandDesign, StoresTheIntermediateValues) {
  biquad band;
  on_band(band, 48000.0f, biquad::peaking, 1000.0f, 20.0f, 2.0f);
  // The gain passed in shapes only the coefficients. The setting stays at 20 dB, so the next plain
  // design returns to it without anything having to be restored.
  band.calculate_coefficients_at_gain(10.0f);
  EXPECT_EQ(band.get_gain_db(), 20.0f);  // the stored gain is never swapped
  EXPECT_NEAR(response_db(band, 1000.0), 10.0, 1e-3);
  band.calculate_coefficients();
  EXPECT_NEAR(response_db(band, 1000.0), 20.0, 1e-3);
}

TEST(BandCopy, CopiesSettingsAndCoefficientsButNotClassModeOrHistory) {
  biquad source, target;
  source.set_band_class(3);
  source.set_mode_normalised(1.0f);  // high shelf
  on_band(source, 48000.0f, biquad::high_shelf, 4000.0f, 7.0f, 0.9f);
  target.set_band_class(1);
  target.set_mode_normalised(0.7f);  // high pass, mode value 0.7
  target.set_on(1.0f);
  target.calculate_coefficients();
  // One sample of 1 through the target leaves x1 = 1 and y1 = history_out, with both older values
  // still 0. That makes the next output predictable by hand.
  const float history_out = target.filter_sample(1.0f);
  target = source;
  EXPECT_EQ(target.get_type(), biquad::high_shelf);
  EXPECT_EQ(target.get_frequency_hz(), 4000.0f);
  EXPECT_EQ(target.get_gain_db(), 7.0f);
  EXPECT_EQ(target.get_sample_rate(), 48000.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(target.get_raw_b(i), source.get_raw_b(i));
    EXPECT_EQ(target.get_a(i), source.get_a(i));
  }
  EXPECT_EQ(target.get_mode_value(), 0.7f);
  target.set_mode_normalised(0.7f);  // still class 1: high pass
  EXPECT_EQ(target.get_type(), biquad::high_pass);
  // The history is still the target's own (x1 = 1, y1 = history_out): a zero input gives the tail of that
  // sample under the copied coefficients, where a copied (empty) history would give 0.
  ASSERT_NE(history_out, 0.0f);
  // Only two terms remain of the recursion for a zero input, since the samples two steps back are
  // 0. The coefficients are read from the target just before filtering, so the prediction uses the
  // same ones as the filter.
  const float tail = target.get_b(1) * 1.0f - target.get_a(1) * history_out;
  ASSERT_NE(tail, 0.0f);
  EXPECT_FLOAT_EQ(target.filter_sample(0.0f), tail);
}

TEST(BandModulation, DepthsAndPhasesAreClamped) {
  biquad band;
  band.set_sample_rate(44100.0f);
  // The stored depth is half the one given, 1000 becoming 500. A half of 20 or less switches the
  // modulation off, and the upper limit is a quarter of the rate, 11025 at 44100.
  band.set_frequency_modulation_depth(1000.0f);
  EXPECT_EQ(band.get_frequency_modulation_depth(), 500.0f);
  band.set_frequency_modulation_depth(40.0f);  // half of it is 20: off
  EXPECT_EQ(band.get_frequency_modulation_depth(), 0.0f);
  band.set_frequency_modulation_depth(1e6f);
  EXPECT_EQ(band.get_frequency_modulation_depth(), 22050.0f / 2.0f);
  // The offset is the depth plus 20, so -12 gives 8 and the normalised 0.5, a depth of 10, gives
  // 30. The out-of-range 25 gives 20, which by the same sum is a depth of 0.
  band.set_gain_modulation_depth(-12.0f);
  EXPECT_EQ(band.get_gain_modulation_depth_offset(), 8.0f);
  band.set_gain_modulation_depth(25.0f);
  EXPECT_EQ(band.get_gain_modulation_depth_offset(), 20.0f);
  band.set_gain_modulation_depth_normalised(0.5f);
  EXPECT_EQ(band.get_gain_modulation_depth_offset(), 30.0f);
  band.set_frequency_lfo_phase(1.5f);
  band.set_gain_lfo_phase(-0.5f);
  EXPECT_EQ(band.get_frequency_lfo_phase(), 1.0f);
  EXPECT_EQ(band.get_gain_lfo_phase(), 0.0f);
  // The argument is the base rate; the band itself then runs at twice that. The oversampled
  // frequency setter still limits to half the base rate, 22050 and not 44100, and a normalised
  // position out of range gives half of that limit, 11025.
  band.set_oversampled_sample_rate(44100.0f);
  EXPECT_EQ(band.get_sample_rate(), 88200.0f);
  EXPECT_EQ(band.get_base_sample_rate(), 44100.0f);
  band.set_frequency_hz_oversampled(30000.0f);
  EXPECT_EQ(band.get_frequency_hz(), 22050.0f);
  EXPECT_FLOAT_EQ(band.get_frequency_normalised_oversampled(), 1.0f);
  band.set_frequency_normalised_oversampled(2.0f);
  EXPECT_EQ(band.get_frequency_hz(), 11025.0f);
}

TEST(BandTable, LookupsFollowSineAndCosine) {
  biquad band;
  const sin_cos_table* table = band.get_table();
  ASSERT_TRUE(table->valid());
  // Covers two full periods. The interpolated lookups must be some 400 times closer than the
  // nearest-entry ones, whose error is set by the table's step.
  for (double x = 0.0; x < 4.0 * M_PI; x += 0.01) {
    EXPECT_NEAR(table->sin_interpolated(float(x)), std::sin(x), 1e-5) << x;
    EXPECT_NEAR(table->cos_interpolated(float(x)), std::cos(x), 1e-5) << x;
    EXPECT_NEAR(table->sin_nearest(float(x)), std::sin(x), 4e-3) << x;
    EXPECT_NEAR(table->cos_nearest(float(x)), std::cos(x), 4e-3) << x;
  }
  // The last entry interpolates towards the first: the table holds whole periods.
  EXPECT_NEAR(table->sin_interpolated(std::nextafter(float(4.0 * M_PI), 0.0f)), 0.0, 1e-5);
  // An angle past the table wraps round: 4.5 pi reads as half pi, whose sine is 1. NaN has no
  // place in the table and gives 0.
  EXPECT_NEAR(table->sin_interpolated(float(4.5 * M_PI)), 1.0, 1e-5);
  EXPECT_EQ(table->sin_interpolated(kNaN), 0.0f);
}

TEST(BandFilters, BlockAndSampleFormsAgree) {
  biquad by_sample, by_block;
  on_band(by_sample, 44100.0f, biquad::low_shelf, 200.0f, 9.0f, 0.8f);
  on_band(by_block, 44100.0f, biquad::low_shelf, 200.0f, 9.0f, 0.8f);
  std::vector<float> signal(1003);
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = float(std::sin(0.01 * i) + (i % 7 == 0 ? 0.5 : 0.0));
  std::vector<float> block = signal;
  by_block.process_block(block.data(), 501);  // split: the history carries over
  by_block.process_block(block.data() + 501, 502);
  // filter_sample advances the history, so each sample goes in once and in order. Results are
  // compared exactly, which means both forms have to do the same arithmetic in the same order.
  for (size_t i = 0; i < signal.size(); ++i) EXPECT_EQ(block[i], by_sample.filter_sample(signal[i])) << i;

  biquad off;
  // The shelf is designed while the band is on and the test asks for no new design after switching
  // it off. A block form that ignored the on value and ran the shelf would change the signal.
  on_band(off, 44100.0f, biquad::low_shelf, 200.0f, 9.0f, 0.8f);
  off.set_on(0.0f);  // exactly 0: the block form returns at once
  std::vector<float> untouched = signal;
  off.process_block(untouched.data(), int(untouched.size()));
  EXPECT_EQ(untouched, signal);
}

TEST(BandFilters, CascadeOfUnityBandsPassesTheSignal) {
  biquad bands[5];
  biquad* order[5];
  for (int k = 0; k < 5; ++k) {
    // Every band has 0 dB, hence equal numerator and denominator, and should cancel to unity
    // whatever its frequency and Q. The small tolerance covers rounding fed back through five
    // recursions.
    on_band(bands[k], 44100.0f, biquad::peaking, 300.0f * (k + 1), 0.0f, 1.0f + k);
    order[k] = &bands[k];
  }
  std::vector<float> signal(257), out;
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = float(std::cos(0.3 * i));
  out = signal;
  filter_cascade(order, out.data(), int(out.size()));
  for (size_t i = 0; i < signal.size(); ++i) EXPECT_NEAR(out[i], signal[i], 2e-5f) << i;
}

TEST(BandFilters, OversampledCascadeKeepsDcAndRestoresModulatedSettings) {
  oversampled_biquad first;
  biquad rest[4];
  biquad* others[4] = {&rest[0], &rest[1], &rest[2], &rest[3]};
  first.set_oversampled_sample_rate(44100.0f);
  for (biquad& b : rest) b.set_oversampled_sample_rate(44100.0f);
  // A unity peaking band with a modulated frequency and gain.
  on_band(first, 88200.0f, biquad::peaking, 1000.0f, 0.0f, 1.0f);
  // Repeated because on_band has just set the rate through set_sample_rate. The other four bands
  // stay as constructed, off and passing the signal.
  first.set_oversampled_sample_rate(44100.0f);
  first.set_frequency_modulation_depth_oversampled(400.0f);
  first.set_gain_modulation_depth(6.0f);
  first.set_gain_lfo_rate(2.0f);
  // A constant input long enough for the start-up transient to die out, as only the last sample is
  // compared.
  std::vector<float> buffer(4096, 0.25f);
  filter_oversampled_modulated(first, others, buffer.data(), int(buffer.size()));
  EXPECT_EQ(first.get_frequency_hz(), 1000.0f);
  EXPECT_EQ(first.get_gain_db(), 0.0f);
  // The modulated design happened: the coefficients are not those of 0 dB.
  EXPECT_NE(first.get_b(0), first.get_a(0));
  // A peaking band passes DC at any gain; the zero-stuffing and the low-pass give it back at x1.
  EXPECT_NEAR(buffer.back(), 0.25f, 2e-3f);
}

}  // namespace
