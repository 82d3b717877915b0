// Level 0 computes on the x87 unit: the SSE flush modes that the audio callback switches
// on leave its subnormal results alone, and it forms its sums in double precision.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "dsp.h"
#include "flush_modes.h"
#include "levels.h"
#include "processor_info.h"

namespace {

std::vector<uint32_t> bits_of(const float* v, size_t n) {
  std::vector<uint32_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = std::bit_cast<uint32_t>(v[i]);
  return b;
}

// x and twice x are subnormal; so is one and a half times 2x.
const float kX = std::bit_cast<float>(0x000ae398u);
constexpr uint32_t kTwoX = 0x0015c730u, kThreeX = 0x00105564u;

struct subnormal_case {
  const char* name;
  std::function<std::vector<uint32_t>()> run;  // at the current level
  std::vector<uint32_t> level_zero;
};

std::vector<subnormal_case> subnormal_cases() {
  constexpr int n = 16;  // past the SIMD levels' single-element thresholds
  return {
      {"scale",
       [] {
         std::vector<float> v(n, kX);
         EXPECT_EQ(dsp_vec_scale_inplace(2.0f, v.data(), n), DSP_OK);
         return bits_of(v.data(), n);
       },
       std::vector<uint32_t>(n, kTwoX)},
      {"multiply",
       [] {
         std::vector<float> two(n, 2.0f), v(n, kX);
         EXPECT_EQ(dsp_vec_mul_inplace(two.data(), v.data(), n), DSP_OK);
         return bits_of(v.data(), n);
       },
       std::vector<uint32_t>(n, kTwoX)},
      {"add",
       [] {
         std::vector<float> x(n, kX), v(n, kX);
         EXPECT_EQ(dsp_vec_add_inplace(x.data(), v.data(), n), DSP_OK);
         return bits_of(v.data(), n);
       },
       std::vector<uint32_t>(n, kTwoX)},
      {"complex multiply",
       [] {
         std::vector<dsp_complex> a(n / 2, {kX, kX}), b(n / 2, {2.0f, 0.0f}), d(n / 2);
         EXPECT_EQ(dsp_cvec_mul(a.data(), b.data(), d.data(), n / 2), DSP_OK);
         return bits_of(&d[0].re, n);
       },
       std::vector<uint32_t>(n, kTwoX)},
      {"complex multiply-accumulate",
       [] {
         std::vector<dsp_complex> a(n / 2, {kX, kX}), b(n / 2, {2.0f, 0.0f}), acc(n / 2, {0.0f, 0.0f});
         EXPECT_EQ(dsp_cvec_mul_acc(a.data(), b.data(), acc.data(), n / 2), DSP_OK);
         return bits_of(&acc[0].re, n);
       },
       std::vector<uint32_t>(n, kTwoX)},
      {"Hann window of four",
       [] {
         std::vector<float> v(4, std::bit_cast<float>(kTwoX));
         EXPECT_EQ(dsp_window_hann_inplace(v.data(), 4), DSP_OK);
         return bits_of(v.data(), 4);
       },
       {0u, kThreeX, kThreeX, 0u}},
      {"IIR filter",
       [] {
         const float taps[4] = {2.0f, 0.0f, 1.0f, 0.0f};  // y = 2x
         dsp_iir_state* s = nullptr;
         EXPECT_EQ(dsp_iir_create(&s, taps, 1, nullptr), DSP_OK);
         std::vector<float> v(n, kX);
         EXPECT_EQ(dsp_iir_filter_inplace(v.data(), n, s), DSP_OK);
         dsp_iir_destroy(s);
         return bits_of(v.data(), n);
       },
       std::vector<uint32_t>(n, kTwoX)},
  };
}

TEST(LevelZero, SubnormalsSurviveTheFlushModes) {
  flush_modes_on modes;
  ASSERT_TRUE(modes.on());
  for (const subnormal_case& c : subnormal_cases()) {
    {
      scoped_level level(DSP_LEVEL_GENERIC);
      EXPECT_EQ(c.run(), c.level_zero) << c.name;
    }
    // The same inputs at an SSE level show that the modes are really on. (Bits, not
    // floats, are compared: the modes would make any subnormal compare equal to 0.)
    scoped_level level(DSP_LEVEL_SSE2);
    for (uint32_t b : c.run()) EXPECT_EQ(b & 0x7fffffffu, 0u) << c.name << " at level 1";
  }
}

// a.re*b.im + a.im*b.re is exactly 1 + 2^-11 + 2^-24 + 2^-60. In double precision the
// 2^-60 is lost, which leaves a tie that rounds to the even float 1 + 2^-11; at the x87
// unit's extended precision it would survive and round up to 1 + 2^-11 + 2^-23.
TEST(LevelZero, ComplexProductsRoundThroughDoublePrecision) {
  scoped_level level(DSP_LEVEL_GENERIC);
  const float big = 1.0f + 0x1p-12f, tiny = 0x1p-30f;
  const dsp_complex a[1] = {{big, tiny}}, b[1] = {{tiny, big}};
  dsp_complex d[1], acc[1] = {{0.0f, 0.0f}};
  const uint16_t caller_word = cpu_get_fpu_control();
  ASSERT_EQ(dsp_cvec_mul(a, b, d, 1), DSP_OK);
  ASSERT_EQ(dsp_cvec_mul_acc(a, b, acc, 1), DSP_OK);
  EXPECT_EQ(cpu_get_fpu_control(), caller_word);
  EXPECT_EQ(d[0].re, 0.0f);
  EXPECT_EQ(std::bit_cast<uint32_t>(d[0].im), std::bit_cast<uint32_t>(1.0f + 0x1p-11f));
  EXPECT_EQ(acc[0].re, 0.0f);
  EXPECT_EQ(std::bit_cast<uint32_t>(acc[0].im), std::bit_cast<uint32_t>(1.0f + 0x1p-11f));
}

}  // namespace
