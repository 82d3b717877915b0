// The filter bank: construction, the row/channel setters, the FIR design in both
// phases, the windows and their messages, and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "band_response.h"
#include "biquad.h"
#include "dsp.h"
#include "failure_of.h"
#include "fir_cascaded_biquad.h"
#include "flush_modes.h"
#include "levels.h"
#include "memory.h"

namespace {

// Checks the filter bank by designing FIRs into marked buffers and comparing them with references
// built separately: single bands at half or full gain, a direct Fourier sum, and the Hann formula.
// eq_bank supplies a bank with five bands and two channels, and fir_buffers the output pointers
// that get_coeffs takes. A linear-phase design runs the bands at half gain in two passes, while a
// minimum-phase design runs them once at full gain. The window and release tests use counting_heap
// to count allocations or make a chosen one fail.
constexpr int kMax = fir_cascaded_biquad::MAX_FIR_LENGTH;

// One buffer per channel, filled with a marker so untouched samples show.
struct fir_buffers {
  // The pointers refer to the vectors in data, so data must not be resized afterwards, and a copy
  // of the object would still point into the original's samples.
  fir_buffers(int channels, int length, float marker = 7.0f)
      : data(channels, std::vector<float>(length, marker)), pointers(channels) {
    for (int c = 0; c < channels; ++c) pointers[c] = data[c].data();
  }
  float** out() { return pointers.data(); }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
};

// |DFT| of a real sequence at f Hz.
double fir_magnitude(const std::vector<float>& h, double f, double rate) {
  // The angle per sample at f. The sum below is evaluated directly at that one frequency, so f
  // need not fall on a bin of a transform of this length.
  const double w = 2.0 * M_PI * f / rate;
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < h.size(); ++n) sum += double(h[n]) * std::polar(1.0, -w * double(n));
  return std::abs(sum);
}

std::vector<float> hann(int n) {
  // The library multiplies a buffer by the window in place, so starting from ones leaves the
  // window itself.
  std::vector<float> w(n, 1.0f);
  dsp_window_hann_inplace(w.data(), n);
  return w;
}

// The plug-in's setup: 5 bands, 2 channels, values given to every channel.
struct eq_bank {
  explicit eq_bank(int rate = 44100) : bank(5, rate, 2) { bank.set_sample_rate(rate); }
  // Turns band `row` on with a type from its Mode switch, frequency in Hz, gain, Q.
  void band(int row, float mode, float hz, float db, float q) {
    bank.set_on(row, -1, 1.0f);
    bank.set_mode_normalised(row, -1, mode);
    bank.set_gain_db(row, -1, db);
    // The bank's own setters take knob positions, so values in Hz and plain Q go to the bands one
    // by one. The constructor has already set the rate, against which the frequency is limited.
    for (int ch = 0; ch < 2; ++ch) {
      bank.get_biquad(row, ch)->set_frequency_hz(hz);
      bank.get_biquad(row, ch)->set_q(q);
    }
  }
  void mixed_bands() {
    band(0, 1.0f, 150.0f, 6.0f, 0.7f);     // low shelf
    band(1, 0.0f, 500.0f, -9.0f, 2.0f);    // peaking
    band(2, 0.0f, 2000.0f, 12.0f, 1.5f);   // peaking
    band(3, 0.5f, 12000.0f, 0.0f, 0.7f);   // low pass ("High Cut")
    band(4, 1.0f, 6000.0f, -6.0f, 0.8f);   // high shelf
  }
  fir_cascaded_biquad bank;
};

// Allocation hooks that count, and fail on request.
struct counting_heap {
  // Static because the hook is a plain function without a context argument. The counters are thus
  // shared, and only one counting_heap should be in use at a time.
  static inline int allocations = 0;
  static inline int fail_at = -1;  // fail the n-th allocation from now (0-based), -1 never
  static void* allocate(size_t n) {
    // The count before the increment is compared, so fail_at = 1 refuses the second request and
    // lets later ones through. A refused request is counted too, and -1 never matches because the
    // count starts at 0.
    if (allocations++ == fail_at) return nullptr;
    return std::malloc(n);
  }
  // Saves the whole set of hooks and replaces only allocate; the destructor puts the set back. The
  // counters restart here, so fail_at has to be set after construction.
  counting_heap() : saved(dsp_allocator_hooks) {
    allocations = 0;
    fail_at = -1;
    dsp_allocator_hooks.allocate = allocate;
  }
  ~counting_heap() { dsp_allocator_hooks = saved; }
  dsp_allocator_hooks_t saved;
};

// ---------------------------------------------------------------------------------------

TEST(FilterBank, FiveBandsGetTheirClasses) {
  fir_cascaded_biquad bank(5, 44100, 2);
  // The same switch position goes to three rows and gives three different types, which shows that
  // the class belongs to the row.
  for (int ch = 0; ch < 2; ++ch) {
    bank.set_mode_normalised(0, ch, 0.5f);  // class 1: high pass
    bank.set_mode_normalised(2, ch, 0.5f);  // class 2: always peaking
    bank.set_mode_normalised(4, ch, 0.5f);  // class 3: low pass
    EXPECT_STREQ(bank.get_biquad(0, ch)->get_short_type_name(), "Low Cut");
    EXPECT_STREQ(bank.get_biquad(2, ch)->get_short_type_name(), "Peak");
    EXPECT_STREQ(bank.get_biquad(4, ch)->get_short_type_name(), "High Cut");
    EXPECT_EQ(bank.get_biquad(1, ch)->get_sample_rate(), 44100.0f);
  }
  fir_cascaded_biquad four(4, 48000, 1);  // any other count keeps class 0
  // Class 0 spreads five types over the switch, so 0.25 selects the second one, the high pass.
  four.set_mode_normalised(0, 0, 0.25f);
  EXPECT_EQ(four.get_biquad(0, 0)->get_type(), biquad::high_pass);
  EXPECT_EQ(four.get_biquad(3, 0)->get_sample_rate(), 48000.0f);
  EXPECT_EQ(four.get_window_length(), kMax);
}

TEST(FilterBank, SettersReachOneChannelOrAllAndIgnoreTheRest) {
  fir_cascaded_biquad bank(5, 44100, 2);
  bank.set_gain_db(1, -1, 5.0f);
  EXPECT_EQ(bank.get_gain_db(1, 0), 5.0f);
  EXPECT_EQ(bank.get_gain_db(1, 1), 5.0f);
  bank.set_gain_db(1, 1, -3.0f);
  EXPECT_EQ(bank.get_gain_db(1, 0), 5.0f);
  EXPECT_EQ(bank.get_gain_db(1, 1), -3.0f);
  // One step past each end of the rows and channels. For a channel, -1 means all, so -2 is the
  // first negative value to be refused; a row has no such value.
  const std::pair<int, int> outside[] = {{5, 0}, {-1, 0}, {1, 2}, {1, -2}};
  for (auto [row, ch] : outside) {
    bank.set_gain_db(row, ch, 9.0f);
    bank.set_on(row, ch, 1.0f);
    bank.set_q_normalised(row, ch, 1.0f);
    bank.set_frequency_normalised(row, ch, 1.0f);
    bank.set_gain_normalised(row, ch, 1.0f);
    bank.set_mode_normalised(row, ch, 1.0f);
    EXPECT_EQ(bank.get_gain_db(row, ch), 0.0f);
    EXPECT_EQ(bank.get_biquad(row, ch), nullptr);
  }
  // A write that landed in the wrong band would show here: up to this point only gains were
  // validly set, so every band must still be off with a Q of 1.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(bank.get_on(r, c), 0.0f);
      EXPECT_EQ(bank.get_biquad(r, c)->get_q(), 1.0f);
    }
  EXPECT_EQ(bank.get_gain_db(1, 1), -3.0f);
  // Position 0 gives the lowest Q, 0.1, and 20 Hz; gain position 1 gives +20 dB. The on value is
  // kept as given, 0.7, and is not turned into 1.
  bank.set_q_normalised(3, -1, 0.0f);
  bank.set_frequency_normalised(3, -1, 0.0f);
  bank.set_gain_normalised(3, -1, 1.0f);
  bank.set_on(3, -1, 0.7f);
  for (int c = 0; c < 2; ++c) {
    EXPECT_FLOAT_EQ(bank.get_biquad(3, c)->get_q(), 0.1f);
    EXPECT_EQ(bank.get_biquad(3, c)->get_frequency_hz(), 20.0f);
    EXPECT_FLOAT_EQ(bank.get_gain_db(3, c), 20.0f);
    EXPECT_EQ(bank.get_on(3, c), 0.7f);
    EXPECT_NEAR(bank.get_q_normalised(3, c), 0.0f, 1e-6f);
    EXPECT_NEAR(bank.get_gain_normalised(3, c), 1.0f, 1e-6f);
  }
}

TEST(FilterBank, SampleRateReachesAndRedesignsEveryBand) {
  fir_cascaded_biquad bank(5, 44100, 2);
  bank.set_on(2, -1, 1.0f);
  bank.set_gain_db(2, -1, 6.0f);
  // No get_coeffs call follows, so the coefficients checked below must come from the rate change
  // itself. The probe at 250 Hz is the frequency a new band has, where a peaking band shows its
  // full 6 dB.
  bank.set_sample_rate(96000);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(bank.get_biquad(r, c)->get_sample_rate(), 96000.0f);
  for (int c = 0; c < 2; ++c)
    EXPECT_NEAR(20.0 * std::log10(band_magnitude(*bank.get_biquad(2, c), 250.0)), 6.0, 1e-3);
  bank.set_sample_rate(0);
  EXPECT_EQ(bank.get_biquad(0, 0)->get_sample_rate(), 1000.0f);
}

// ---------------------------------------------------------------------------------------

class FirDesign : public AtEveryLevel {};

TEST_P(FirDesign, LengthsOutsideThreeToMaximumAreRefusedUntouched) {
  eq_bank eq;
  eq.mixed_bands();
  for (int length : {2, 0, -5, kMax + 1}) {
    fir_buffers fir(2, 8);
    // A linear-phase design would leave this +12 dB band with the coefficients of +6 dB. An
    // unchanged b0 therefore shows that the length is refused before any band is touched.
    const float before = eq.bank.get_biquad(2, 0)->get_b(0);
    EXPECT_EQ(failure_of([&] { eq.bank.get_coeffs(fir.out(), length, true); }),
              "Error in fir_cascaded_biquad::get_coeffs, MAX_FIR_LENGTH exceeded")
        << length;
    EXPECT_EQ(fir.data[0], std::vector<float>(8, 7.0f));
    EXPECT_EQ(eq.bank.get_biquad(2, 0)->get_b(0), before);  // no design either
  }
  for (int length : {3, kMax}) {
    fir_buffers fir(2, length);
    EXPECT_EQ(eq.bank.get_coeffs(fir.out(), length, true), DSP_OK);
    // One response is computed and given to both channels.
    EXPECT_EQ(fir.data[0], fir.data[1]);
    EXPECT_TRUE(std::isfinite(fir.data[0][length / 2]));
  }
}

TEST_P(FirDesign, AllBandsOffGiveTheWindowAtTheMiddle) {
  for (int length : {3, 4, 1001, 4096}) {
    eq_bank eq;
    eq.mixed_bands();
    eq.bank.set_on(0, -1, 0.0f);
    // Four different values below the 0.5 threshold, so a bank that treated any non-zero value as
    // on would filter here.
    for (int r = 1; r < 5; ++r) eq.bank.set_on(r, -1, r * 0.12f);  // 0.12 .. 0.48: off like 0
    fir_buffers fir(2, length);
    eq.bank.get_coeffs(fir.out(), length, true);
    const std::vector<float> w = hann(length);
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < length; ++k) {
        // With every band passing through, the impulse placed at length / 2 stays a single sample
        // and only the window scales it. For length 3 that is the centre of the Hann window,
        // exactly 1.
        if (k == length / 2)
          EXPECT_EQ(fir.data[c][k], length == 3 ? 1.0f : w[k]) << length << " " << c;
        else
          EXPECT_EQ(fir.data[c][k], 0.0f) << length << " " << c << " " << k;
      }
    // An independent check against the Hann formula, as the reference above comes from the library
    // itself. For length 4 the middle index is 2 and the value is 0.5 * (1 - cos(4 pi / 3)) =
    // 0.75.
    const double expected = 0.5 * (1.0 - std::cos(2.0 * M_PI * (length / 2) / (length - 1)));
    EXPECT_NEAR(fir.data[0][length / 2], expected, 1e-6) << length;
  }
}

// Symmetric once the bands' responses have died out within half the length: the first
// pass cuts the response off at the buffer's end, the second does not. The bound is
// float rounding as a low shelf's slow poles amplify it (about 60 ulps of the peak).
TEST_P(FirDesign, OddLengthsAreSymmetric) {
  for (int length : {3, 1023, 8191, 32767}) {
    eq_bank eq;
    eq.mixed_bands();
    fir_buffers fir(2, length);
    eq.bank.get_coeffs(fir.out(), length, true);
    const std::vector<float>& h = fir.data[0];
    double peak = 0.0;
    for (float v : h) peak = std::max(peak, std::fabs(double(v)));
    const int mid = length / 2;
    // With an odd length there are equally many samples on both sides of the middle, so each one
    // has a partner. Length 3 gives mid = 1 and compares just samples 0 and 2.
    for (int k = 1; k <= mid; ++k)
      ASSERT_NEAR(h[mid - k], h[mid + k], 2e-5 * peak) << length << " k " << k;
  }
}

TEST_P(FirDesign, BandsKeepFullGainWithHalfGainCoefficients) {
  eq_bank eq;
  eq.mixed_bands();
  // Channel 1 gets other gains and is not redesigned by a linear-phase call.
  std::vector<float> channel1_before;
  for (int r = 0; r < 5; ++r) {
    // The gains now differ between the channels, so a design that also visited channel 1 would
    // change the coefficients recorded here.
    eq.bank.set_gain_db(r, 1, -15.0f);
    for (int i = 0; i < 3; ++i) channel1_before.push_back(eq.bank.get_biquad(r, 1)->get_b(i));
  }
  const float gains[5] = {6.0f, -9.0f, 12.0f, 0.0f, -6.0f};
  fir_buffers fir(2, 1024);
  eq.bank.get_coeffs(fir.out(), 1024, true);
  std::vector<float> channel1_after;
  for (int r = 0; r < 5; ++r) {
    biquad* band = eq.bank.get_biquad(r, 0);
    // The setting must still be the full gain after the design, even though the coefficients next
    // to it belong to half of it. Halving the setting itself would shrink the gain at each further
    // design.
    EXPECT_EQ(band->get_gain_db(), gains[r]) << r;
    // The reference band gets the same settings with the gain halved, the rate again before the
    // frequency. The same inputs go through the same design, so raw and normalised values are
    // compared exactly.
    biquad half;
    half.set_sample_rate(band->get_sample_rate());
    half.set_on(1.0f);
    half.set_type(band->get_type());
    half.set_frequency_hz(band->get_frequency_hz());
    half.set_q(band->get_q());
    half.set_gain_db(gains[r] * 0.5f);
    half.calculate_coefficients();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(band->get_raw_a(i), half.get_raw_a(i)) << r;
      EXPECT_EQ(band->get_raw_b(i), half.get_raw_b(i)) << r;
      EXPECT_EQ(band->get_b(i), half.get_b(i)) << r;
      channel1_after.push_back(eq.bank.get_biquad(r, 1)->get_b(i));
    }
    EXPECT_EQ(eq.bank.get_gain_db(r, 1), -15.0f);
  }
  EXPECT_EQ(channel1_after, channel1_before);
}

TEST_P(FirDesign, MagnitudeIsTheProductOfHalfGainResponsesSquared) {
  const double rate = 44100.0;
  eq_bank eq;
  eq.mixed_bands();
  const int length = 32768;
  fir_buffers fir(2, length);
  eq.bank.get_coeffs(fir.out(), length, true);
  int compared = 0;
  for (double f : {40.0, 100.0, 150.0, 300.0, 500.0, 800.0, 1400.0, 2000.0, 3000.0, 5000.0, 6000.0, 8000.0,
                   10000.0, 12000.0, 14000.0}) {
    double expected = 1.0;
    for (int r = 0; r < 5; ++r) {
      // The bands still hold their half-gain coefficients from the design, and each acts in both
      // passes, hence the square. A +12 dB band has 6 dB here, m = 1.995, and m * m = 3.98 is 12
      // dB again.
      const double m = band_magnitude(*eq.bank.get_biquad(r, 0), f);
      expected *= m * m;
    }
    const double expected_db = 20.0 * std::log10(expected);
    // Deep in the stop band a tiny absolute error becomes a large one in dB, so a bound of 0.1 dB
    // would say little there.
    if (expected_db < -30.0) continue;  // the pass band only
    const double got_db = 20.0 * std::log10(fir_magnitude(fir.data[0], f, rate));
    EXPECT_NEAR(got_db, expected_db, 0.1) << f << " Hz";
    ++compared;
  }
  // Guards against an empty test: of the 15 frequencies at most three may be skipped.
  EXPECT_GE(compared, 12);
  // The +12 dB peaking band: half of it in each pass.
  const double at_peak = 20.0 * std::log10(band_magnitude(*eq.bank.get_biquad(2, 0), 2000.0));
  EXPECT_NEAR(at_peak, 6.0, 1e-3);
}

TEST_P(FirDesign, SinglePeakingBandGivesItsGainAtItsFrequency) {
  eq_bank eq;
  // The other four bands remain off, so the whole response belongs to this one. At 15 kHz, far
  // from its centre, it should have returned to 0 dB.
  eq.band(2, 0.0f, 1000.0f, 12.0f, 1.0f);
  const int length = 8192;
  fir_buffers fir(2, length);
  eq.bank.get_coeffs(fir.out(), length, true);
  EXPECT_NEAR(20.0 * std::log10(fir_magnitude(fir.data[0], 1000.0, 44100.0)), 12.0, 0.1);
  EXPECT_NEAR(20.0 * std::log10(fir_magnitude(fir.data[1], 1000.0, 44100.0)), 12.0, 0.1);
  EXPECT_NEAR(20.0 * std::log10(fir_magnitude(fir.data[0], 15000.0, 44100.0)), 0.0, 0.1);
}

TEST_P(FirDesign, MinimumPhaseUsesFullGainAndTheFallingHalfWindow) {
  eq_bank eq;
  eq.band(2, 0.0f, 1000.0f, 12.0f, 1.0f);
  eq.bank.set_gain_db(2, 1, 6.0f);
  const int length = 16384;
  fir_buffers fir(2, length);
  eq.bank.get_coeffs(fir.out(), length, false);
  // Channel 1 was given 6 dB, yet both outputs hold the response made from channel 0's 12 dB. The
  // channel 1 bands are still designed, each at its own full gain, as the check two lines on
  // shows.
  EXPECT_EQ(fir.data[0], fir.data[1]);
  EXPECT_NEAR(20.0 * std::log10(band_magnitude(*eq.bank.get_biquad(2, 0), 1000.0)), 12.0, 1e-3);
  EXPECT_NEAR(20.0 * std::log10(band_magnitude(*eq.bank.get_biquad(2, 1), 1000.0)), 6.0, 1e-3);
  EXPECT_NEAR(20.0 * std::log10(fir_magnitude(fir.data[0], 1000.0, 44100.0)), 12.0, 0.1);
  // The impulse starts at 0 and the window falls to 0 at the end.
  EXPECT_GT(fir.data[0][0], 1.0f);
  EXPECT_EQ(fir.data[0][length - 1], 0.0f);
}

TESSARY_AT_EVERY_LEVEL(FirDesign);

// ---------------------------------------------------------------------------------------

// Normalised band values as a hostile preset may hold them, given to all five bands.
struct hostile_case {
  // Used as the printed parameter and, with other characters replaced, as part of the test's name,
  // so each text has to be different.
  const char* what;
  float rate;
  // Knob positions, not physical values: a Q of -2 here means 10^(2 * -2) / 10 = 1e-5 before the
  // band's limits apply.
  float on, freq, gain, q;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const hostile_case kHostile[] = {
    {"Q whose taper underflows to 0", 44100, 1, 0.5f, 1, -18.5f},
    {"huge negative Q", 44100, 1, 0.3f, 0, -1e30f},
    {"Q of minus infinity", 48000, 1, 0.7f, 1, -kInf},
    // Q = 1e-5: w0 rounds to just above pi at half the rate, and the poles leave the unit circle.
    {"tiny Q at half the rate", 32000, 1, 1, 1, -2},
    {"lowest Q at the lowest rate", 40, 1, 1, 1, 0},
    {"Q not a number", 44100, 1, 0.6f, 1, kNaN},
    {"infinite Q", 44100, 1, 0.6f, 0, kInf},
    {"huge Q", 96000, 1, 0.6f, 1, 1e30f},
    {"gain and frequency not numbers", 44100, 1, kNaN, kNaN, 0.5f},
    {"infinite gain and frequency", 44100, 1, kInf, kInf, 0.5f},
    {"negative infinite gain and frequency", 192000, 1, -kInf, -kInf, 0.2f},
    {"huge values everywhere", 44100, 1e30f, 1e30f, 1e30f, 1e30f},
    {"on not a number", 44100, kNaN, 0.5f, 1, -18.5f},
    {"on infinite", 44100, kInf, 0.5f, 1, -18.5f},
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// hostile_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.what; }

class HostileBands : public ::testing::TestWithParam<std::tuple<int, hostile_case>> {};

// Whatever values a preset gives the bands, every type of every band class designs a finite FIR, in both
// phases and at a length where a slowly growing filter overflows.
TEST_P(HostileBands, DesignAFiniteFir) {
  const scoped_level level(std::get<0>(GetParam()));
  // As on the plug-in's host threads: 10^(2x)/10 for x = -18.5 flushes to exactly 0.
  const flush_modes_on modes;
  ASSERT_TRUE(modes.on());
  const hostile_case& c = std::get<1>(GetParam());
  constexpr int kLength = 32768;
  // These three positions reach every type a class offers: peaking, high pass and low shelf in
  // class 1, peaking, low pass and high shelf in class 3, and peaking alone in class 2.
  for (float mode : {0.0f, 0.5f, 1.0f}) {
    fir_cascaded_biquad bank(5, static_cast<int>(c.rate), 2);
    bank.set_sample_rate(static_cast<int>(c.rate));
    for (int row = 0; row < 5; ++row) {
      bank.set_on(row, -1, c.on);
      bank.set_frequency_normalised(row, -1, c.freq);
      bank.set_gain_normalised(row, -1, c.gain);
      bank.set_q_normalised(row, -1, c.q);
      bank.set_mode_normalised(row, -1, mode);
    }
    for (bool linear_phase : {true, false}) {
      fir_buffers fir(2, kLength);
      bank.get_coeffs(fir.out(), kLength, linear_phase);
      for (int ch = 0; ch < 2; ++ch) {
        // Finds the first NaN or infinity rather than just noticing one, because the failure
        // message derives the tap index from its position.
        const auto bad = std::find_if(fir.data[ch].begin(), fir.data[ch].end(), [](float x) { return !std::isfinite(x); });
        ASSERT_TRUE(bad == fir.data[ch].end())
            << "mode " << mode << (linear_phase ? " linear" : " minimum") << " phase, channel " << ch << ": tap "
            << (bad - fir.data[ch].begin()) << " is " << *bad;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Values, HostileBands,
                         ::testing::Combine(::testing::Range(0, DSP_LEVEL_COUNT), ::testing::ValuesIn(kHostile)),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "Q not a number" becomes Q_not_a_number after the level's
                           // name. Keeping the level in front makes the names of one case differ
                           // between levels.
                           std::string name = std::string(kLevelName[std::get<0>(info.param)]) + "_" +
                                              std::get<1>(info.param).what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---------------------------------------------------------------------------------------

TEST(FirWindows, BuiltOnceForALengthAndRebuiltOnlyOnAChange) {
  eq_bank eq;
  eq.mixed_bands();
  fir_buffers fir(2, kMax);
  // Installed after the bank and the buffers exist, so only allocations made by the designs are
  // counted.
  counting_heap heap;
  eq.bank.get_coeffs(fir.out(), kMax, true);  // prepared at construction
  EXPECT_EQ(heap.allocations, 0);
  eq.bank.get_coeffs(fir.out(), 5000, true);
  EXPECT_EQ(heap.allocations, 3);  // window, half window, temporary
  EXPECT_EQ(eq.bank.get_window_length(), 5000);
  eq.bank.get_coeffs(fir.out(), 5000, true);
  // Both phases use the set built for the length, so switching between them costs nothing.
  eq.bank.get_coeffs(fir.out(), 5000, false);
  EXPECT_EQ(heap.allocations, 3);
  eq.bank.get_coeffs(fir.out(), 4999, true);
  // Even a length one sample shorter gets three new buffers; the larger ones are not reused.
  EXPECT_EQ(heap.allocations, 6);
}

TEST(FirWindows, FailedAllocationsAreReportedAndRetried) {
  const char* messages[] = {"Memory allocation error in init_window_memory #1",
                            "Memory allocation error in init_window_memory #2",
                            "Memory allocation error in init_window_memory #3"};
  for (int failing = 0; failing < 3; ++failing) {
    eq_bank eq;
    eq.mixed_bands();
    fir_buffers fir(2, 2048);
    {
      // Limited to the inner block so that the usual hooks are back before the second design,
      // which has to succeed.
      counting_heap heap;
      heap.fail_at = failing;
      EXPECT_EQ(failure_of([&] { eq.bank.get_coeffs(fir.out(), 2048, true); }), messages[failing]);
    }
    EXPECT_EQ(fir.data[0], std::vector<float>(2048, 7.0f));  // the caller's buffers stay as they were
    // A later design of the same length builds the windows it lacks.
    eq.bank.get_coeffs(fir.out(), 2048, true);
    EXPECT_EQ(eq.bank.get_window_length(), 2048);
    const std::vector<float> w = hann(2048);
    EXPECT_GT(fir.data[0][1024], 0.0f);
    EXPECT_NEAR(fir.data[0][1], 0.0f, 1e-3f);
    // Switching the bands off leaves just the impulse, so the middle tap of the next design shows
    // the rebuilt window's own value at 1024, to be compared exactly.
    eq.bank.set_on(0, -1, 0.0f);
    for (int r = 1; r < 5; ++r) eq.bank.set_on(r, -1, 0.0f);
    eq.bank.get_coeffs(fir.out(), 2048, true);
    EXPECT_EQ(fir.data[0][1024], w[1024]);
  }
}

TEST(FirWindows, HalfWindowIsTheFallingHalfOfTwiceTheLength) {
  // With all bands off the impulse passes unfiltered. In minimum phase it sits at index 0, so tap
  // 0 is the half window's first sample: index 1000 of a 2000-sample Hann window, just below 1.
  fir_cascaded_biquad bank(5, 44100, 1);  // every band off
  const int length = 1000;
  fir_buffers fir(1, length);
  bank.get_coeffs(fir.out(), length, false);
  EXPECT_NEAR(fir.data[0][0], 0.5 * (1.0 - std::cos(2.0 * M_PI * length / (2.0 * length - 1))), 1e-6);
  for (int k = 1; k < length; ++k) EXPECT_EQ(fir.data[0][k], 0.0f);
}

TEST(FilterBankRelease, FailedConstructionReportsAndReleasesWhatItTook) {
  // The aligned allocations of construction, in order: window, half window, temporary,
  // the six taps, the filter state.
  const char* messages[] = {"Memory allocation error in init_window_memory #1",
                            "Memory allocation error in init_window_memory #2",
                            "Memory allocation error in init_window_memory #3",
                            "Memory allocation error in fir_cascaded_biquad #3",
                            "Memory allocation error in fir_cascaded_biquad #4"};
  for (int failing = 0; failing < 5; ++failing) {
    // A new object for each round restarts the count, so failing is the position within this one
    // construction.
    counting_heap heap;
    heap.fail_at = failing;
    EXPECT_EQ(failure_of([] { fir_cascaded_biquad bank(5, 44100, 2); }), messages[failing]);
  }
  counting_heap heap;
  { fir_cascaded_biquad bank(5, 44100, 2); }
  // The count matches the five rounds of the loop above, which shows that the loop failed every
  // aligned allocation once. If construction gains another one, the loop and the messages have to
  // grow with it.
  EXPECT_EQ(heap.allocations, 5);
}

TEST(FilterBankRelease, MissingTableIsReportedByTheDestructor) {
  // Held by a raw pointer because the deletion is itself under test and has to run inside
  // failure_of.
  auto* bank = new fir_cascaded_biquad(5, 44100, 2);
  bank->free_biquads();
  EXPECT_EQ(bank->get_biquad(0, 0), nullptr);
  bank->set_gain_db(0, -1, 3.0f);  // no bands: nothing happens
  fir_buffers fir(2, 64);
  // Without bands the design returns a status code, unlike a bad length, which is reported as a
  // failure with a message.
  EXPECT_EQ(bank->get_coeffs(fir.out(), 64, true), DSP_ERR_NULL);
  // The destructor releases everything else before it reports.
  EXPECT_EQ(failure_of([&] { delete bank; }), "Memory deallocation error in fir_cascaded_biquad #2");
}

}  // namespace
