// The complex core (bit reversal + radix-4 passes) at every level against a
// double-precision FFT.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cfft.h"
#include "fft_reference.h"
#include "levels.h"
#include "memory.h"
#include "noise.h"
#include "rfft_spec.h"

namespace {

using fft_ref::cd;

// Owns one block from dsp_mem_alloc: four bytes per float plus 64 spare, released by the
// destructor. Don't copy an instance, because both copies would free the same p.
struct aligned_buf {
  explicit aligned_buf(size_t floats) : p(static_cast<float*>(dsp_mem_alloc(4 * floats + 64))) {}
  ~aligned_buf() { dsp_mem_free(p); }
  float* p;
};

// The level's tables for a complex FFT of 2^m points.
struct core_tables {
  // Order e of the sine table is m + 1 but at least 10. For m = 5 the built-in 1024-point table
  // serves; for m = 12, e is 13 and a table of 2^13 / 4 = 2048 floats, plus 16 spare, is built.
  // The twiddle maker gets S and e together, so the two must always match.
  core_tables(int level, int m) {
    const int e = m + 1 > 10 ? m + 1 : 10;
    sine.resize((size_t{1} << e) / 4 + 16);
    const float* S = dsp_sine_table_1024;
    if (e > 10) {
      dsp_fft_make_sine_table(e, sine.data());
      S = sine.data();
    }
    // One entry per four points plus 16 spare, so m = 6 gives 16 + 16. Below m = 2 the table is
    // left zeroed, since reversing one or two points changes nothing.
    bitrev.resize((size_t{1} << (m >= 2 ? m - 2 : 0)) + 16);
    if (m >= 2) dsp_cfft_make_bitrev_table(level, m, bitrev.data());
    twiddles.resize(3 * (size_t{1} << m) + 64);
    // Rounds up to a 32-byte boundary inside the vector. This skips at most 7 floats, which the 64
    // spare ones cover. tw then points into twiddles, so a copied core_tables would still refer to
    // the storage of its source.
    float* t = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(twiddles.data()) + 31) & ~uintptr_t{31});
    tw = t;
    if (m >= 2) dsp_cfft_make_radix4_twiddles(level, m, S, e, t);
  }
  std::vector<float> sine, twiddles;
  std::vector<int32_t> bitrev;
  const float* tw;
};

void bitrev_inplace(int level, dsp_complex* x, int n, const int32_t* t) {
  level == 0 ? dsp_cfft_bitrev_inplace_generic(x, n, t) : dsp_cfft_bitrev_inplace_sse2(x, n, t);
}
// Only level 2 has its own copying variant; levels 1, 3 and 4 share the SSE2 one. The in-place
// reversal uses SSE2 at every level above 0.
void bitrev_copy(int level, const dsp_complex* s, dsp_complex* d, int n, const int32_t* t) {
  if (level == 0)
    dsp_cfft_bitrev_copy_generic(s, d, n, t);
  else if (level == 2)
    dsp_cfft_bitrev_copy_sse3(s, d, n, t);
  else
    dsp_cfft_bitrev_copy_sse2(s, d, n, t);
}
// The generic passes take neither a work buffer nor an output-layout flag, so work and il have no
// effect at level 0. Callers that need il = 0 must use level 1 or higher.
void radix4(int level, bool inv, dsp_complex* x, int n, const float* tw, dsp_complex* work, int il) {
  using fn = void (*)(dsp_complex*, int32_t, const float*, dsp_complex*, int32_t);
  // Indexed by level. Slot 0 is null and never reached, because level 0 branches off below; levels
  // 3 and 4 share the SSSE3 code.
  static constexpr fn fwd[5] = {nullptr, dsp_cfft_radix4_fwd_sse2, dsp_cfft_radix4_fwd_sse3,
                                dsp_cfft_radix4_fwd_ssse3, dsp_cfft_radix4_fwd_ssse3};
  static constexpr fn bwd[5] = {nullptr, dsp_cfft_radix4_inv_sse2, dsp_cfft_radix4_inv_sse3,
                                dsp_cfft_radix4_inv_ssse3, dsp_cfft_radix4_inv_ssse3};
  if (level == 0)
    inv ? dsp_cfft_radix4_inv_generic(x, n, tw) : dsp_cfft_radix4_fwd_generic(x, n, tw);
  else
    (inv ? bwd : fwd)[level](x, n, tw, work, il);
}

int max_order(int level) { return level == 0 ? 12 : 17; }
// SIMD transforms are tested from 32 points up, although the SIMD reversals are tested from 8.
// Level 0 covers 4 to 4096 points.
int min_order(int level) { return level == 0 ? 2 : 5; }

class CfftCore : public AtEveryLevel {};

TEST_P(CfftCore, BitReversalPermutes) {
  for (int m = (level() == 0 ? 0 : 3); m <= 17; ++m) {
    const int n = 1 << m;
    core_tables t(level(), m);
    // The extra element makes room for offset 1, which moves the data by 8 bytes and so changes
    // its 16-byte alignment.
    std::vector<dsp_complex> src(n + 1), in(n + 1), out(n + 1);
    for (int k = 0; k < n; ++k) src[k] = {static_cast<float>(k), static_cast<float>(-k)};
    for (int offset : {0, 1}) {
      std::memcpy(in.data() + offset, src.data(), n * sizeof(dsp_complex));
      bitrev_inplace(level(), in.data() + offset, n, t.bitrev.data());
      // All-ones bytes are NaN as floats, and NaN equals nothing, so a slot the copy fails to
      // write makes the assertions fail.
      std::memset(out.data(), 0xff, out.size() * sizeof(dsp_complex));
      bitrev_copy(level(), src.data(), out.data() + offset, n, t.bitrev.data());
      for (int k = 0; k < n; ++k) {
        // r is k with its m bits mirrored. For m = 3 and k = 1, r is 4, so slot 4 must hold the
        // value 1. All values stay below 2^24, so the floats represent them exactly.
        int r = 0;
        for (int b = 0; b < m; ++b) r |= ((k >> b) & 1) << (m - 1 - b);
        ASSERT_EQ(in[offset + r].re, static_cast<float>(k)) << "m " << m << " k " << k << " offset " << offset;
        ASSERT_EQ(out[offset + r].re, static_cast<float>(k)) << "m " << m << " k " << k << " offset " << offset;
        ASSERT_EQ(out[offset + r].im, static_cast<float>(-k));
      }
    }
  }
}

// The full transform: bit reversal (in place or copied) then the radix-4 passes,
// forward and inverse, with aligned and misaligned data.
TEST_P(CfftCore, TransformMatchesReference) {
  for (int m = min_order(level()); m <= max_order(level()); ++m) {
    const int n = 1 << m;
    core_tables t(level(), m);
    const std::vector<float> input = noise(2 * n, 1000 + m);
    for (bool inv : {false, true}) {
      const std::vector<cd> want = fft_ref::dft(fft_ref::from_interleaved(input.data(), n), inv ? +1 : -1);
      // Indexed by copied and filled during the offset 0 runs. The loops must therefore keep
      // offset 0 before 2 and false before true, or the bitwise comparisons below would read empty
      // vectors.
      std::vector<float> aligned_result[2];
      for (int offset : {0, 2}) {  // floats: 0 is 32-byte aligned, 2 is 8-byte aligned
        for (bool copied : {false, true}) {
          // Eight spare floats leave room for the offset of 2. Fresh buffers for each run keep one
          // placement from influencing the next.
          aligned_buf data(2 * n + 8), work(2 * n + 8);
          float* x = data.p + offset;
          auto* cx = reinterpret_cast<dsp_complex*>(x);
          if (copied) {
            bitrev_copy(level(), reinterpret_cast<const dsp_complex*>(input.data()), cx, n, t.bitrev.data());
          } else {
            std::memcpy(x, input.data(), 8 * n);
            bitrev_inplace(level(), cx, n, t.bitrev.data());
          }
          // A known pattern, so that any write to work shows up in the byte check at the end of
          // the loop body.
          std::memset(work.p, 0x5a, 8 * n);
          radix4(level(), inv, cx, n, t.tw, reinterpret_cast<dsp_complex*>(work.p), 1);
          const double err = fft_ref::relative_rms_error(want, x);
          // The allowed error grows linearly with the order: 2e-7 at m = 5 and 6.8e-7 at m = 17.
          EXPECT_LT(err, 4e-8 * m) << "m " << m << (inv ? " inverse" : " forward") << " offset "
                                     << offset << (copied ? " copied" : " in place");
          // Through the work buffer or not, copied or not: the same bits.
          if (offset == 0)
            aligned_result[copied].assign(x, x + 2 * n);
          else
            EXPECT_EQ(std::memcmp(aligned_result[copied].data(), x, 8 * n), 0) << "m " << m;
          EXPECT_EQ(std::memcmp(aligned_result[0].data(), aligned_result[copied].data(), 8 * n), 0);
          if (offset == 0 && level() != 0) {
            // An aligned data array is transformed in place; the work buffer is untouched.
            const auto* w = reinterpret_cast<const unsigned char*>(work.p);
            bool untouched = true;
            for (int i = 0; i < 8 * n; ++i) untouched &= w[i] == 0x5a;
            EXPECT_TRUE(untouched) << "m " << m;
          }
        }
      }
    }
  }
}

TEST_P(CfftCore, ForwardThenInverseGivesNTimesInput) {
  // Uses an odd order at level 0 and an even one at the SIMD levels.
  const int m = level() == 0 ? 11 : 14;
  const int n = 1 << m;
  core_tables t(level(), m);
  const std::vector<float> input = noise(2 * n, 7);
  aligned_buf data(2 * n), work(2 * n);
  std::memcpy(data.p, input.data(), 8 * n);
  auto* cx = reinterpret_cast<dsp_complex*>(data.p);
  auto* wk = reinterpret_cast<dsp_complex*>(work.p);
  bitrev_inplace(level(), cx, n, t.bitrev.data());
  radix4(level(), false, cx, n, t.tw, wk, 1);
  // The radix-4 passes take bit-reversed input and leave natural order, so the spectrum has to be
  // reversed again before the inverse.
  bitrev_inplace(level(), cx, n, t.bitrev.data());
  radix4(level(), true, cx, n, t.tw, wk, 1);
  double e = 0;
  // Neither direction scales, so the round trip returns n times the input. Since n is a power of
  // two, the division adds no rounding error of its own at these magnitudes.
  for (int i = 0; i < 2 * n; ++i) e = std::max(e, std::abs(data.p[i] / n - static_cast<double>(input[i])));
  EXPECT_LT(e, 2e-6);
}

TESSARY_AT_EVERY_LEVEL(CfftCore);

class CfftCoreSimd : public ::testing::TestWithParam<int> {};

// With interleaved_output 0 the result stays in quad_split: re of X0..X3, then im.
TEST_P(CfftCoreSimd, QuadSplitOutput) {
  const int level = GetParam(), m = 6, n = 64;
  core_tables t(level, m);
  const std::vector<float> input = noise(2 * n, 3);
  const std::vector<cd> want = fft_ref::dft(fft_ref::from_interleaved(input.data(), n), -1);
  for (int offset : {0, 2}) {
    aligned_buf data(2 * n + 8), work(2 * n);
    std::memcpy(data.p + offset, input.data(), 8 * n);
    auto* cx = reinterpret_cast<dsp_complex*>(data.p + offset);
    dsp_cfft_bitrev_inplace_sse2(cx, n, t.bitrev.data());
    radix4(level, false, cx, n, t.tw, reinterpret_cast<dsp_complex*>(work.p), 0);
    const float* y = data.p + offset;
    for (int k = 0; k < n; ++k) {
      // Each unit of 8 floats holds four real parts, then four imaginary parts. For k = 6, unit is
      // 1 and lane is 2, so re is y[10] and im is y[14].
      const int unit = k / 4, lane = k % 4;
      EXPECT_NEAR(y[8 * unit + lane], want[k].real(), 1e-5) << k;
      EXPECT_NEAR(y[8 * unit + 4 + lane], want[k].imag(), 1e-5) << k;
    }
  }
}

// Starts at 1 because the generic passes cannot leave their output in quad_split; the end of Range
// is exclusive.
INSTANTIATE_TEST_SUITE_P(Levels, CfftCoreSimd, ::testing::Range(1, DSP_LEVEL_COUNT),
                         [](const auto& info) { return std::string(kLevelName[info.param]); });

TEST(CfftCoreEdges, SmallReversals) {
  // SIMD, 8 points: 1 <-> 4 and 3 <-> 6, without a table.
  dsp_complex x[8], y[8];
  for (int k = 0; k < 8; ++k) x[k] = {static_cast<float>(k), 0};
  dsp_cfft_bitrev_inplace_sse2(x, 8, nullptr);
  const float want8[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(x[k].re, want8[k]);
  for (int k = 0; k < 8; ++k) x[k] = {static_cast<float>(k), 0};
  dsp_cfft_bitrev_copy_sse2(x, y, 8, nullptr);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(y[k].re, want8[k]);
  // Generic: 1 and 2 points unchanged; 4 points swap 1 and 2.
  int32_t t4[2];
  dsp_cfft_make_bitrev_table(DSP_LEVEL_GENERIC, 2, t4);
  for (int n : {1, 2, 4}) {
    // The imaginary part is 10 more than the real part, which shows whether both halves of a point
    // move together. With n = 4, slot 1 must end up as {2, 12}.
    for (int k = 0; k < 8; ++k) x[k] = {static_cast<float>(k), static_cast<float>(10 + k)};
    dsp_cfft_bitrev_inplace_generic(x, n, t4);
    for (int k = 0; k < n; ++k) {
      const int want = n == 4 && (k == 1 || k == 2) ? 3 - k : k;
      EXPECT_EQ(x[k].re, static_cast<float>(want)) << n;
    }
    // Refilled because the in-place call above has already permuted x.
    for (int k = 0; k < 8; ++k) x[k] = {static_cast<float>(k), static_cast<float>(10 + k)};
    dsp_cfft_bitrev_copy_generic(x, y, n, nullptr);
    for (int k = 0; k < n; ++k) {
      const int want = n == 4 && (k == 1 || k == 2) ? 3 - k : k;
      EXPECT_EQ(y[k].re, static_cast<float>(want)) << n;
      EXPECT_EQ(y[k].im, static_cast<float>(10 + want)) << n;
    }
  }
}

// The first two constants are compared as bit patterns because they differ only in the last bit.
// The sign checks use signbit because == cannot tell -0.0 from 0.0.
TEST(CfftCoreEdges, ConstantPool) {
  uint32_t c;
  std::memcpy(&c, &dsp_cfft_constant_pool[1], 4);
  EXPECT_EQ(c, 0x3F3504F4u);  // one ulp above the tables' sqrt(1/2)
  std::memcpy(&c, &dsp_sine_table_1024[128], 4);
  EXPECT_EQ(c, 0x3F3504F3u);
  EXPECT_EQ(dsp_cfft_constant_pool[6], -1.0f);
  EXPECT_TRUE(std::signbit(dsp_cfft_constant_pool[10]));
  EXPECT_TRUE(std::signbit(dsp_cfft_constant_pool[15]));
  EXPECT_TRUE(std::signbit(dsp_cfft_constant_pool[16]) && std::signbit(dsp_cfft_constant_pool[18]));
}

// The radix-8 pass of level 1 for odd orders uses the pool's W_8, not the tables':
// an impulse at bit-reversed position 5 of a 32-point transform lands on exactly
// the products of 0.70710683.
TEST(CfftCoreEdges, Sse2RadixEightUsesPoolConstant) {
  const int n = 32;
  core_tables t(DSP_LEVEL_SSE2, 5);
  aligned_buf data(2 * n), work(2 * n);
  // The impulse is written straight into the bit-reversed input, so no reversal runs here. All
  // other points must be zero, so that nothing is added to the product under test.
  std::memset(data.p, 0, 8 * n);
  data.p[2 * 4] = 1.0f;  // after reversal: x[1] -> position 16; use position 4 = x[4]
  dsp_cfft_radix4_fwd_sse2(reinterpret_cast<dsp_complex*>(data.p), n, t.tw,
                           reinterpret_cast<dsp_complex*>(work.p), 1);
  // Position 4 of the bit-reversed input is x[4] (rev_5(4) = 4): X[k] = W_32^(4k) = W_8^k.
  // X[1] comes straight out of the radix-8 step as 1 * W_8^1 with the pool's c.
  EXPECT_EQ(data.p[2], 0x1.6a09e8p-1f);
  // The comparison is exact on purpose: the tables' constant is 0x1.6a09e6p-1, one ulp lower, and
  // would fail here.
  EXPECT_EQ(data.p[3], -0x1.6a09e8p-1f);
}

}  // namespace
