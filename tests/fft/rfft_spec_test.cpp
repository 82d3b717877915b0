// Spec creation: statuses, sizes, work sizes, scaling and the tables' contents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "levels.h"
#include "memory.h"
#include "rfft_spec.h"

namespace {

// Drives spec creation through its public calls and checks statuses, byte counts, struct fields
// and finally the floats and indices inside the tables. Expected twiddles come from
// double-precision sines and cosines worked out here, so the table makers are measured against the
// definition and not against each other. The tests that call dsp_rfft_create depend on the level
// in force, while the size, init and table-maker calls take the level as an argument. The
// allocator tests swap the global hooks for counting ones and put them back afterwards.
constexpr int32_t kSmallSpec = sizeof(dsp_rfft_spec) + 32;

// Uses EXPECT throughout because gtest's ASSERT macros cannot be used in a function that returns a
// value. A failed creation therefore returns -1, which matches no expected size, instead of
// passing null on.
int32_t work_size_of(int order) {
  dsp_rfft_spec* spec = nullptr;
  EXPECT_EQ(dsp_rfft_create(&spec, order, DSP_RFFT_SCALE_INVERSE, 0), DSP_OK) << order;
  if (!spec) return -1;
  int32_t bytes = -1;
  EXPECT_EQ(dsp_rfft_work_size(spec, &bytes), DSP_OK);
  EXPECT_EQ(dsp_rfft_destroy(spec), DSP_OK);
  return bytes;
}

// Mirrors the low bits of k: with 3 bits, 6 (110) becomes 3 (011) and 1 becomes 4. With 0 bits the
// result is 0. It returns a double so that it can be multiplied straight into a twiddle exponent.
double rev_bits(int64_t k, int bits) {
  int64_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
  return static_cast<double>(r);
}

// W_L^x in double precision.
void w(double L, double x, double* re, double* im) {
  // The sign convention is e^(-2 pi i x / L): L = 128 and x = 32 give an angle of pi/2, hence re
  // near 0 and im = -1.
  const double a = 2 * M_PI * x / L;
  *re = std::cos(a);
  *im = -std::sin(a);
}

// An absolute bound, since entries near zero would make a relative one meaningless. Floats just
// below 1 are about 6e-8 apart, so this allows roughly three such steps.
constexpr float kTwiddleTol = 2e-7f;

}  // namespace

TEST(RfftCreate, StatusesForOrdersAndFlags) {
  // The cases pin the order of the checks. Orders -1 and 31 report the order even when the flag is
  // bad too; orders 28 to 30 report a bad flag first, and the order only when the flag is good.
  // Hence {28, 0} gives the scale-mode status but {28, 2} the transform-order one.
  struct Case {
    int order, flag;
    dsp_status want;
  } cases[] = {
      {-1, 1, DSP_ERR_TRANSFORM_ORDER}, {-1, 3, DSP_ERR_TRANSFORM_ORDER},
      {31, 2, DSP_ERR_TRANSFORM_ORDER}, {31, 16, DSP_ERR_TRANSFORM_ORDER},
      {28, 2, DSP_ERR_TRANSFORM_ORDER}, {29, 4, DSP_ERR_TRANSFORM_ORDER},
      {30, 8, DSP_ERR_TRANSFORM_ORDER}, {28, 0, DSP_ERR_SCALE_MODE},
      {29, 3, DSP_ERR_SCALE_MODE},      {30, 5, DSP_ERR_SCALE_MODE},
      {4, 0, DSP_ERR_SCALE_MODE},       {4, 3, DSP_ERR_SCALE_MODE},
      {9, 5, DSP_ERR_SCALE_MODE},       {9, 16, DSP_ERR_SCALE_MODE},
  };
  for (int level = 0; level < DSP_LEVEL_COUNT; ++level) {
    scoped_level at(level);
    for (const Case& c : cases) {
      // A recognisable non-null address, compared but never dereferenced, tells an untouched out
      // pointer from one that was set to null.
      auto* sentinel = reinterpret_cast<dsp_rfft_spec*>(0x1234);
      dsp_rfft_spec* spec = sentinel;
      EXPECT_EQ(dsp_rfft_create(&spec, c.order, c.flag, 0), c.want)
          << "level " << level << " order " << c.order << " flag " << c.flag;
      EXPECT_EQ(spec, sentinel);  // a failed creation leaves the out pointer alone
    }
    EXPECT_EQ(dsp_rfft_create(nullptr, 5, 1, 0), DSP_ERR_NULL);
  }
}

class RfftSpecLevels : public AtEveryLevel {};

// Orders up to and including real_kernel_max run on a single kernel, so the block holds only the
// struct plus 32 bytes and needs neither a creation buffer nor a work area.
TEST_P(RfftSpecLevels, SmallOrdersHaveNoTables) {
  const int R = dsp_rfft_params(level()).real_kernel_max;
  for (int order = 0; order <= R; ++order) {
    int32_t spec_bytes, buffer_bytes, work;
    ASSERT_EQ(dsp_rfft_spec_sizes_at(level(), order, 2, &spec_bytes, &buffer_bytes, &work), DSP_OK);
    EXPECT_EQ(spec_bytes, kSmallSpec);
    EXPECT_EQ(buffer_bytes, 0);
    dsp_rfft_spec* spec = nullptr;
    ASSERT_EQ(dsp_rfft_create(&spec, order, DSP_RFFT_SCALE_NONE, 77), DSP_OK);
    EXPECT_EQ(spec->tag, DSP_RFFT_TAG);
    EXPECT_EQ(spec->order, order);
    EXPECT_EQ(spec->caller_hint, 77);
    EXPECT_EQ(spec->owned, 1);
    // With no scaling the stored factor is 0, not 1, so multiplying by it without looking at the
    // scale flags would wipe out the result.
    EXPECT_EQ(spec->scale_factor, 0.0f);
    EXPECT_EQ(spec->bitrev_table, nullptr);
    EXPECT_EQ(spec->radix4_twiddles, nullptr);
    EXPECT_EQ(spec->split_twiddles_fwd, nullptr);
    int32_t bytes = -1;
    EXPECT_EQ(dsp_rfft_work_size(spec, &bytes), DSP_OK);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(dsp_rfft_destroy(spec), DSP_OK);
  }
}

// Every order that fits the test machine comfortably, at every level: the tables
// must fit the block (the address sanitizer build checks every write), and the
// class must match the level's table.
TEST_P(RfftSpecLevels, CreatesEveryOrderUpTo22) {
  for (int order = 0; order <= 22; ++order) {
    dsp_rfft_spec* spec = nullptr;
    ASSERT_EQ(dsp_rfft_create(&spec, order, DSP_RFFT_SCALE_SQRT, 0), DSP_OK) << order;
    // The three checks below compare two truth values, so a table that is present without need
    // fails just like a missing one. The >= test relies on the class enumerators being in
    // ascending order.
    const dsp_rfft_class cls = dsp_rfft_size_class(level(), order);
    EXPECT_EQ(spec->split_twiddles_fwd != nullptr, cls != DSP_RFFT_CLASS_REAL_KERNEL);
    EXPECT_EQ(spec->bitrev_table != nullptr, cls >= DSP_RFFT_CLASS_MEDIUM);
    // The split table is indexed by order - 1 because N real points are transformed as N/2 complex
    // ones. A zero entry means that the large class does not split into columns, and then this
    // pointer must stay null.
    EXPECT_EQ(spec->column_twiddles[0] != nullptr, cls == DSP_RFFT_CLASS_LARGE &&
                                                       dsp_large_split_bits[level()][order - 1] != 0);
    // A table that a class does not have is null, and 0 % 32 is 0, so absent tables pass without a
    // guard.
    for (const void* p : {static_cast<const void*>(spec->radix4_twiddles),
                          static_cast<const void*>(spec->split_twiddles_fwd),
                          static_cast<const void*>(spec->split_twiddles_inv),
                          static_cast<const void*>(spec->column_twiddles[0])})
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    EXPECT_EQ(dsp_rfft_destroy(spec), DSP_OK);
  }
}

TEST_P(RfftSpecLevels, SqrtScaling) {
  dsp_rfft_spec* spec = nullptr;
  ASSERT_EQ(dsp_rfft_create(&spec, 7, DSP_RFFT_SCALE_SQRT, 0), DSP_OK);
  // N = 128 has an irrational root, so the factor must equal the double quotient rounded once to
  // float. Order 8 below has the exact root 16, and order 9 with forward scaling takes the whole
  // 1/512 on one side only.
  EXPECT_EQ(spec->scale_factor, static_cast<float>(1.0 / std::sqrt(128.0)));
  EXPECT_EQ(spec->scale_forward, 1);
  EXPECT_EQ(spec->scale_inverse, 1);
  dsp_rfft_destroy(spec);
  ASSERT_EQ(dsp_rfft_create(&spec, 8, DSP_RFFT_SCALE_SQRT, 0), DSP_OK);
  EXPECT_EQ(spec->scale_factor, 1.0f / 16);
  dsp_rfft_destroy(spec);
  ASSERT_EQ(dsp_rfft_create(&spec, 9, DSP_RFFT_SCALE_FORWARD, 0), DSP_OK);
  EXPECT_EQ(spec->scale_factor, 1.0f / 512);
  EXPECT_EQ(spec->scale_forward, 1);
  EXPECT_EQ(spec->scale_inverse, 0);
  dsp_rfft_destroy(spec);
}

TEST_P(RfftSpecLevels, RefusesForeignTags) {
  alignas(32) unsigned char fake[sizeof(dsp_rfft_spec)] = {};
  fake[0] = 5;
  auto* spec = reinterpret_cast<dsp_rfft_spec*>(fake);
  int32_t bytes = 99;
  EXPECT_EQ(dsp_rfft_work_size(spec, &bytes), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(bytes, 99);
  // The bytes are a local array, so a destroy that went ahead would hand stack memory to the
  // allocator. The tag has to be checked before anything is changed or released.
  EXPECT_EQ(dsp_rfft_destroy(spec), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(fake[0], 5);
  EXPECT_EQ(dsp_rfft_work_size(nullptr, &bytes), DSP_ERR_NULL);
  EXPECT_EQ(dsp_rfft_work_size(nullptr, nullptr), DSP_ERR_NULL);
  // The spec still has the foreign tag here, so this shows that both pointers are checked for null
  // before the tag is read.
  EXPECT_EQ(dsp_rfft_work_size(spec, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_rfft_destroy(nullptr), DSP_ERR_NULL);
}

TESSARY_AT_EVERY_LEVEL(RfftSpecLevels);

TEST(RfftCreate, WorkSizesAtLevelFour) {
  scoped_level at(DSP_LEVEL_SSE41);
  EXPECT_EQ(work_size_of(4), 0);
  EXPECT_EQ(work_size_of(5), 0);
  EXPECT_EQ(work_size_of(6), 0);
  // 64 complex points of 8 bytes are 512, plus 32. Order 18 follows the same rule with 2^17
  // points: 1048576 + 32. From order 19 only the rows count, so the size drops to 131104; it does
  // not grow steadily with the order.
  EXPECT_EQ(work_size_of(7), 544);
  EXPECT_EQ(work_size_of(18), 1048608);
  EXPECT_EQ(work_size_of(19), 8 * (1 << 14) + 32);  // m = 18: rows of 2^14 points
  EXPECT_EQ(work_size_of(20), 8 * (1 << 15) + 32);  // m = 19: rows of 2^15 points
}

TEST(RfftCreate, WorkSizesAtLevelZero) {
  scoped_level at(DSP_LEVEL_GENERIC);
  for (int order = 0; order <= 13; ++order) EXPECT_EQ(work_size_of(order), 0) << order;
  EXPECT_EQ(work_size_of(14), 1056);
}

TEST(RfftCreate, CreationBufferOnlyAboveOrderTen) {
  int32_t spec_bytes, buffer_bytes, work;
  ASSERT_EQ(dsp_rfft_spec_sizes_at(0, 10, 2, &spec_bytes, &buffer_bytes, &work), DSP_OK);
  EXPECT_EQ(buffer_bytes, 0);
  ASSERT_EQ(dsp_rfft_spec_sizes_at(0, 11, 2, &spec_bytes, &buffer_bytes, &work), DSP_OK);
  EXPECT_EQ(dsp_rfft_size_class(0, 11), DSP_RFFT_CLASS_RADIX4);
  // A quarter wave for 2^11 points has 512 + 1 floats, or 2052 bytes, which is just over the
  // bound. Up to order 10 the built-in 1024-point table is enough.
  EXPECT_GT(buffer_bytes, 2048);
  // Order 11 at level 0 needs its sine table: without a buffer the set-up refuses.
  void* block = dsp_alloc_bytes(spec_bytes);
  dsp_rfft_spec* spec = nullptr;
  EXPECT_EQ(dsp_rfft_spec_init_at(0, &spec, 11, 2, 0, block, nullptr), DSP_ERR_NULL);
  // The block was sized for order 11 and is reused for order 10. A spec set up in the caller's
  // block is marked as not owned, so the block is freed directly and not through dsp_rfft_destroy.
  EXPECT_EQ(dsp_rfft_spec_init_at(0, &spec, 10, 2, 0, block, nullptr), DSP_OK);
  EXPECT_EQ(spec->owned, 0);
  dsp_free(block);
}

TEST(RfftCreate, SizesOfTheClasses) {
  // Split tables 2N bytes each, bit-reversal region n + 32, radix-4 twiddles 8n + 32.
  constexpr int32_t header = ((sizeof(dsp_rfft_spec) + 31) / 32) * 32 + 32;
  int32_t spec_bytes, buffer_bytes, work;
  ASSERT_EQ(dsp_rfft_spec_sizes_at(4, 6, 2, &spec_bytes, &buffer_bytes, &work), DSP_OK);
  // The two split tables alone, 2 * 64 bytes each. Order 7 is the first at this level to add the
  // bit-reversal region (64 + 32) and the radix-4 twiddles (8 * 64 + 32).
  EXPECT_EQ(spec_bytes, header + 4 * 64);
  ASSERT_EQ(dsp_rfft_spec_sizes_at(4, 7, 2, &spec_bytes, &buffer_bytes, &work), DSP_OK);
  EXPECT_EQ(spec_bytes, header + 4 * 128 + 64 + 32 + 8 * 64 + 32);
  EXPECT_EQ(work, 544);
  ASSERT_EQ(dsp_rfft_spec_sizes_at(0, 12, 2, &spec_bytes, &buffer_bytes, &work), DSP_OK);
  // Here n = 2048. The term 2 * 2048 is the 512 complex join twiddles of 8 bytes, and 8224 is 8 *
  // 1024 + 32, the radix-4 size for half of n.
  EXPECT_EQ(spec_bytes, header + 4 * 4096 + 2048 + 32 + 2 * 2048 + 8224);
  EXPECT_EQ(buffer_bytes, 4096 + 64);
  ASSERT_EQ(dsp_rfft_spec_sizes_at(0, 14, 2, &spec_bytes, &buffer_bytes, &work), DSP_OK);
  // The 2^13 points split into columns of 32 and rows of 256: a 32-point column table, a matrix of
  // 32 * 256 = 8192 complex twiddles, and a 256-point row table.
  EXPECT_EQ(spec_bytes, header + 4 * 16384 + 8192 + 32 + (8 * 32 + 32 + 8 * 8192) + (8 * 256 + 32));
  EXPECT_EQ(buffer_bytes, 16384 + 64 + (32 + 32 + 32 * 32));
}

namespace {

// Counts the allocator's blocks and fails a chosen allocation.
int g_allocs = 0, g_frees = 0, g_fail_at = -1;
const dsp_rfft_spec* g_watched = nullptr;
int32_t g_tag_at_free = -1;

void* counting_alloc(size_t n) {
  // Calls are numbered from 0 and the refused one is counted as well. With g_fail_at at -1 no call
  // matches.
  if (g_allocs++ == g_fail_at) return nullptr;
  return std::malloc(n);
}
void counting_free(void* p) {
  ++g_frees;
  // The tag must be read before std::free, the last moment at which the block may be looked at.
  if (g_watched) g_tag_at_free = g_watched->tag;
  std::free(p);
}

class RfftAllocator : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = dsp_allocator_hooks;
    dsp_allocator_hooks.allocate = counting_alloc;
    dsp_allocator_hooks.release = counting_free;
    g_allocs = g_frees = 0;
    g_fail_at = -1;
    g_watched = nullptr;
  }
  // Runs even when an ASSERT ends a test early, so the counting hooks do not leak into later
  // tests.
  void TearDown() override { dsp_allocator_hooks = saved_; }
  dsp_allocator_hooks_t saved_;
};

}  // namespace

TEST_F(RfftAllocator, FailedAllocationsLeaveNothingBehind) {
  for (int level = 0; level < DSP_LEVEL_COUNT; ++level) {
    scoped_level at(level);
    for (int fail : {0, 1}) {
      g_allocs = g_frees = 0;
      g_fail_at = fail;
      dsp_rfft_spec* spec = nullptr;
      // Order 12 needs both a spec block and a creation buffer at every level, so failing call 0
      // or 1 covers each allocation. The index is also the number of blocks to give back.
      EXPECT_EQ(dsp_rfft_create(&spec, 12, DSP_RFFT_SCALE_INVERSE, 0), DSP_ERR_NO_MEMORY);
      EXPECT_EQ(spec, nullptr);
      EXPECT_EQ(g_frees, fail);  // the spec block is freed again when the buffer fails
    }
    // Success: the creation buffer is gone before create returns.
    g_allocs = g_frees = 0;
    g_fail_at = -1;
    dsp_rfft_spec* spec = nullptr;
    ASSERT_EQ(dsp_rfft_create(&spec, 12, DSP_RFFT_SCALE_INVERSE, 0), DSP_OK);
    EXPECT_EQ(g_allocs, 2);
    EXPECT_EQ(g_frees, 1);
    g_watched = spec;
    EXPECT_EQ(dsp_rfft_destroy(spec), DSP_OK);
    EXPECT_EQ(g_tag_at_free, 0);  // the tag is cleared before the block is freed
    // The pointer now dangles, and counting_free would read through it at the next release.
    g_watched = nullptr;
    EXPECT_EQ(g_frees, 2);
  }
}

// --- table contents against their definitions ---

TEST(RfftTables, SineTableOrderTen) {
  EXPECT_EQ(dsp_sine_table_1024[0], 0.0f);
  EXPECT_EQ(dsp_sine_table_1024[256], 1.0f);
  for (int k = 0; k <= 256; ++k)
    EXPECT_NEAR(dsp_sine_table_1024[k], std::sin(2 * M_PI * k / 1024), 6e-8) << k;
  std::vector<float> S(1024 / 4 + 1 + 8);
  dsp_fft_make_sine_table(10, S.data());
  for (int k = 0; k <= 256; ++k) EXPECT_EQ(S[k], dsp_sine_table_1024[k]) << k;
}

TEST(RfftTables, BitReversalFormats) {
  for (int m = 2; m <= 9; ++m) {
    const int q = 1 << (m - 2);
    std::vector<int32_t> direct(q + 1 + 8, -1), pairs(q + 1 + 8, -1);
    dsp_cfft_make_bitrev_table(DSP_LEVEL_SSE2, m, direct.data());
    dsp_cfft_make_bitrev_table(DSP_LEVEL_GENERIC, m, pairs.data());
    EXPECT_EQ(direct[0], 0);
    EXPECT_EQ(direct[q], 0);
    // Entry k is twice the reversed index: for m = 5, k = 3 (011) reverses to 6, so the entry is
    // 12.
    for (int k = 1; k < q; ++k) EXPECT_EQ(direct[k], 2 * rev_bits(k, m - 2)) << m << " " << k;
    // The pair list: pairs in increasing k, a 0, fixed points in decreasing k, a 0 at q.
    std::vector<int32_t> want;
    // For m = 5 the swaps are (1,4) and (3,6) and the fixed points 7, 5 and 2, giving 4 16 12 24 0
    // 28 20 8. Each k from 1 to q - 1 appears once and one 0 separates the two parts, so the
    // length is exactly q.
    for (int k = 1; k < q; ++k)
      if (k < rev_bits(k, m - 2)) {
        want.push_back(4 * k);
        want.push_back(static_cast<int32_t>(4 * rev_bits(k, m - 2)));
      }
    want.push_back(0);
    for (int k = q - 1; k >= 1; --k)
      if (k == rev_bits(k, m - 2)) want.push_back(4 * k);
    ASSERT_EQ(static_cast<int>(want.size()), q) << m;
    for (int i = 0; i < q; ++i) EXPECT_EQ(pairs[i], want[i]) << m << " " << i;
    EXPECT_EQ(pairs[q], 0);
  }
  // Tiled form for 14 bits: 4 tile entries, then the 12-bit pair list.
  std::vector<int32_t> tiled(4 + 1025 + 16), pairs12(1025 + 16);
  dsp_cfft_make_tile_bitrev_table(14, 6, tiled.data());
  dsp_cfft_make_swap_pairs(12, pairs12.data());
  EXPECT_EQ(tiled[0], 0);
  // The tile entries are 2-bit reversals, 0 2 1 3, times 64 = 2^6.
  EXPECT_EQ(tiled[1], 128);
  EXPECT_EQ(tiled[2], 64);
  EXPECT_EQ(tiled[3], 192);
  for (int i = 0; i < 1025; ++i) EXPECT_EQ(tiled[4 + i], pairs12[i]);
}

TEST(RfftTables, SplitTwiddles) {
  const int order = 7, N = 128;
  std::vector<float> g(N / 2 + 8), s(N / 2 + 8);
  for (int fwd = 0; fwd < 2; ++fwd) {
    auto make = fwd ? dsp_rfft_make_split_twiddles_fwd : dsp_rfft_make_split_twiddles_inv;
    make(DSP_LEVEL_GENERIC, order, dsp_sine_table_1024, 10, g.data());
    make(DSP_LEVEL_SSE3, order, dsp_sine_table_1024, 10, s.data());
    // The forward tables carry the factor one half, the inverse ones do not. At k = 16 of 128,
    // forward gives C = 0.354 and A = 0.146, inverse 0.707 and -0.707.
    auto C = [&](int k) { return fwd ? 0.5 * std::cos(2 * M_PI * k / N) : std::cos(2 * M_PI * k / N); };
    auto A = [&](int k) { return fwd ? 0.5 - 0.5 * std::sin(2 * M_PI * k / N) : -std::sin(2 * M_PI * k / N); };
    for (int k = 0; k < N / 4; ++k) {
      EXPECT_NEAR(g[2 * k], C(k), kTwiddleTol);
      EXPECT_NEAR(g[2 * k + 1], A(k), kTwiddleTol);
    }
    // SIMD blocks hold four C values, then four A values, with each pair of neighbours swapped.
    // They cover k = 1 to N/4, whereas the generic table starts at k = 0 and stops one short of
    // N/4.
    const int order_in_block[4] = {2, 1, 4, 3};
    for (int t = 0; t < N / 16; ++t)
      for (int l = 0; l < 4; ++l) {
        EXPECT_NEAR(s[8 * t + l], C(4 * t + order_in_block[l]), kTwiddleTol);
        EXPECT_NEAR(s[8 * t + 4 + l], A(4 * t + order_in_block[l]), kTwiddleTol);
      }
  }
}

TEST(RfftTables, Radix4Layouts) {
  for (int r = 5; r <= 8; ++r) {
    const int n = 1 << r;
    std::vector<float> t(2 * n + 6 * (n / 4 + 1) + 16);
    // Level 0: n/4 + 1 entries of W^i, W^2i, W^3i.
    dsp_cfft_make_radix4_twiddles(DSP_LEVEL_GENERIC, r, dsp_sine_table_1024, 10, t.data());
    for (int i = 0; i <= n / 4; ++i)
      for (int k = 1; k <= 3; ++k) {
        double re, im;
        w(n, k * i, &re, &im);
        EXPECT_NEAR(t[6 * i + 2 * (k - 1)], re, kTwiddleTol);
        EXPECT_NEAR(t[6 * i + 2 * (k - 1) + 1], im, kTwiddleTol);
      }
    // SIMD levels: stage blocks of 24 floats, then (odd r, levels 2-4) the radix-2 block.
    for (int level : {DSP_LEVEL_SSE2, DSP_LEVEL_SSE3}) {
      dsp_cfft_make_radix4_twiddles(level, r, dsp_sine_table_1024, 10, t.data());
      const float* p = t.data();
      // With odd r, SSE2 starts at h = 32 and needs no radix-2 block; SSE3 starts at h = 16 and
      // ends with one. For r = 7 that is stages 32 and 128, 240 floats, against stages 16 and 64
      // plus 64 radix-2 entries, 248 floats. Both fit in 2n = 256.
      const bool sse2_odd = level == DSP_LEVEL_SSE2 && (r & 1);
      for (int log_h = sse2_odd ? 5 : 4; log_h <= (sse2_odd ? r : 2 * (r / 2)); log_h += 2) {
        const int h = 1 << log_h;
        for (int j = 0; j < h / 16; ++j)
          for (int k = 1; k <= 3; ++k, p += 8)
            for (int l = 0; l < 4; ++l) {
              double re, im;
              w(h, k * (4 * j + l), &re, &im);
              EXPECT_NEAR(p[l], re, kTwiddleTol);
              EXPECT_NEAR(p[4 + l], im, kTwiddleTol);
            }
      }
      if ((r & 1) && !sse2_odd)
        for (int k = 0; k < n / 2; k += 4, p += 8)
          for (int l = 0; l < 4; ++l) {
            double re, im;
            w(n, k + l, &re, &im);
            EXPECT_NEAR(p[l], re, kTwiddleTol);
            EXPECT_NEAR(p[4 + l], im, kTwiddleTol);
          }
      EXPECT_LE(p - t.data(), 2 * n);
    }
  }
}

TEST(RfftTables, LargeDecompositionLevelZero) {
  // Order 14: m = 13, s = 5, rows of 2^8; twiddle matrix W^(rev_5(j)*(c0+l)).
  scoped_level at(DSP_LEVEL_GENERIC);
  dsp_rfft_spec* spec = nullptr;
  ASSERT_EQ(dsp_rfft_create(&spec, 14, DSP_RFFT_SCALE_INVERSE, 0), DSP_OK);
  const int M = 13, s = 5, r = 8;
  const float* t = spec->column_twiddles[0];
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(spec->join_twiddles, nullptr);
  // Four neighbouring columns are stored together for each j, as interleaved re, im pairs. The row
  // index enters bit-reversed: j = 1 reverses to 16, so c0 = 4 and l = 2 hold W^96.
  for (int c0 = 0; c0 < (1 << r); c0 += 4)
    for (int j = 0; j < (1 << s); ++j)
      for (int l = 0; l < 4; ++l, t += 2) {
        double re, im;
        w(1 << M, rev_bits(j, s) * (c0 + l), &re, &im);
        ASSERT_NEAR(t[0], re, kTwiddleTol);
        ASSERT_NEAR(t[1], im, kTwiddleTol);
      }
  // The column FFT table is the 32-point level-0 radix-4 table.
  std::vector<float> want(6 * 9 + 8);
  dsp_cfft_make_radix4_twiddles(DSP_LEVEL_GENERIC, 5, dsp_sine_table_1024, 10, want.data());
  for (int i = 0; i < 6 * 9; ++i) EXPECT_NEAR(spec->column_fft_twiddles[0][i], want[i], kTwiddleTol);
  dsp_rfft_destroy(spec);
  // Order 12: the flat path's join twiddles W_2048^k.
  ASSERT_EQ(dsp_rfft_create(&spec, 12, DSP_RFFT_SCALE_INVERSE, 0), DSP_OK);
  ASSERT_NE(spec->join_twiddles, nullptr);
  EXPECT_EQ(spec->column_twiddles[0], nullptr);
  for (int k = 0; k < 2048 / 4; ++k) {
    double re, im;
    w(2048, k, &re, &im);
    EXPECT_NEAR(spec->join_twiddles[2 * k], re, kTwiddleTol);
    EXPECT_NEAR(spec->join_twiddles[2 * k + 1], im, kTwiddleTol);
  }
  dsp_rfft_destroy(spec);
}

TEST(RfftTables, LargeDecompositionSimdColumns) {
  // Level 2, order 18: m = 17, s = 3 (two stages: one radix-4, one radix-2), G = 9.
  scoped_level at(DSP_LEVEL_SSE3);
  dsp_rfft_spec* spec = nullptr;
  ASSERT_EQ(dsp_rfft_create(&spec, 18, DSP_RFFT_SCALE_INVERSE, 0), DSP_OK);
  const int M = 17, s = 3, r = 14, C = 1 << (9 - s);
  const int64_t b = 1 << r;
  const float* p = spec->column_twiddles[0];
  // Checks one block of four real and four imaginary parts at p and moves p on, so the calls must
  // follow the storage order exactly.
  auto unit = [&](int log_a, int64_t x) {
    for (int l = 0; l < 4; ++l) {
      double re, im;
      w(std::ldexp(1.0, log_a), static_cast<double>(x + l), &re, &im);
      ASSERT_NEAR(p[l], re, kTwiddleTol);
      ASSERT_NEAR(p[4 + l], im, kTwiddleTol);
    }
    p += 8;
  };
  for (int64_t g = 0; g < b / C; g += 1) {
    for (int64_t u = 0; u < C / 4; ++u) {  // stage p = 0 (A = 2^(r+2)), j = 0
      const int64_t x = g * C + 4 * u;
      for (int k = 1; k <= 3; ++k, p += 8)
        for (int l = 0; l < 4; ++l) {
          double re, im;
          w(std::ldexp(1.0, r + 2), static_cast<double>(k * (x + l)), &re, &im);
          ASSERT_NEAR(p[l], re, kTwiddleTol);
          ASSERT_NEAR(p[4 + l], im, kTwiddleTol);
        }
    }
    for (int64_t j = 0; j < 4; ++j)
      for (int64_t u = 0; u < C / 4; ++u) unit(M, g * C + 4 * u + b * j);
  }
  // Each group of 64 columns takes 16 * 24 floats for the radix-4 stage and 4 * 16 * 8 for the
  // radix-2 stage, 896 in all. 256 groups make 229376, which is 2 * (131072 - 16384).
  EXPECT_EQ(p - spec->column_twiddles[0], 2 * ((int64_t{1} << M) - b));
  EXPECT_EQ(spec->work_bytes, 8 * (1 << 14));  // the rows' pass buffer outgrows the group
  dsp_rfft_destroy(spec);
}

// The largest order, at the level with the deepest SIMD recursion and at level 0.
TEST(RfftCreate, OrderTwentySevenIsAccepted) {
  // Only creation and destruction run here: at 2N bytes each, the two split tables alone come to
  // 512 MB.
  for (int level : {DSP_LEVEL_SSE41, DSP_LEVEL_GENERIC}) {
    scoped_level at(level);
    dsp_rfft_spec* spec = nullptr;
    ASSERT_EQ(dsp_rfft_create(&spec, 27, DSP_RFFT_SCALE_INVERSE, 0), DSP_OK);
    EXPECT_NE(spec->column_twiddles[1], nullptr);  // the rows decompose again
    EXPECT_EQ(spec->column_twiddles[2], nullptr);
    EXPECT_EQ(dsp_rfft_destroy(spec), DSP_OK);
  }
}
