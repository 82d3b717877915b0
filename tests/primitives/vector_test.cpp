// Vector and complex operations at every processor level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp.h"
#include "levels.h"
#include "noise.h"

namespace {

// Runs the vector and complex operations at each level and compares the results with values worked
// out in plain scalar code. Where an operation rounds once or just moves data the match must be
// exact, while the window and complex products get a tolerance against a double-precision
// reference. Inputs are copied into an Area or a byte vector at chosen offsets, so aligned and
// misaligned starts are both covered, and the lengths are picked to leave different remainders.
// Several tests also read the element after the end to catch a write that runs over.
class VectorTest : public AtEveryLevel {};

// Copies the bits instead of comparing floats, since NaN is unequal to itself and -0.0 equals 0.0.
// Tests that need the exact pattern go through this.
uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The reverse of bits_of, used to build NaNs with a chosen payload.
float from_bits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// An over-allocated float area from which views at any float offset can be taken; the
// base is 64-byte aligned so offsets say exactly where a view falls.
struct Area {
  // Rounding up to 64 bytes skips at most 15 floats, which leaves at least 17 of the 32 spare ones
  // for the offset. The vector starts as zeros, and the tests rely on that when they look past the
  // end of a view.
  explicit Area(size_t n) : raw(n + 32) {}
  float* at(size_t offset) {
    auto p = reinterpret_cast<uintptr_t>(raw.data());
    // Rounds up to a multiple of 64, for example from 0x1010 to 0x1040. The vector is never
    // resized, so repeated calls with one offset return the same address.
    p = (p + 63) & ~uintptr_t{63};
    return reinterpret_cast<float*>(p) + offset;
  }
  std::vector<float> raw;
};

TEST_P(VectorTest, NullComesBeforeLengthAndNothingIsWritten) {
  float buf[4] = {1, 2, 3, 4};
  dsp_complex c[2] = {{1, 2}, {3, 4}};
  struct Case {
    const char* name;
    dsp_status null_result, zero_length_result;
  };
  // Each row holds two finished calls. The null pointer mostly comes with a length that is invalid
  // too, so DSP_ERR_NULL proves which check is made first. The window refuses length 2, as 3 is
  // its shortest.
  const Case cases[] = {
      {"hann", dsp_window_hann_inplace(nullptr, 2), dsp_window_hann_inplace(buf, 2)},
      {"fill", dsp_vec_fill(1.0f, nullptr, 0), dsp_vec_fill(1.0f, buf, 0)},
      {"copy", dsp_vec_copy(buf, nullptr, 0), dsp_vec_copy(buf, buf + 2, 0)},
      {"copy src", dsp_vec_copy(nullptr, buf, -1), dsp_vec_copy(buf, buf + 2, -1)},
      {"mul", dsp_vec_mul_inplace(nullptr, buf, 0), dsp_vec_mul_inplace(buf, buf, 0)},
      {"add", dsp_vec_add_inplace(buf, nullptr, 0), dsp_vec_add_inplace(buf, buf, 0)},
      {"reverse", dsp_vec_reverse_inplace(nullptr, 0), dsp_vec_reverse_inplace(buf, 0)},
      {"cmul", dsp_cvec_mul(c, nullptr, c + 1, 0), dsp_cvec_mul(c, c, c + 1, 0)},
      {"cmul_acc", dsp_cvec_mul_acc(nullptr, c, c + 1, 0), dsp_cvec_mul_acc(c, c, c + 1, 0)},
      {"scale", dsp_vec_scale_inplace(2.0f, nullptr, 0), dsp_vec_scale_inplace(2.0f, buf, 0)},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(k.null_result, DSP_ERR_NULL) << k.name;
    EXPECT_EQ(k.zero_length_result, DSP_ERR_LENGTH) << k.name;
  }
  EXPECT_EQ(dsp_window_hann_inplace(buf, 0), DSP_ERR_LENGTH);
  EXPECT_EQ(buf[0], 1.0f);
  EXPECT_EQ(buf[3], 4.0f);
  EXPECT_EQ(c[1].re, 3.0f);
  EXPECT_EQ(c[1].im, 4.0f);
}

TEST_P(VectorTest, HannOfThreeStoresZeroAtBothEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  // Infinity or NaN times a zero weight would be NaN, so the ends must be stored as zero and not
  // multiplied.
  float v[3] = {inf, 7.0f, std::nanf("")};
  ASSERT_EQ(dsp_window_hann_inplace(v, 3), DSP_OK);
  EXPECT_EQ(bits_of(v[0]), 0u);
  EXPECT_EQ(v[1], 7.0f);
  EXPECT_EQ(bits_of(v[2]), 0u);
}

TEST_P(VectorTest, HannOfFourAndFive) {
  float four[4] = {1, 1, 1, 1};
  ASSERT_EQ(dsp_window_hann_inplace(four, 4), DSP_OK);
  // EXPECT_FLOAT_EQ allows a few units in the last place, which is almost nothing near zero.
  // Adding 1 absorbs a tiny rounding residue in the end weight.
  EXPECT_FLOAT_EQ(four[0] + 1.0f, 1.0f);
  // The weight is 0.5 * (1 - cos(2 * pi * k / (n - 1))). For n = 4 and k = 1 the cosine is -0.5,
  // which gives 0.75; for n = 5 it is 0, which gives 0.5.
  EXPECT_FLOAT_EQ(four[1], 0.75f);
  EXPECT_FLOAT_EQ(four[2], 0.75f);
  EXPECT_FLOAT_EQ(four[3] + 1.0f, 1.0f);
  float five[5] = {1, 1, 1, 1, 1};
  ASSERT_EQ(dsp_window_hann_inplace(five, 5), DSP_OK);
  EXPECT_FLOAT_EQ(five[0] + 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(five[1], 0.5f);
  EXPECT_EQ(five[2], 1.0f);  // the middle element is not touched
  EXPECT_FLOAT_EQ(five[3], 0.5f);
  EXPECT_FLOAT_EQ(five[4] + 1.0f, 1.0f);
}

// Short windows, the level-2 four-pair steps and remainders, its double path past 512
// pairs (1026 points), and misaligned starts.
TEST_P(VectorTest, HannMatchesTheFormula) {
  for (int n : {6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 63, 64, 1023, 1024, 1025, 1026, 1027, 4096}) {
    for (size_t offset : {0, 1, 3}) {
      Area area(n + 4);
      float* v = area.at(offset);
      const auto in = noise(n, n, 2.0f);
      std::copy(in.begin(), in.end(), v);
      ASSERT_EQ(dsp_window_hann_inplace(v, n), DSP_OK);
      for (int k = 0; k < n; ++k) {
        const double w = 0.5 * (1.0 - std::cos(2.0 * M_PI * k / (n - 1)));
        const double expect = in[k] * w;
        // The tolerance grows with the input, and the 1e-3 keeps a floor of 4e-9 for samples close
        // to zero.
        ASSERT_NEAR(v[k], expect, 4e-6 * (std::fabs(in[k]) + 1e-3))
            << "n=" << n << " k=" << k << " offset=" << offset;
      }
      // An odd length has a middle element of weight exactly 1, such as index 3 of 7, and its bits
      // must be unchanged.
      if (n & 1) {
        EXPECT_EQ(bits_of(v[n / 2]), bits_of(in[n / 2]));
      }
    }
  }
}

TEST_P(VectorTest, FillKeepsTheBitPattern) {
  // This NaN has its quiet bit clear, so an arithmetic step on the way would turn it into
  // 0x7fe1b2c3.
  const float payload_nan = from_bits(0x7fa1b2c3u);
  for (int n : {1, 3, 4, 15, 16, 17, 100}) {
    for (size_t offset : {0, 1, 2, 3}) {
      Area area(n + 8);
      float* v = area.at(offset);
      ASSERT_EQ(dsp_vec_fill(payload_nan, v, n), DSP_OK);
      for (int i = 0; i < n; ++i) ASSERT_EQ(bits_of(v[i]), 0x7fa1b2c3u) << n << " " << i;
      EXPECT_EQ(bits_of(v[n]), 0u);  // nothing past the end
    }
  }
}

TEST_P(VectorTest, CopyIsExactForEveryOffset) {
  for (int n : {1, 2, 3, 4, 15, 16, 17, 64, 65, 300}) {
    const auto in = noise(n, 7 + n, 2.0f);
    // The two loops give all 16 pairings of source and destination positions within a 16-byte
    // vector.
    for (size_t so = 0; so < 4; ++so) {
      for (size_t dof = 0; dof < 4; ++dof) {
        Area src(n + 4), dst(n + 4);
        std::copy(in.begin(), in.end(), src.at(so));
        ASSERT_EQ(dsp_vec_copy(src.at(so), dst.at(dof), n), DSP_OK);
        ASSERT_EQ(std::memcmp(src.at(so), dst.at(dof), 4 * n), 0) << n << " " << so << dof;
        // The destination area began as zeros, so a nonzero value here means the copy ran past its
        // end.
        EXPECT_EQ(dst.at(dof)[n], 0.0f);
      }
    }
  }
}

// Both operations round once per element, so every level gives the single-precision
// result bit for bit (no denormals here).
TEST_P(VectorTest, MultiplyAndAddRoundOncePerElement) {
  for (int n : {1, 5, 10, 11, 12, 19, 33, 1000}) {
    const auto a = noise(n, 1 + n, 2.0f), b = noise(n, 100 + n, 2.0f);
    for (size_t so : {0, 1, 2}) {
      for (size_t dof : {0, 1, 3}) {
        // The operations overwrite their second argument, so each needs its own copy of b.
        Area src(n + 4), mul(n + 4), add(n + 4);
        std::copy(a.begin(), a.end(), src.at(so));
        std::copy(b.begin(), b.end(), mul.at(dof));
        std::copy(b.begin(), b.end(), add.at(dof));
        ASSERT_EQ(dsp_vec_mul_inplace(src.at(so), mul.at(dof), n), DSP_OK);
        ASSERT_EQ(dsp_vec_add_inplace(src.at(so), add.at(dof), n), DSP_OK);
        for (int i = 0; i < n; ++i) {
          // Storing to a volatile float forces rounding to single precision, even in a build that
          // keeps wider intermediates.
          volatile float p = a[i] * b[i], s = a[i] + b[i];
          ASSERT_EQ(mul.at(dof)[i], p) << n << " " << i;
          ASSERT_EQ(add.at(dof)[i], s) << n << " " << i;
        }
      }
    }
  }
}

// Arrays that are not even on 4-byte boundaries take the unaligned steps.
TEST_P(VectorTest, MultiplyAndAddAtAnyByteOffset) {
  for (int n : {5, 11, 12, 40}) {
    const auto a = noise(n, n, 2.0f), b = noise(n, 3 * n, 2.0f);
    for (size_t so : {0, 1, 2}) {
      // The destination offset is odd in both cases, so no element of it lies on a 4-byte
      // boundary.
      for (size_t dof : {1, 3}) {
        std::vector<unsigned char> src(4 * n + so), mul(4 * n + dof), add(4 * n + dof);
        std::memcpy(src.data() + so, a.data(), 4 * n);
        std::memcpy(mul.data() + dof, b.data(), 4 * n);
        std::memcpy(add.data() + dof, b.data(), 4 * n);
        auto* s = reinterpret_cast<const float*>(src.data() + so);
        ASSERT_EQ(dsp_vec_mul_inplace(s, reinterpret_cast<float*>(mul.data() + dof), n), DSP_OK);
        ASSERT_EQ(dsp_vec_add_inplace(s, reinterpret_cast<float*>(add.data() + dof), n), DSP_OK);
        for (int i = 0; i < n; ++i) {
          float m, d;
          // The result is fetched with memcpy, because reading a float through a misaligned
          // pointer is undefined behaviour.
          std::memcpy(&m, mul.data() + dof + 4 * i, 4);
          std::memcpy(&d, add.data() + dof + 4 * i, 4);
          volatile float p = a[i] * b[i], q = a[i] + b[i];
          ASSERT_EQ(m, p) << n << " " << i;
          ASSERT_EQ(d, q) << n << " " << i;
        }
      }
    }
  }
}

TEST_P(VectorTest, MultiplyAndAddWithOneArraySquareAndDouble) {
  // Source and destination are the same array, so an element must be read before it is
  // overwritten. Thirteen elements are three groups of four and one left over, which the checks on
  // index 12 and 11 reach.
  std::vector<float> sq = {1, 2, 3, -4, 5, 6, 7, 8, 9, 10, 11, 12, 0.5f};
  std::vector<float> dbl = sq;
  ASSERT_EQ(dsp_vec_mul_inplace(sq.data(), sq.data(), 13), DSP_OK);
  ASSERT_EQ(dsp_vec_add_inplace(dbl.data(), dbl.data(), 13), DSP_OK);
  EXPECT_EQ(sq[3], 16.0f);
  EXPECT_EQ(sq[12], 0.25f);
  EXPECT_EQ(dbl[3], -8.0f);
  EXPECT_EQ(dbl[11], 24.0f);
}

// Byte views, so the odd and 2-byte offsets of a misaligned pointer are covered too.
TEST_P(VectorTest, ReverseIsBitExactAndMatchesLevelZero) {
  std::mt19937 gen(3);
  for (int n = 1; n <= 70; ++n) {
    for (size_t byte_offset : {0, 1, 2, 4, 8, 12}) {
      // The 64 spare bytes cover up to 15 for alignment and up to 12 for the offset.
      std::vector<unsigned char> raw(4 * n + 64);
      auto base = (reinterpret_cast<uintptr_t>(raw.data()) + 15) & ~uintptr_t{15};
      auto* p = reinterpret_cast<unsigned char*>(base) + byte_offset;
      std::vector<uint32_t> words(n);
      // The OR fills the exponent and sets the lowest fraction bit, which makes each word a NaN
      // whatever the generator returns.
      for (auto& w : words) w = gen() | 0x7f800001u;  // NaN patterns survive only integer moves
      std::memcpy(p, words.data(), 4 * n);
      ASSERT_EQ(dsp_vec_reverse_inplace(reinterpret_cast<float*>(p), n), DSP_OK);
      std::vector<uint32_t> got(n);
      std::memcpy(got.data(), p, 4 * n);
      std::reverse(words.begin(), words.end());
      ASSERT_EQ(got, words) << "n=" << n << " offset=" << byte_offset;
    }
  }
}

TEST_P(VectorTest, ComplexProductOfTheExample) {
  const dsp_complex a[1] = {{1, 2}}, b[1] = {{3, 4}};
  // The nines must be overwritten, while acc is added to. The product is 3 - 8 = -5 and 4 + 6 =
  // 10, so the sums are -4.5 and 9.
  dsp_complex d[1] = {{9, 9}}, acc[1] = {{0.5f, -1}};
  ASSERT_EQ(dsp_cvec_mul(a, b, d, 1), DSP_OK);
  EXPECT_EQ(d[0].re, -5.0f);
  EXPECT_EQ(d[0].im, 10.0f);
  ASSERT_EQ(dsp_cvec_mul_acc(a, b, acc, 1), DSP_OK);
  EXPECT_EQ(acc[0].re, -4.5f);
  EXPECT_EQ(acc[0].im, 9.0f);
}

// Outputs 16-, 8- and 4-byte aligned, inputs aligned or not, lengths around the 4-step.
TEST_P(VectorTest, ComplexProductsAgreeWithTheReference) {
  for (int n : {1, 4, 5, 6, 7, 8, 9, 13, 64, 257}) {
    const auto fa = noise(2 * n, n, 2.0f), fb = noise(2 * n, 50 + n, 2.0f),
               fc = noise(2 * n, 90 + n, 2.0f);
    for (size_t ao : {0, 2, 1}) {
      for (size_t bo : {0, 3}) {
        for (size_t oo : {0, 2, 1}) {
          Area A(2 * n + 4), B(2 * n + 4), D(2 * n + 4), C(2 * n + 4);
          std::copy(fa.begin(), fa.end(), A.at(ao));
          std::copy(fb.begin(), fb.end(), B.at(bo));
          // C starts with data because the accumulating product adds to it. D is left at zero,
          // which the check past its end depends on.
          std::copy(fc.begin(), fc.end(), C.at(oo));
          auto* a = reinterpret_cast<const dsp_complex*>(A.at(ao));
          auto* b = reinterpret_cast<const dsp_complex*>(B.at(bo));
          auto* d = reinterpret_cast<dsp_complex*>(D.at(oo));
          auto* c = reinterpret_cast<dsp_complex*>(C.at(oo));
          ASSERT_EQ(dsp_cvec_mul(a, b, d, n), DSP_OK);
          ASSERT_EQ(dsp_cvec_mul_acc(a, b, c, n), DSP_OK);
          for (int i = 0; i < n; ++i) {
            // The product of two floats is exact in double, so the reference is far more precise
            // than the result. The tolerance is absolute because the two products can nearly
            // cancel.
            const double re = double(fa[2 * i]) * fb[2 * i] - double(fa[2 * i + 1]) * fb[2 * i + 1];
            const double im = double(fa[2 * i]) * fb[2 * i + 1] + double(fa[2 * i + 1]) * fb[2 * i];
            ASSERT_NEAR(d[i].re, re, 2e-6) << n << " " << i;
            ASSERT_NEAR(d[i].im, im, 2e-6) << n << " " << i;
            ASSERT_NEAR(c[i].re, re + fc[2 * i], 4e-6) << n << " " << i;
            ASSERT_NEAR(c[i].im, im + fc[2 * i + 1], 4e-6) << n << " " << i;
          }
          EXPECT_EQ(D.at(oo)[2 * n], 0.0f);
        }
      }
    }
  }
}

TEST_P(VectorTest, ScaleByZeroStoresPositiveZeroEverywhere) {
  const float inf = std::numeric_limits<float>::infinity();
  // Multiplying would give NaN for infinity and -0.0 for -3 times 0, so positive zeros show that
  // they were stored. With n = 1 the NaN replaces the infinity in the single element.
  for (float zero : {0.0f, -0.0f}) {
    for (int n : {1, 7, 40}) {
      std::vector<float> v(n, -3.0f);
      v[0] = inf;
      v[n - 1] = std::nanf("");
      ASSERT_EQ(dsp_vec_scale_inplace(zero, v.data(), n), DSP_OK);
      for (int i = 0; i < n; ++i) ASSERT_EQ(bits_of(v[i]), 0u) << i;
    }
  }
}

TEST_P(VectorTest, ScaleByOneLeavesEveryPatternAlone) {
  const float payload_nan = from_bits(0xffc01234u);
  // The denormal 1e-40f would become zero if it were multiplied while denormals count as zero, so
  // a factor of 1 has to leave the data alone.
  std::vector<float> v = {payload_nan, std::numeric_limits<float>::infinity(), -0.0f, 1e-40f};
  const auto before = v;
  ASSERT_EQ(dsp_vec_scale_inplace(1.0f, v.data(), 4), DSP_OK);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bits_of(v[i]), bits_of(before[i]));
}

// Around the 11-element threshold, misaligned starts, and past both prefetch limits.
TEST_P(VectorTest, ScaleRoundsOncePerElement) {
  for (int n : {1, 10, 11, 12, 27, 131080, 262160}) {
    const auto in = noise(n, 5 + n, 2.0f);
    for (size_t offset : {0, 1}) {
      Area area(n + 4);
      float* v = area.at(offset);
      std::copy(in.begin(), in.end(), v);
      ASSERT_EQ(dsp_vec_scale_inplace(-1.75f, v, n), DSP_OK);
      for (int i = 0; i < n; ++i) {
        volatile float e = in[i] * -1.75f;
        ASSERT_EQ(v[i], e) << n << " " << i;
      }
    }
  }
  std::vector<unsigned char> raw(4 * 40 + 16);
  auto* odd = reinterpret_cast<float*>(raw.data() + 1);  // not even 4-byte aligned
  for (int i = 0; i < 40; ++i) {
    const float x = static_cast<float>(i);
    std::memcpy(raw.data() + 1 + 4 * i, &x, 4);
  }
  ASSERT_EQ(dsp_vec_scale_inplace(3.0f, odd, 40), DSP_OK);
  for (int i = 0; i < 40; ++i) {
    float x;
    std::memcpy(&x, raw.data() + 1 + 4 * i, 4);
    // The products go up to 117 and are exact in single precision, so no tolerance is needed.
    ASSERT_EQ(x, 3.0f * i);
  }
}

TESSARY_AT_EVERY_LEVEL(VectorTest);

}  // namespace
