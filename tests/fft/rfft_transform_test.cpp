// The real transforms at every level: spectra against double-precision references,
// round trips under each scaling flag, the half_spectrum rules of the inverse, the
// work-area rules, the statuses and the out-of-place drivers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp.h"
#include "fft_reference.h"
#include "flush_modes.h"
#include "levels.h"
#include "memory.h"
#include "noise.h"
#include "rfft_spec.h"
#include "rfft_transform_drivers.h"

namespace {

// A float buffer at a chosen byte offset from a 32-byte boundary.
struct buffer {
  explicit buffer(size_t floats, size_t offset_floats = 0) : raw(floats + 16), p(nullptr) {
    auto base = reinterpret_cast<uintptr_t>(raw.data());
    p = reinterpret_cast<float*>(((base + 31) & ~uintptr_t{31})) + offset_floats;
  }
  std::vector<float> raw;
  float* p;
};

struct spec_holder {
  spec_holder(int order, int flag) { EXPECT_EQ(dsp_rfft_create(&spec, order, flag, 0), DSP_OK); }
  ~spec_holder() {
    if (spec) dsp_rfft_destroy(spec);
  }
  int32_t work_size() const {
    int32_t b = -1;
    EXPECT_EQ(dsp_rfft_work_size(spec, &b), DSP_OK);
    return b;
  }
  dsp_rfft_spec* spec = nullptr;
};

// Reference inverse of a half_spectrum of N + 2 floats (taking Im X0 = Im X(N/2) = 0).
std::vector<double> ref_inverse(const std::vector<float>& h, size_t N) {
  return fft_ref::real_idft(fft_ref::from_interleaved(h.data(), N / 2 + 1), N);
}

// Single-precision error grows with the number of passes; x87 rounds less often.
double tolerance(int order) { return 2e-7 * (order + 2); }

using driver_fn = dsp_status(const float*, float*, const dsp_rfft_spec*, uint8_t*);
driver_fn* const kForward[DSP_LEVEL_COUNT] = {dsp_rfft_forward_generic, dsp_rfft_forward_sse2,
                                              dsp_rfft_forward_sse3, dsp_rfft_forward_ssse3,
                                              dsp_rfft_forward_sse41};
driver_fn* const kInverse[DSP_LEVEL_COUNT] = {dsp_rfft_inverse_generic, dsp_rfft_inverse_sse2,
                                              dsp_rfft_inverse_sse3, dsp_rfft_inverse_ssse3,
                                              dsp_rfft_inverse_sse41};

class RfftTransform : public AtEveryLevel {};

// Every order up to 2^20 points against the reference, forward and inverse, in place
// through the entry points with the caller's work area.
TEST_P(RfftTransform, MatchesReferenceUpToOrder20) {
  for (int order = 0; order <= 20; ++order) {
    SCOPED_TRACE(order);
    const size_t N = size_t{1} << order;
    spec_holder s(order, DSP_RFFT_SCALE_NONE);
    std::vector<uint8_t> work(static_cast<size_t>(s.work_size()));
    const std::vector<float> x = noise(N, 100 + order);
    buffer b(N + 2);
    std::copy(x.begin(), x.end(), b.p);
    ASSERT_EQ(dsp_rfft_forward_inplace(b.p, s.spec, work.empty() ? nullptr : work.data()), DSP_OK);
    EXPECT_LT(fft_ref::relative_rms_error(fft_ref::real_dft(x), b.p), tolerance(order));
    EXPECT_EQ(b.p[1], 0.0f);
    EXPECT_EQ(b.p[N + 1], 0.0f);

    std::vector<float> h = noise(N + 2, 200 + order);
    const std::vector<double> want = ref_inverse(h, N);
    std::copy(h.begin(), h.end(), b.p);
    // Floats 1 and N + 1 are not read; floats N and N + 1 are left as they were.
    b.p[1] = NAN;
    if (N >= 2) b.p[N + 1] = NAN;
    const float keep_n = b.p[N];
    ASSERT_EQ(dsp_rfft_inverse_inplace(b.p, s.spec, work.empty() ? nullptr : work.data()), DSP_OK);
    EXPECT_LT(fft_ref::relative_rms_error(want, b.p), tolerance(order));
    if (N >= 2) {
      EXPECT_EQ(b.p[N], keep_n);
      EXPECT_TRUE(std::isnan(b.p[N + 1]));
    }
  }
}

// The largest orders, with an input whose spectrum is known in closed form: two
// impulses, X[k] = a e^(-2 pi i j0 k/N) + c e^(-2 pi i j1 k/N).
// The inverse is checked by the round trip, which must return N times the input.
void check_large_order(int level, int order) {
  SCOPED_TRACE(order);
  const int64_t N = int64_t{1} << order;
  spec_holder s(order, DSP_RFFT_SCALE_NONE);
  ASSERT_NE(s.spec, nullptr);
  std::vector<uint8_t> work(static_cast<size_t>(s.work_size()));
  buffer b(static_cast<size_t>(N + 2));
  const int64_t j0 = (N / 3) | 1, j1 = N - 5;
  const double a = 0.75, c = -0.5;
  std::fill(b.p, b.p + N, 0.0f);
  b.p[j0] = static_cast<float>(a);
  b.p[j1] = static_cast<float>(c);
  ASSERT_EQ(dsp_rfft_forward_inplace(b.p, s.spec, work.data()), DSP_OK);
  double worst = 0;
  for (int64_t k = 0; k <= N / 2; ++k) {
    const double p0 = -2 * M_PI * static_cast<double>((j0 * k) % N) / static_cast<double>(N);
    const double p1 = -2 * M_PI * static_cast<double>((j1 * k) % N) / static_cast<double>(N);
    double re = a * std::cos(p0) + c * std::cos(p1), im = a * std::sin(p0) + c * std::sin(p1);
    if (k == 0 || k == N / 2) im = 0;
    const double got_re = b.p[2 * k], got_im = b.p[2 * k + 1];
    worst = std::max(worst, std::hypot(got_re - re, got_im - im));
  }
  EXPECT_LT(worst, 1e-6 * (order + 2)) << "level " << level;
  ASSERT_EQ(dsp_rfft_inverse_inplace(b.p, s.spec, work.data()), DSP_OK);
  double worst_t = 0;
  for (int64_t j = 0; j < N; ++j) {
    const double want = (j == j0 ? a : 0) + (j == j1 ? c : 0);
    worst_t = std::max(worst_t, std::fabs(b.p[j] / static_cast<double>(N) - want));
  }
  EXPECT_LT(worst_t, 1e-5) << "level " << level;
}

TEST_P(RfftTransform, LargeOrdersMatchClosedForm) {
  for (int order = 21; order <= 25; ++order) check_large_order(level(), order);
}

// 2^26 and 2^27 points take 0.5 to 1 GB each (buffer and column twiddles), so they
// run at a few levels only: level 2's rows first decompose again at order 26, the
// top level's at order 27.
TEST(RfftTransformLargest, Orders26And27) {
  const struct {
    int level, order;
  } cases[] = {{DSP_LEVEL_SSE3, 26}, {DSP_LEVEL_SSE41, 26}, {DSP_LEVEL_SSE41, 27}};
  for (const auto& c : cases) {
    scoped_level at(c.level);
    check_large_order(c.level, c.order);
  }
}

// Round trips under each flag, at the boundary orders of every size class.
TEST_P(RfftTransform, RoundTripUnderEachFlag) {
  const std::vector<int> orders =
      level() == 0 ? std::vector<int>{0, 1, 2, 5, 6, 7, 11, 12, 13, 14, 15}
                   : std::vector<int>{0, 1, 4, 5, 6, 7, 15, 16, 17, 18, 19, 20};
  struct flag_case {
    int flag;
    double gain;  // the round trip's result over the input, as a power of N
  };
  const flag_case flags[] = {{DSP_RFFT_SCALE_FORWARD, 0}, {DSP_RFFT_SCALE_INVERSE, 0},
                             {DSP_RFFT_SCALE_SQRT, 0}, {DSP_RFFT_SCALE_NONE, 1}};
  for (int order : orders) {
    for (const flag_case& f : flags) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " flag " << f.flag);
      const size_t N = size_t{1} << order;
      spec_holder s(order, f.flag);
      const std::vector<float> x = noise(N, 300 + order);
      buffer b(N + 2);
      std::copy(x.begin(), x.end(), b.p);
      ASSERT_EQ(dsp_rfft_forward_inplace(b.p, s.spec, nullptr), DSP_OK);
      ASSERT_EQ(dsp_rfft_inverse_inplace(b.p, s.spec, nullptr), DSP_OK);
      std::vector<double> want(N);
      for (size_t j = 0; j < N; ++j) want[j] = x[j] * std::pow(static_cast<double>(N), f.gain);
      EXPECT_LT(fft_ref::relative_rms_error(want, b.p), 2 * tolerance(order));
    }
  }
}

TEST_P(RfftTransform, SmallestSizes) {
  {
    spec_holder s(0, DSP_RFFT_SCALE_NONE);
    float b[2] = {3.5f, 9.0f};
    ASSERT_EQ(dsp_rfft_forward_inplace(b, s.spec, nullptr), DSP_OK);
    EXPECT_EQ(b[0], 3.5f);
    EXPECT_EQ(b[1], 0.0f);
    b[1] = NAN;
    ASSERT_EQ(dsp_rfft_inverse_inplace(b, s.spec, nullptr), DSP_OK);
    EXPECT_EQ(b[0], 3.5f);
    EXPECT_TRUE(std::isnan(b[1]));
  }
  {
    spec_holder s(1, DSP_RFFT_SCALE_NONE);
    float b[4] = {2.0f, 5.0f, 7.0f, 7.0f};
    ASSERT_EQ(dsp_rfft_forward_inplace(b, s.spec, nullptr), DSP_OK);
    EXPECT_EQ(b[0], 7.0f);
    EXPECT_EQ(b[1], 0.0f);
    EXPECT_EQ(b[2], -3.0f);
    EXPECT_EQ(b[3], 0.0f);
  }
}

// The caller's area is used from its first 32-byte boundary and never beyond the
// size dsp_rfft_work_size reports; any placement gives the same bits as none.
TEST_P(RfftTransform, WorkAreaPlacementDoesNotMatter) {
  const std::vector<int> orders = level() == 0 ? std::vector<int>{14, 16, 20} : std::vector<int>{7, 15, 17, 19, 20};
  for (int order : orders) {
    SCOPED_TRACE(order);
    const size_t N = size_t{1} << order;
    spec_holder s(order, DSP_RFFT_SCALE_INVERSE);
    const int32_t size = s.work_size();
    ASSERT_GT(size, 0);
    const std::vector<float> x = noise(N, 400 + order);
    buffer ref(N + 2);
    std::copy(x.begin(), x.end(), ref.p);
    ASSERT_EQ(dsp_rfft_forward_inplace(ref.p, s.spec, nullptr), DSP_OK);
    for (int offset : {0, 4, 8, 20, 31}) {
      SCOPED_TRACE(offset);
      std::vector<uint8_t> raw(size + 64 + 64, 0xA5);
      uint8_t* area = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw.data()) + 31) & ~uintptr_t{31}) +
                      offset;
      const size_t tail = static_cast<size_t>(area - raw.data()) + size;
      buffer b(N + 2);
      std::copy(x.begin(), x.end(), b.p);
      ASSERT_EQ(dsp_rfft_forward_inplace(b.p, s.spec, area), DSP_OK);
      EXPECT_EQ(std::memcmp(b.p, ref.p, (N + 2) * sizeof(float)), 0);
      for (size_t i = tail; i < raw.size(); ++i) ASSERT_EQ(raw[i], 0xA5) << "byte " << i - tail << " past the area";
      for (uint8_t* q = raw.data(); q < area; ++q) ASSERT_EQ(*q, 0xA5);
    }
  }
}

// A buffer at any float alignment transforms like an aligned one.
TEST_P(RfftTransform, UnalignedBufferGivesSameSpectrum) {
  for (int order : {6, 9, 13, 16, 18}) {
    SCOPED_TRACE(order);
    const size_t N = size_t{1} << order;
    spec_holder s(order, DSP_RFFT_SCALE_NONE);
    const std::vector<float> x = noise(N, 500 + order);
    buffer a(N + 2), u(N + 2, 1);
    std::copy(x.begin(), x.end(), a.p);
    std::copy(x.begin(), x.end(), u.p);
    ASSERT_EQ(dsp_rfft_forward_inplace(a.p, s.spec, nullptr), DSP_OK);
    ASSERT_EQ(dsp_rfft_forward_inplace(u.p, s.spec, nullptr), DSP_OK);
    EXPECT_LT(fft_ref::relative_rms_error(fft_ref::real_dft(x), u.p), tolerance(order));
    ASSERT_EQ(dsp_rfft_inverse_inplace(a.p, s.spec, nullptr), DSP_OK);
    ASSERT_EQ(dsp_rfft_inverse_inplace(u.p, s.spec, nullptr), DSP_OK);
    std::vector<double> want(x.begin(), x.end());
    for (double& v : want) v *= static_cast<double>(N);
    EXPECT_LT(fft_ref::relative_rms_error(want, u.p), 2 * tolerance(order));
  }
}

void* refuse_allocation(size_t) { return nullptr; }

// With no work area and no memory to make one, nothing is written.
TEST_P(RfftTransform, NoMemoryLeavesBufferUnchanged) {
  const int order = level() == 0 ? 14 : 10;
  spec_holder s(order, DSP_RFFT_SCALE_NONE);
  const size_t N = size_t{1} << order;
  std::vector<float> b = noise(N + 2, 600);
  const std::vector<float> before = b;
  auto saved = dsp_allocator_hooks.allocate;
  dsp_allocator_hooks.allocate = refuse_allocation;
  const dsp_status fwd = dsp_rfft_forward_inplace(b.data(), s.spec, nullptr);
  const dsp_status inv = dsp_rfft_inverse_inplace(b.data(), s.spec, nullptr);
  dsp_allocator_hooks.allocate = saved;
  EXPECT_EQ(fwd, DSP_ERR_NO_MEMORY);
  EXPECT_EQ(inv, DSP_ERR_NO_MEMORY);
  EXPECT_EQ(std::memcmp(b.data(), before.data(), b.size() * sizeof(float)), 0);
  // Orders that need no work area never allocate.
  spec_holder small(4, DSP_RFFT_SCALE_NONE);
  dsp_allocator_hooks.allocate = refuse_allocation;
  const dsp_status st = dsp_rfft_forward_inplace(b.data(), small.spec, nullptr);
  dsp_allocator_hooks.allocate = saved;
  EXPECT_EQ(st, DSP_OK);
}

TEST_P(RfftTransform, StatusOrder) {
  spec_holder s(8, DSP_RFFT_SCALE_NONE);
  std::vector<float> b(258, 1.0f);
  EXPECT_EQ(dsp_rfft_forward_inplace(nullptr, nullptr, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_rfft_inverse_inplace(nullptr, nullptr, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_rfft_forward_inplace(b.data(), s.spec, nullptr), DSP_OK);
  // A foreign tag is refused before the buffer is looked at.
  alignas(32) int32_t foreign[64] = {7};
  const auto* bad = reinterpret_cast<const dsp_rfft_spec*>(foreign);
  EXPECT_EQ(dsp_rfft_forward_inplace(nullptr, bad, nullptr), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(dsp_rfft_inverse_inplace(nullptr, bad, nullptr), DSP_ERR_TAG_MISMATCH);
  EXPECT_EQ(dsp_rfft_forward_inplace(nullptr, s.spec, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(dsp_rfft_inverse_inplace(nullptr, s.spec, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(kForward[level()](b.data(), nullptr, s.spec, nullptr), DSP_ERR_NULL);
  EXPECT_EQ(kInverse[level()](nullptr, b.data(), s.spec, nullptr), DSP_ERR_NULL);
}

// The drivers with two buffers give the in-place bits and leave the source alone.
TEST_P(RfftTransform, DriversOutOfPlace) {
  const std::vector<int> orders = level() == 0 ? std::vector<int>{3, 6, 9, 12, 13, 15, 18}
                                               : std::vector<int>{3, 5, 6, 10, 15, 16, 17, 18, 19, 20, 21, 22};
  for (int order : orders) {
    SCOPED_TRACE(order);
    const size_t N = size_t{1} << order;
    spec_holder s(order, DSP_RFFT_SCALE_SQRT);
    const std::vector<float> x = noise(N + 2, 700 + order);
    buffer in_place(N + 2), src(N + 2), dst(N + 2);
    std::copy(x.begin(), x.end(), in_place.p);
    std::copy(x.begin(), x.end(), src.p);
    ASSERT_EQ(kForward[level()](in_place.p, in_place.p, s.spec, nullptr), DSP_OK);
    ASSERT_EQ(kForward[level()](src.p, dst.p, s.spec, nullptr), DSP_OK);
    EXPECT_EQ(std::memcmp(src.p, x.data(), N * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(dst.p, in_place.p, (N + 2) * sizeof(float)), 0);
    std::copy(in_place.p, in_place.p + N + 2, src.p);
    ASSERT_EQ(kInverse[level()](in_place.p, in_place.p, s.spec, nullptr), DSP_OK);
    ASSERT_EQ(kInverse[level()](src.p, dst.p, s.spec, nullptr), DSP_OK);
    EXPECT_EQ(std::memcmp(dst.p, in_place.p, N * sizeof(float)), 0);
    std::vector<double> want(x.begin(), x.begin() + N);
    EXPECT_LT(fft_ref::relative_rms_error(want, dst.p), 2 * tolerance(order));
  }
}

// Level 0 runs on the x87 unit, so the flush modes that the audio callback switches on
// leave a subnormal impulse alone in every size class: a real kernel (order 4), the
// complex kernel (6), bit reversal and radix-4 passes (7), the large decomposition (12).
TEST(RfftLevelZero, SubnormalImpulseSurvivesTheFlushModes) {
  scoped_level level(DSP_LEVEL_GENERIC);
  const float x0 = 1e-39f;
  for (int order : {4, 6, 7, 12}) {
    SCOPED_TRACE(order);
    const size_t N = size_t{1} << order;
    const volatile float n_x0 = static_cast<float>(N) * x0;  // formed before the modes are on
    spec_holder s(order, DSP_RFFT_SCALE_NONE);
    std::vector<uint8_t> work(static_cast<size_t>(s.work_size()));
    std::vector<float> b(N + 2, 0.0f);
    b[0] = x0;
    flush_modes_on modes;
    ASSERT_TRUE(modes.on());
    ASSERT_EQ(dsp_rfft_forward_inplace(b.data(), s.spec, work.data()), DSP_OK);
    for (size_t k = 0; k <= N / 2; ++k) {
      ASSERT_EQ(std::bit_cast<uint32_t>(b[2 * k]), std::bit_cast<uint32_t>(x0)) << "bin " << k;
      ASSERT_EQ(std::bit_cast<uint32_t>(b[2 * k + 1]) & 0x7fffffffu, 0u) << "bin " << k;
    }
    // Every bin x0 comes back as N x0 at sample 0, exactly, since no twiddle touches it;
    // the other samples keep at most a few units of the last place of the subnormals.
    // (Bits, not floats, are compared: the flush modes would zero a comparison here.)
    ASSERT_EQ(dsp_rfft_inverse_inplace(b.data(), s.spec, work.data()), DSP_OK);
    EXPECT_EQ(std::bit_cast<uint32_t>(b[0]), std::bit_cast<uint32_t>(n_x0));
    for (size_t j = 1; j < N; ++j) ASSERT_LE(std::bit_cast<uint32_t>(b[j]) & 0x7fffffffu, 8u) << "sample " << j;
  }
}

TESSARY_AT_EVERY_LEVEL(RfftTransform);

}  // namespace
