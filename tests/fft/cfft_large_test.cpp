// The medium complex FFTs and the large-order decomposition, called directly:
// against a double-precision FFT, in place against out of place, and the
// permutation and tile helpers they are built from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cfft_large_routines.h"
#include "cfft_medium_routines.h"
#include "dsp.h"
#include "fft_reference.h"
#include "levels.h"
#include "noise.h"
#include "rfft_spec.h"

namespace {

using fft_ref::cd;

// n random points: the noise of the given seed taken as re, im pairs.
std::vector<dsp_complex> random_points(size_t n, uint32_t seed) {
  const std::vector<float> floats = noise(2 * n, seed);
  std::vector<dsp_complex> v(n);
  std::memcpy(v.data(), floats.data(), floats.size() * sizeof(float));
  return v;
}

double rel_rms_vs_reference(const std::vector<dsp_complex>& in, const dsp_complex* got, int sign) {
  const std::vector<cd> want =
      fft_ref::dft(fft_ref::from_interleaved(reinterpret_cast<const float*>(in.data()), in.size()), sign);
  return fft_ref::relative_rms_error(want, reinterpret_cast<const float*>(got));
}

// Points at a chosen float offset from a 32-byte boundary.
struct points {
  explicit points(size_t n, size_t offset_floats = 0) : raw(2 * n + 16) {
    auto base = (reinterpret_cast<uintptr_t>(raw.data()) + 31) & ~uintptr_t{31};
    p = reinterpret_cast<dsp_complex*>(reinterpret_cast<float*>(base) + offset_floats);
  }
  std::vector<float> raw;
  dsp_complex* p;
};

// The level's tables for a complex FFT of 2^m points.
struct medium_tables {
  medium_tables(int level, int m) : bitrev((1 << (m > 2 ? m - 2 : 0)) + 16), twiddles(2 * (size_t{1} << m) + 16) {
    if (m < 4) return;
    const float* S = dsp_sine_table_1024;
    int e = 10;
    if (m > 10) {
      sine.resize((size_t{1} << m) / 4 + 16);
      dsp_fft_make_sine_table(m, sine.data());
      S = sine.data();
      e = m;
    }
    dsp_cfft_make_bitrev_table(level, m, bitrev.data());
    tw = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(twiddles.data()) + 31) & ~uintptr_t{31});
    dsp_cfft_make_radix4_twiddles(level, m, S, e, tw);
  }
  std::vector<int32_t> bitrev;
  std::vector<float> twiddles, sine;
  float* tw = nullptr;
};

using medium_fn = void(const dsp_complex*, dsp_complex*, int32_t, const float*, const int32_t*, dsp_complex*);
medium_fn* const kMediumFwd[DSP_LEVEL_COUNT] = {nullptr, dsp_cfft_medium_fwd_sse2, dsp_cfft_medium_fwd_sse3,
                                                dsp_cfft_medium_fwd_ssse3, dsp_cfft_medium_fwd_ssse3};
medium_fn* const kMediumInv[DSP_LEVEL_COUNT] = {nullptr, dsp_cfft_medium_inv_sse2, dsp_cfft_medium_inv_sse3,
                                                dsp_cfft_medium_inv_ssse3, dsp_cfft_medium_inv_ssse3};

class CfftMedium : public ::testing::TestWithParam<int> {};

// Out of place into an aligned dst, which must leave work and src alone; in place
// through work; and with src and dst off their 16-byte boundaries.
TEST_P(CfftMedium, MatchesReferenceInEveryPlacement) {
  const int level = GetParam();
  for (int m = 3; m <= 16; ++m) {
    const size_t n = size_t{1} << m;
    medium_tables t(level, m);
    for (int inv = 0; inv < 2; ++inv) {
      SCOPED_TRACE(::testing::Message() << "m " << m << (inv ? " inverse" : " forward"));
      medium_fn* f = (inv ? kMediumInv : kMediumFwd)[level];
      const std::vector<dsp_complex> x = random_points(n, 10 * m + inv);
      const double tol = 2e-7 * (m + 2);

      points src(n), dst(n), work(n);
      std::memcpy(src.p, x.data(), n * sizeof(dsp_complex));
      std::memset(work.p, 0x5A, n * sizeof(dsp_complex));
      f(src.p, dst.p, static_cast<int32_t>(n), t.tw, t.bitrev.data(), work.p);
      EXPECT_LT(rel_rms_vs_reference(x, dst.p, inv ? 1 : -1), tol);
      EXPECT_EQ(std::memcmp(src.p, x.data(), n * sizeof(dsp_complex)), 0);
      for (size_t i = 0; i < 2 * n; ++i)
        ASSERT_EQ(reinterpret_cast<uint32_t*>(work.p)[i], 0x5A5A5A5Au) << "work touched";

      points same(n);
      std::memcpy(same.p, x.data(), n * sizeof(dsp_complex));
      f(same.p, same.p, static_cast<int32_t>(n), t.tw, t.bitrev.data(), work.p);
      EXPECT_EQ(std::memcmp(same.p, dst.p, n * sizeof(dsp_complex)), 0);

      points usrc(n, 1), udst(n, 3);
      std::memcpy(usrc.p, x.data(), n * sizeof(dsp_complex));
      f(usrc.p, udst.p, static_cast<int32_t>(n), t.tw, t.bitrev.data(), work.p);
      EXPECT_EQ(std::memcmp(udst.p, dst.p, n * sizeof(dsp_complex)), 0);
    }
  }
}

TEST_P(CfftMedium, ForwardThenInverseGivesNTimesInput) {
  const int level = GetParam();
  for (int m : {3, 6, 13, 14}) {
    SCOPED_TRACE(m);
    const size_t n = size_t{1} << m;
    medium_tables t(level, m);
    const std::vector<dsp_complex> x = random_points(n, 77 + m);
    points a(n), work(n);
    std::memcpy(a.p, x.data(), n * sizeof(dsp_complex));
    kMediumFwd[level](a.p, a.p, static_cast<int32_t>(n), t.tw, t.bitrev.data(), work.p);
    kMediumInv[level](a.p, a.p, static_cast<int32_t>(n), t.tw, t.bitrev.data(), work.p);
    double worst = 0;
    for (size_t i = 0; i < n; ++i)
      worst = std::max({worst, std::fabs(a.p[i].re / static_cast<double>(n) - x[i].re),
                        std::fabs(a.p[i].im / static_cast<double>(n) - x[i].im)});
    EXPECT_LT(worst, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CfftMedium, ::testing::Range(1, DSP_LEVEL_COUNT),
                         [](const auto& info) { return std::string(kLevelName[info.param]); });

using large_fn = void(const dsp_rfft_spec*, const dsp_complex*, dsp_complex*, int32_t, dsp_complex*);
large_fn* const kLargeFwd[DSP_LEVEL_COUNT] = {dsp_cfft_large_fwd_generic, dsp_cfft_large_fwd_sse2,
                                              dsp_cfft_large_fwd_sse3, dsp_cfft_large_fwd_ssse3,
                                              dsp_cfft_large_fwd_ssse3};
large_fn* const kLargeInv[DSP_LEVEL_COUNT] = {dsp_cfft_large_inv_generic, dsp_cfft_large_inv_sse2,
                                              dsp_cfft_large_inv_sse3, dsp_cfft_large_inv_ssse3,
                                              dsp_cfft_large_inv_ssse3};

class CfftLarge : public AtEveryLevel {};

// The first large orders, the first tiled orders, the orders whose out-of-place
// reversal gathers tiles from the source and the first order above them; at level 0
// the flat path (m = 11, 12), an odd split (m = 13, s = 5) and rows of the flat path
// inside the depth step are reached through the real transforms' tests.
TEST_P(CfftLarge, OutOfPlaceMatchesInPlaceAndReference) {
  static const std::vector<int> kOrders[DSP_LEVEL_COUNT] = {
      {11, 12, 13, 15}, {16, 17, 18, 19}, {17, 18, 19}, {18, 19, 20, 21}, {18, 19, 20, 21}};
  const int lvl = level();
  for (int m : kOrders[lvl]) {
    dsp_rfft_spec* spec = nullptr;
    ASSERT_EQ(dsp_rfft_create(&spec, m + 1, DSP_RFFT_SCALE_NONE, 0), DSP_OK);
    const size_t n = size_t{1} << m;
    points work(spec->work_bytes / 8 + 8);
    for (int inv = 0; inv < 2; ++inv) {
      SCOPED_TRACE(::testing::Message() << "m " << m << (inv ? " inverse" : " forward"));
      large_fn* f = (inv ? kLargeInv : kLargeFwd)[lvl];
      const std::vector<dsp_complex> x = random_points(n, 1000 + m + inv);
      points a(n), src(n), dst(n);
      std::memcpy(a.p, x.data(), n * sizeof(dsp_complex));
      std::memcpy(src.p, x.data(), n * sizeof(dsp_complex));
      f(spec, a.p, a.p, m, work.p);
      f(spec, src.p, dst.p, m, work.p);
      EXPECT_EQ(std::memcmp(src.p, x.data(), n * sizeof(dsp_complex)), 0);
      EXPECT_EQ(std::memcmp(a.p, dst.p, n * sizeof(dsp_complex)), 0);
      EXPECT_LT(rel_rms_vs_reference(x, a.p, inv ? 1 : -1), 2e-7 * (m + 2));
    }
    dsp_rfft_destroy(spec);
  }
}

TESSARY_AT_EVERY_LEVEL(CfftLarge);

int32_t rev_bits(int32_t k, int bits) {
  int32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
  return r;
}

// The 12-bit pair list reverses the bits of every index, at any 4-byte alignment.
TEST(FftSwapPairs, PermutesIntoBitReversedOrder) {
  std::vector<int32_t> list(1024 + 16);
  dsp_cfft_make_swap_pairs(12, list.data());
  for (int offset : {0, 1, 2, 3}) {
    SCOPED_TRACE(offset);
    points x(4096, offset);
    for (int32_t k = 0; k < 4096; ++k) x.p[k] = {static_cast<float>(k), -static_cast<float>(k)};
    dsp_fft_swap_pairs_sse2(x.p, 4096, list.data());
    for (int32_t k = 0; k < 4096; ++k) ASSERT_EQ(x.p[k].re, static_cast<float>(rev_bits(k, 12))) << k;
  }
  dsp_complex three[3] = {{1, 2}, {3, 4}, {5, 6}};
  dsp_fft_swap_pairs_sse2(three, 3, list.data());
  EXPECT_EQ(three[1].re, 3.0f);
}

// The scatter of depth 0 turns quad_split runs back into interleaved points.
TEST(FftTiles, GatherThenScatterInterleaves) {
  // Two rows of eight quad_split points, stride 12 points.
  points src(24), work(16), dst(24);
  for (int i = 0; i < 48; ++i) reinterpret_cast<float*>(src.p)[i] = static_cast<float>(i);
  dsp_fft_tile_gather_sse2(src.p, work.p, 12, 2, 8);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(reinterpret_cast<float*>(work.p)[i], static_cast<float>(i));
  for (int i = 16; i < 32; ++i) EXPECT_EQ(reinterpret_cast<float*>(work.p)[i], static_cast<float>(i + 8));
  dsp_fft_tile_scatter_sse2(dst.p, work.p, 12, 2, 8, 1);
  // Run 0 of row 0 was re 0..3, im 4..7.
  EXPECT_EQ(dst.p[0].re, 0.0f);
  EXPECT_EQ(dst.p[0].im, 4.0f);
  EXPECT_EQ(dst.p[3].re, 3.0f);
  EXPECT_EQ(dst.p[3].im, 7.0f);
  EXPECT_EQ(dst.p[12].re, 24.0f);
  EXPECT_EQ(dst.p[12].im, 28.0f);
  dsp_fft_tile_scatter_sse2(dst.p, work.p, 12, 2, 8, 0);
  EXPECT_EQ(dst.p[0].im, 1.0f);
}

}  // namespace
