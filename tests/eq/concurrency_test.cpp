// Host threads write band settings while the worker designs and the editor reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "biquad.h"
#include "fir_cascaded_biquad.h"

namespace {

// Runs one filter bank from three threads: a host thread changes settings, an editor thread reads
// bands, and the test's own thread designs FIRs. Each FIR must come out symmetric although
// settings change in the middle of designs. The host finishes with known gains, which must all
// survive. A last design without competition then has to leave half-gain coefficients next to
// full-gain settings.
TEST(FilterBankThreads, HostWritesDuringDesignsAreKeptAndEveryFirIsSymmetric) {
  fir_cascaded_biquad bank(5, 44100, 2);
  bank.set_sample_rate(44100);
  for (int r = 0; r < 5; ++r) {
    bank.set_on(r, -1, 1.0f);
    bank.set_mode_normalised(r, -1, 0.0f);  // peaking
    bank.set_frequency_normalised(r, -1, 0.45f + 0.1f * r);
    bank.set_q_normalised(r, -1, 0.5f);
  }
  const int length = 8191;
  std::vector<float> left(length), right(length);
  float* out[2] = {left.data(), right.data()};
  std::atomic<bool> designing{true};
  std::atomic<int> designs_done{0};
  std::atomic<bool> host_done{false};

  std::thread host([&] {
    // Goes on until 4000 rounds are written and six designs have finished, so that writes really
    // overlap designs on a slow or fast machine.
    for (int i = 0; designs_done.load() < 6 || i < 4000; ++i) {
      const int row = i % 5;
      bank.set_gain_db(row, -1, float((i * 7) % 41 - 20));
      bank.set_on(row, -1, (i % 11 == 0) ? 0.2f : 1.0f);
      bank.set_q_normalised(row, -1, 0.4f + 0.05f * float(i % 5));
      if (i % 500 == 0) bank.set_sample_rate(i % 1000 == 0 ? 48000 : 44100);
    }
    // The last values, written while designs still run: every band on at a known gain.
    for (int r = 0; r < 5; ++r) {
      bank.set_on(r, -1, 1.0f);
      bank.set_gain_db(r, -1, 2.0f * float(r) - 4.0f);
    }
    host_done = true;
  });
  std::thread editor([&] {
    double sink = 0.0;
    while (designing.load()) {
      for (int r = 0; r < 5; ++r) {
        const biquad* band = bank.get_biquad(r, 0);
        sink += band->get_a(1) + band->get_b(0) + band->get_gain_db() + band->get_sample_rate();
      }
    }
    EXPECT_TRUE(std::isfinite(sink));
  });

  // Designs at least 12 times and on until the host is done. The host waits for only six, so
  // neither loop can hold up the other.
  for (int design = 0; design < 12 || !host_done.load(); ++design) {
    bank.get_coeffs(out, length, true);
    ++designs_done;
    double peak = 0.0;
    for (float v : left) peak = std::max(peak, std::fabs(double(v)));
    const int mid = length / 2;
    for (int k = 1; k <= mid; ++k) ASSERT_NEAR(left[mid - k], left[mid + k], 2e-5 * peak) << design << " " << k;
  }
  host.join();
  designing = false;
  editor.join();

  // No host write was lost, and no band was left at half its gain.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(bank.get_gain_db(r, c), 2.0f * float(r) - 4.0f) << r << " " << c;
  bank.get_coeffs(out, length, true);
  for (int r = 0; r < 5; ++r) {
    // Needs no type set: a new band is peaking, as are all rows of the bank at mode 0.
    biquad half;
    const biquad* band = bank.get_biquad(r, 0);
    half.set_sample_rate(band->get_sample_rate());
    half.set_on(1.0f);
    half.set_frequency_hz(band->get_frequency_hz());
    half.set_q(band->get_q());
    half.set_gain_db(band->get_gain_db() * 0.5f);
    half.calculate_coefficients();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(band->get_b(i), half.get_b(i)) << r;
  }
}

}  // namespace
