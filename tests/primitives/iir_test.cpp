// IIR filter objects at every processor level.
#include "iir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dsp.h"
#include "levels.h"
#include "noise.h"

namespace {

class IirTest : public AtEveryLevel {};

struct StateGuard {
  dsp_iir_state* s = nullptr;
  ~StateGuard() {
    if (s) dsp_iir_destroy(s);
  }
};

// Taps (b0..bN, a0..aN) of a stable filter: poles inside radius 0.9, random zeros, a0 != 1
// so the normalisation is exercised.
std::vector<float> stable_taps(int order, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> radius(0.1, 0.9), angle(0.0, M_PI), u(-1.0, 1.0);
  auto poly = [&](bool poles) {
    std::vector<std::complex<double>> roots;
    while (static_cast<int>(roots.size()) < order) {
      if (order - static_cast<int>(roots.size()) >= 2) {
        const auto r = std::polar(poles ? radius(gen) : 1.2 * radius(gen), angle(gen));
        roots.push_back(r);
        roots.push_back(std::conj(r));
      } else {
        roots.push_back(poles ? radius(gen) * (u(gen) < 0 ? -1 : 1) : u(gen));
      }
    }
    std::vector<std::complex<double>> c = {1.0};
    for (const auto& r : roots) {
      c.push_back(0.0);
      for (size_t k = c.size() - 1; k > 0; --k) c[k] -= r * c[k - 1];
    }
    std::vector<double> out;
    for (const auto& x : c) out.push_back(x.real());
    return out;
  };
  const auto b = poly(false), a = poly(true);
  const double scale = 1.0 + 0.5 * (u(gen) + 1.0);
  std::vector<float> taps;
  for (double x : b) taps.push_back(static_cast<float>(x * 0.3 * scale));
  for (double x : a) taps.push_back(static_cast<float>(x * scale));
  return taps;
}

// The recursion in double from the caller's taps: the reference every level must meet.
std::vector<double> reference(const std::vector<float>& taps, int order,
                              const std::vector<float>& x, std::vector<double> d = {}) {
  d.resize(order + 1, 0.0);
  const double a0 = taps[order + 1];
  std::vector<double> y(x.size());
  for (size_t m = 0; m < x.size(); ++m) {
    y[m] = taps[0] / a0 * x[m] + d[0];
    for (int k = 0; k < order; ++k)
      d[k] = taps[k + 1] / a0 * x[m] - taps[order + 2 + k] / a0 * y[m] + d[k + 1];
  }
  return y;
}

double peak(const std::vector<double>& v) {
  double p = 0;
  for (double x : v) p = std::max(p, std::fabs(x));
  return p;
}

void expect_close(const float* got, const std::vector<double>& want, double tol, const char* what) {
  const double bound = tol * (peak(want) + 1.0);
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_NEAR(got[i], want[i], bound) << what << " sample " << i;
}

TEST_P(IirTest, FirstOrderImpulseResponseAndMemory) {
  const float taps[] = {1.0f, 0.0f, 1.0f, -0.5f};
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, taps, 1, nullptr), DSP_OK);
  float x[4] = {1, 0, 0, 0};
  ASSERT_EQ(dsp_iir_filter_inplace(x, 4, g.s), DSP_OK);
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(x[1], 0.5f);
  EXPECT_EQ(x[2], 0.25f);
  EXPECT_EQ(x[3], 0.125f);
  EXPECT_EQ(g.s->delay_line[0], 0.0625f);
  EXPECT_EQ(g.s->delay_line[1], 0.0f);
}

// (2, 0, 0, 2, 0, 0) is stored as 1, 0, 0, 0, 0: an identity at every length, through
// the per-sample path, the block method and chunk boundaries alike.
TEST_P(IirTest, NormalisedIdentityPassesEverySampleThrough) {
  const float taps[] = {2, 0, 0, 2, 0, 0};
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, taps, 2, nullptr), DSP_OK);
  const float stored[] = {1, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(g.s->taps, stored, sizeof stored), 0);
  for (int n : {1, 2, 3, 8, 9, 10, 31, 1024, 1025, 3000}) {
    auto x = noise(n, n);
    for (auto& v : x)
      if (v == 0.0f) v = 0.25f;
    auto y = x;
    ASSERT_EQ(dsp_iir_filter_inplace(y.data(), n, g.s), DSP_OK);
    ASSERT_EQ(y, x) << n;
  }
}

TEST_P(IirTest, CreationChecksInOrderAndLeavesTheOutputAlone) {
  const float taps[] = {1, 0, 1, 0};
  auto* sentinel = reinterpret_cast<dsp_iir_state*>(uintptr_t{0x1234});
  dsp_iir_state* s = sentinel;
  EXPECT_EQ(dsp_iir_create(nullptr, taps, 1, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_iir_create(&s, nullptr, 0, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_iir_create(&s, taps, 0, nullptr), DSP_ERR_FILTER_ORDER);
  EXPECT_EQ(dsp_iir_create(&s, taps, -3, nullptr), DSP_ERR_FILTER_ORDER);
  EXPECT_EQ(s, sentinel);
  // An order whose block cannot be sized is refused as out of memory, not overflowed.
  EXPECT_EQ(dsp_iir_create(&s, taps, INT32_MAX / 8, nullptr), DSP_ERR_NO_MEMORY);
  EXPECT_EQ(s, sentinel);
  const float zero_a0[] = {1, 0, -0.0f, 0.5f};
  EXPECT_EQ(dsp_iir_create(&s, zero_a0, 1, nullptr), DSP_ERR_ZERO_DIVISOR);
  EXPECT_EQ(s, nullptr);  // the block is gone; no pointer into it is left behind
}

TEST_P(IirTest, ZeroA0IsRefusedAndTheOldTapsStayInForce) {
  const float taps[] = {1.0f, 0.0f, 1.0f, -0.5f};
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, taps, 1, nullptr), DSP_OK);
  for (float zero : {0.0f, -0.0f}) {
    const float bad[] = {5.0f, 1.0f, zero, 3.0f};
    EXPECT_EQ(dsp_iir_set_taps(bad, g.s), DSP_ERR_ZERO_DIVISOR);
  }
  EXPECT_EQ(dsp_iir_set_taps(nullptr, g.s), DSP_ERR_NULL);
  EXPECT_EQ(dsp_iir_set_taps(taps, nullptr), DSP_ERR_NULL);
  float x[3] = {1, 0, 0};
  ASSERT_EQ(dsp_iir_filter_inplace(x, 3, g.s), DSP_OK);
  EXPECT_EQ(x[1], 0.5f);
  EXPECT_EQ(x[2], 0.25f);

  const float nan_a0[] = {1.0f, 0.0f, std::nanf(""), -0.5f};
  EXPECT_EQ(dsp_iir_set_taps(nan_a0, g.s), DSP_OK);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isnan(g.s->taps[k])) << k;
}

TEST_P(IirTest, ForeignTagsAreRefusedAfterTheLengthCheck) {
  const float taps[] = {1.0f, 0.5f, 1.0f, -0.5f};
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, taps, 1, nullptr), DSP_OK);
  const uint32_t tag = g.s->tag;
  g.s->tag = 0x12345678;
  float x[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(dsp_iir_filter_inplace(x, 5, g.s), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(dsp_iir_filter_inplace(x, 0, g.s), DSP_ERR_LENGTH);
  EXPECT_EQ(dsp_iir_filter_inplace(nullptr, 0, g.s), DSP_ERR_NULL);
  EXPECT_EQ(dsp_iir_set_taps(taps, g.s), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(dsp_iir_set_delay_line(g.s, nullptr), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(dsp_iir_destroy(g.s), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(x[4], 5.0f);
  g.s->tag = tag;
  EXPECT_EQ(dsp_iir_filter_inplace(x, 0, g.s), DSP_ERR_LENGTH);
  EXPECT_EQ(dsp_iir_filter_inplace(x, 1, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_iir_set_delay_line(nullptr, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_iir_destroy(nullptr), DSP_ERR_NULL);
  // The section kinds' tags are recognised.
  for (uint32_t kind : {uint32_t{DSP_IIR_BIQUAD_TDF2}, uint32_t{DSP_IIR_BIQUAD_DF1}}) {
    g.s->tag = kind;
    EXPECT_EQ(dsp_iir_set_delay_line(g.s, nullptr), DSP_OK);
    EXPECT_EQ(dsp_iir_filter_inplace(x, 5, g.s), DSP_OK);  // no sections: nothing to do
  }
  EXPECT_EQ(x[4], 5.0f);
  g.s->tag = tag;
}

TEST_P(IirTest, DelayLineIsLoadedUnscaledOrZeroed) {
  const float taps[] = {2.0f, 0.4f, 0.2f, 2.0f, 0.1f, 0.3f};
  const float delay[] = {0.75f, -0.25f};
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, taps, 2, delay), DSP_OK);
  EXPECT_EQ(g.s->delay_line[0], 0.75f);
  EXPECT_EQ(g.s->delay_line[1], -0.25f);
  EXPECT_EQ(g.s->delay_line[2], 0.0f);
  float x[1] = {0};
  ASSERT_EQ(dsp_iir_filter_inplace(x, 1, g.s), DSP_OK);
  EXPECT_EQ(x[0], 0.75f);
  const float more[] = {3.0f, 4.0f, 99.0f};
  ASSERT_EQ(dsp_iir_set_delay_line(g.s, more), DSP_OK);
  EXPECT_EQ(g.s->delay_line[0], 3.0f);
  EXPECT_EQ(g.s->delay_line[1], 4.0f);
  EXPECT_EQ(g.s->delay_line[2], 0.0f);  // only N values are taken
  ASSERT_EQ(dsp_iir_set_delay_line(g.s, nullptr), DSP_OK);
  EXPECT_EQ(g.s->delay_line[0], 0.0f);
  EXPECT_EQ(g.s->delay_line[1], 0.0f);
}

// Odd and even lengths (the generic level's pairs and lone last sample), the per-sample
// path (length <= 4N), one block of 9, a chunk boundary at 1025, unaligned starts.
TEST_P(IirTest, OrdersOneToEightMatchTheRecursion) {
  for (int order = 1; order <= 8; ++order) {
    const auto taps = stable_taps(order, 40 + order);
    for (int n : {1, 3, 8, 9, 33, 1024, 1025, 2100}) {
      for (size_t offset : {0, 1, 2, 3}) {
        const auto x = noise(n, 7 * n + order);
        std::vector<float> buf(n + 4);
        std::copy(x.begin(), x.end(), buf.begin() + offset);
        StateGuard g;
        ASSERT_EQ(dsp_iir_create(&g.s, taps.data(), order, nullptr), DSP_OK);
        ASSERT_EQ(dsp_iir_filter_inplace(buf.data() + offset, n, g.s), DSP_OK);
        const std::string what = "order " + std::to_string(order) + " n " + std::to_string(n) +
                                 " offset " + std::to_string(offset);
        expect_close(buf.data() + offset, reference(taps, order, x), 2e-5, what.c_str());
        EXPECT_EQ(g.s->delay_line[order], 0.0f);
      }
    }
  }
}

TEST_P(IirTest, OneCallEqualsSeveralCalls) {
  for (int order : {1, 2, 3, 5}) {
    const auto taps = stable_taps(order, order);
    const auto x = noise(1500, order);
    StateGuard one, two;
    ASSERT_EQ(dsp_iir_create(&one.s, taps.data(), order, nullptr), DSP_OK);
    ASSERT_EQ(dsp_iir_create(&two.s, taps.data(), order, nullptr), DSP_OK);
    auto a = x, b = x;
    ASSERT_EQ(dsp_iir_filter_inplace(a.data(), 1500, one.s), DSP_OK);
    ASSERT_EQ(dsp_iir_filter_inplace(b.data(), 700, two.s), DSP_OK);
    ASSERT_EQ(dsp_iir_filter_inplace(b.data() + 700, 800, two.s), DSP_OK);
    const auto want = reference(taps, order, x);
    expect_close(a.data(), want, 2e-5, "one call");
    expect_close(b.data(), want, 2e-5, "two calls");
  }
}

// Setting taps keeps the memory: the filter goes on from where it was.
TEST_P(IirTest, NewTapsContinueFromThePresentMemory) {
  const auto t1 = stable_taps(2, 1), t2 = stable_taps(2, 2);
  const auto x = noise(40, 3);
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, t1.data(), 2, nullptr), DSP_OK);
  auto y = x;
  ASSERT_EQ(dsp_iir_filter_inplace(y.data(), 20, g.s), DSP_OK);
  const std::vector<double> d = {g.s->delay_line[0], g.s->delay_line[1]};
  ASSERT_EQ(dsp_iir_set_taps(t2.data(), g.s), DSP_OK);
  EXPECT_EQ(g.s->delay_line[0], d[0]);
  ASSERT_EQ(dsp_iir_filter_inplace(y.data() + 20, 20, g.s), DSP_OK);
  const std::vector<float> tail(x.begin() + 20, x.end());
  const auto want = reference(t2, 2, tail, d);
  expect_close(y.data() + 20, want, 2e-5, "after new taps");
}

// Byte offsets too: the method must read nothing outside the buffer (the sanitizer build
// checks that) and give the aligned result up to rounding.
TEST_P(IirTest, BuffersAtAnyByteOffsetFilterAlike) {
  for (int order : {1, 2, 3, 4, 6}) {
    const auto taps = stable_taps(order, 70 + order);
    for (int n : {9, 30, 1025}) {
      const auto x = noise(n, n + order);
      const auto want = reference(taps, order, x);
      for (size_t offset = 0; offset < 16; ++offset) {
        // Exactly the buffer's bytes, so any read past either end is caught.
        std::vector<unsigned char> raw(4 * n + offset);
        unsigned char* p = raw.data() + offset;
        std::memcpy(p, x.data(), 4 * n);
        StateGuard g;
        ASSERT_EQ(dsp_iir_create(&g.s, taps.data(), order, nullptr), DSP_OK);
        ASSERT_EQ(dsp_iir_filter_inplace(reinterpret_cast<float*>(p), n, g.s), DSP_OK);
        std::vector<float> y(n);
        std::memcpy(y.data(), p, 4 * n);
        const std::string what = "order " + std::to_string(order) + " n " + std::to_string(n) +
                                 " byte offset " + std::to_string(offset);
        expect_close(y.data(), want, 2e-5, what.c_str());
      }
    }
  }
}

// Order 256 and more: 4N >= 1024, so every chunk goes sample by sample.
TEST_P(IirTest, VeryHighOrderRunsSampleBySample) {
  const int order = 256;
  std::vector<float> taps(2 * (order + 1), 0.0f);
  taps[0] = 0.5f;
  taps[order] = 0.25f;          // b_N: a delayed copy
  taps[order + 1] = 1.0f;       // a0
  taps[2 * order + 1] = -0.5f;  // a_N: y[n] += 0.5 y[n - N]
  const auto x = noise(2000, 9);
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, taps.data(), order, nullptr), DSP_OK);
  auto y = x;
  ASSERT_EQ(dsp_iir_filter_inplace(y.data(), 2000, g.s), DSP_OK);
  expect_close(y.data(), reference(taps, order, x), 1e-5, "order 256");
}

// Levels 1 to 4 against level 0 itself, on random signals, orders 1 to 8.
TEST_P(IirTest, AgreesWithLevelZeroUpToRounding) {
  for (int order = 1; order <= 8; ++order) {
    const auto taps = stable_taps(order, 500 + order);
    const auto x = noise(3000, 600 + order);
    std::vector<float> ours = x, level0 = x;
    {
      StateGuard g;
      ASSERT_EQ(dsp_iir_create(&g.s, taps.data(), order, nullptr), DSP_OK);
      ASSERT_EQ(dsp_iir_filter_inplace(ours.data(), 1111, g.s), DSP_OK);
      ASSERT_EQ(dsp_iir_filter_inplace(ours.data() + 1111, 1889, g.s), DSP_OK);
    }
    {
      scoped_level generic(DSP_LEVEL_GENERIC);
      StateGuard g;
      ASSERT_EQ(dsp_iir_create(&g.s, taps.data(), order, nullptr), DSP_OK);
      ASSERT_EQ(dsp_iir_filter_inplace(level0.data(), 3000, g.s), DSP_OK);
    }
    std::vector<double> want(level0.begin(), level0.end());
    expect_close(ours.data(), want, 2e-5, ("order " + std::to_string(order)).c_str());
  }
}

class IirSimdTest : public AtEveryLevel {};

TEST_P(IirSimdTest, OrderOneTablesHaveEachLevelsRows) {
  if (level() == DSP_LEVEL_GENERIC) {
    const float taps[] = {1.0f, 0.0f, 1.0f, -0.5f};
    StateGuard g;
    ASSERT_EQ(dsp_iir_create(&g.s, taps, 1, nullptr), DSP_OK);
    EXPECT_EQ(g.s->block_taps, nullptr);  // level 0 lays out no tables
    EXPECT_EQ(g.s->scratch, nullptr);
    return;
  }
  const float taps[] = {3.0f, 1.0f, 2.0f, -1.0f};  // b0 1.5, b1 0.5, a1 -0.5 after /a0
  StateGuard g;
  ASSERT_EQ(dsp_iir_create(&g.s, taps, 1, nullptr), DSP_OK);
  for (auto* p : {g.s->taps, g.s->delay_line, g.s->block_taps, g.s->block_feedback, g.s->scratch})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  const float bt[] = {1.5f, 1.5f, 1.5f, 1.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.s->block_taps[i], bt[i]) << i;
  const float d = level() <= DSP_LEVEL_SSE3 ? 1.0f : 0.0f;
  const float rows[4][4] = {{0.5f, 0.25f, 0.125f, 0.0625f},
                            {d, 0.5f, 0.25f, 0.125f},
                            {0.0f, d, 0.5f, 0.25f},
                            {0.0f, 0.0f, d, 0.5f}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(g.s->block_feedback[4 * r + c], rows[r][c]) << "row " << r << " col " << c;
  // A refused a0 leaves the tables alone too.
  const float bad[] = {7.0f, 7.0f, 0.0f, 7.0f};
  EXPECT_EQ(dsp_iir_set_taps(bad, g.s), DSP_ERR_ZERO_DIVISOR);
  EXPECT_EQ(g.s->block_feedback[0], 0.5f);
  EXPECT_EQ(g.s->block_taps[0], 1.5f);
}

// Length 9 with order 2 runs one block (7 sums, 2 steps, a group of four, three singles);
// length 8 = 4N runs sample by sample. Both against the recursion, with a non-zero memory.
TEST_P(IirSimdTest, BlockThresholdAndChunkBoundary) {
  const auto taps = stable_taps(2, 77);
  const float delay[] = {0.3f, -0.2f};
  for (int n : {8, 9, 1024, 1025, 2049}) {
    const auto x = noise(n, n);
    StateGuard g;
    ASSERT_EQ(dsp_iir_create(&g.s, taps.data(), 2, delay), DSP_OK);
    auto y = x;
    ASSERT_EQ(dsp_iir_filter_inplace(y.data(), n, g.s), DSP_OK);
    expect_close(y.data(), reference(taps, 2, x, {0.3, -0.2}), 2e-5,
                 ("n " + std::to_string(n)).c_str());
    // The memory after the call is the recursion's memory.
    auto more = std::vector<float>(x.begin(), x.begin() + 5);
    auto full = x;
    full.insert(full.end(), more.begin(), more.end());
    ASSERT_EQ(dsp_iir_filter_inplace(more.data(), 5, g.s), DSP_OK);
    const auto want = reference(taps, 2, full, {0.3, -0.2});
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(more[i], want[n + i], 2e-5 * (peak(want) + 1));
  }
}

// Nothing creates the section kinds; a state laid out by hand shows how the operations
// treat them: six taps per section stored as five, a zero a0 (and, except in the generic
// direct-form-I setter, a zero b0) refused, and the cascade run in order.
TEST_P(IirSimdTest, SectionKindsRunTheirCascade) {
  const bool simd = level() != DSP_LEVEL_GENERIC;
  for (dsp_iir_kind kind : {DSP_IIR_BIQUAD_TDF2, DSP_IIR_BIQUAD_DF1}) {
    const int32_t order = kind == DSP_IIR_BIQUAD_TDF2 ? 2 : 4;  // state values of one section
    const int32_t size = dsp_iir_layout_size(order, kind, simd);
    ASSERT_GT(size, 0);
    void* block = dsp_alloc_bytes(size);
    dsp_iir_state* s = dsp_iir_layout(block, order, kind, simd);
    s->section_count = 1;
    EXPECT_EQ(s->scratch2 != nullptr, simd);
    const float taps[] = {1.0f, 0.4f, 0.2f, 2.0f, -0.6f, 0.3f};
    ASSERT_EQ(dsp_iir_set_taps(taps, s), DSP_OK);
    EXPECT_FLOAT_EQ(s->taps[3], -0.3f);
    ASSERT_EQ(dsp_iir_set_delay_line(s, nullptr), DSP_OK);
    const float zero_a0[] = {1, 1, 1, 0, 1, 1};
    EXPECT_EQ(dsp_iir_set_taps(zero_a0, s), DSP_ERR_ZERO_DIVISOR);
    const float zero_b0[] = {0, 1, 1, 1, 0, 0};
    const bool b0_refused = simd || kind == DSP_IIR_BIQUAD_TDF2;
    EXPECT_EQ(dsp_iir_set_taps(zero_b0, s), b0_refused ? DSP_ERR_ZERO_DIVISOR : DSP_OK);
    ASSERT_EQ(dsp_iir_set_taps(taps, s), DSP_OK);
    const auto x = noise(50, 4);
    auto y = x;
    ASSERT_EQ(dsp_iir_filter_inplace(y.data(), 50, s), DSP_OK);
    expect_close(y.data(), reference({1.0f, 0.4f, 0.2f, 2.0f, -0.6f, 0.3f}, 2, x), 1e-5,
                 kind == DSP_IIR_BIQUAD_TDF2 ? "tdf2" : "df1");
    EXPECT_EQ(dsp_iir_destroy(s), DSP_OK);  // not owned: the block stays
    dsp_free(block);
  }
}

TESSARY_AT_EVERY_LEVEL(IirSimdTest);

TESSARY_AT_EVERY_LEVEL(IirTest);

}  // namespace
