// The CPU device's real FFTs against a double-precision DFT.
#include <gtest/gtest.h>

#include <cuda_runtime.h>
#include <cufft.h>
#include <cufft_test.h>
#include <tessary_cuda_test.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "fft_reference.h"

namespace {

using fft_ref::cd;

// A device block with room for the larger of the two layouts, used at a byte offset.
class Buffer {
 public:
  Buffer(size_t bytes, size_t offset) {
    EXPECT_EQ(cudaMalloc(&base_, bytes + 64), cudaSuccess);
    p_ = static_cast<char*>(base_) + offset;
  }
  ~Buffer() { cudaFree(base_); }
  template <class T>
  T* as() const {
    return reinterpret_cast<T*>(p_);
  }

 private:
  void* base_ = nullptr;
  char* p_ = nullptr;
};

// Runs the forward transform of N random samples on `plan`, in place or out of place, at a byte offset, and
// compares it with the DFT.
void expect_forward_matches_the_dft(cufftHandle plan, int N, bool in_place, size_t offset) {
  std::mt19937 rng(N);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> x(static_cast<size_t>(N));
  double energy = 0;
  for (float& v : x) {
    v = u(rng);
    energy += static_cast<double>(v) * v;
  }
  const size_t spectrum = static_cast<size_t>(N / 2 + 1);
  Buffer in(spectrum * sizeof(cufftComplex), offset);
  Buffer out_of_place(spectrum * sizeof(cufftComplex), offset);
  ASSERT_EQ(cudaMemcpy(in.as<float>(), x.data(), x.size() * sizeof(float), cudaMemcpyHostToDevice), cudaSuccess);
  cufftComplex* out = in_place ? in.as<cufftComplex>() : out_of_place.as<cufftComplex>();

  ASSERT_EQ(cufftExecR2C(plan, in.as<cufftReal>(), out), CUFFT_SUCCESS);
  std::vector<cufftComplex> got(spectrum);
  ASSERT_EQ(cudaMemcpy(got.data(), out, spectrum * sizeof(cufftComplex), cudaMemcpyDeviceToHost), cudaSuccess);
  const std::vector<cd> want = fft_ref::real_dft(x);
  const double tol = 2e-6 * std::log2(N) * std::sqrt(energy);
  double worst = 0;
  for (size_t k = 0; k < spectrum; ++k) worst = std::max(worst, std::abs(cd(got[k].x, got[k].y) - want[k]));
  EXPECT_LT(worst, tol);
  if (!in_place) {
    std::vector<float> kept(x.size());
    cudaMemcpy(kept.data(), in.as<float>(), kept.size() * sizeof(float), cudaMemcpyDeviceToHost);
    EXPECT_EQ(kept, x) << "the forward transform keeps its input";
  }
}

// Runs the inverse transform of a random Hermitian spectrum on `plan` and compares it with N times the inverse
// DFT.
void expect_inverse_matches_the_dft(cufftHandle plan, int N, bool in_place, size_t offset) {
  std::mt19937 rng(N + 1);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  const size_t spectrum = static_cast<size_t>(N / 2 + 1);
  std::vector<cufftComplex> X(spectrum);
  std::vector<cd> Xd(spectrum);
  double energy = 0;
  for (size_t k = 0; k < spectrum; ++k) {
    X[k] = make_float2(u(rng), u(rng));
    if (k == 0 || (N % 2 == 0 && k == spectrum - 1)) X[k].y = 0;
    Xd[k] = cd(X[k].x, X[k].y);
    energy += std::norm(Xd[k]);
  }
  Buffer in(spectrum * sizeof(cufftComplex), offset);
  Buffer out_of_place(spectrum * sizeof(cufftComplex), offset);
  ASSERT_EQ(cudaMemcpy(in.as<cufftComplex>(), X.data(), spectrum * sizeof(cufftComplex), cudaMemcpyHostToDevice),
            cudaSuccess);
  cufftReal* out = in_place ? in.as<cufftReal>() : out_of_place.as<cufftReal>();

  ASSERT_EQ(cufftExecC2R(plan, in.as<cufftComplex>(), out), CUFFT_SUCCESS);
  std::vector<float> got(static_cast<size_t>(N));
  ASSERT_EQ(cudaMemcpy(got.data(), out, got.size() * sizeof(float), cudaMemcpyDeviceToHost), cudaSuccess);
  const std::vector<double> want = fft_ref::real_idft(Xd, N);
  const double tol = 4e-6 * std::log2(N) * std::sqrt(2.0 * energy * N);
  double worst = 0;
  for (size_t n = 0; n < got.size(); ++n) worst = std::max(worst, std::abs(got[n] - want[n]));
  EXPECT_LT(worst, tol);
}

// True once the planner thread has measured every shape in use; false after a generous deadline.
bool measured_plans_ready() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (tessary_cufft_planning_pending() != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// (N, in place, byte offset of the data)
class Fft : public ::testing::TestWithParam<std::tuple<int, bool, size_t>> {
 protected:
  void SetUp() override { plans0_ = tessary_cufft_live_plans(); }
  void TearDown() override { EXPECT_EQ(tessary_cufft_live_plans(), plans0_); }
  size_t plans0_ = 0;
};

// A new shape's first transforms run on FFTW's estimate, through aligned copies where the placement needs them.
TEST_P(Fft, ForwardMatchesTheDft) {
  const auto [N, in_place, offset] = GetParam();
  cufftHandle plan = 0;
  ASSERT_EQ(cufftPlan1d(&plan, N, CUFFT_R2C, 1), CUFFT_SUCCESS);
  EXPECT_NE(plan, 0u);
  expect_forward_matches_the_dft(plan, N, in_place, offset);
  EXPECT_EQ(cufftDestroy(plan), CUFFT_SUCCESS);
}

TEST_P(Fft, InverseIsUnnormalised) {
  const auto [N, in_place, offset] = GetParam();
  cufftHandle plan = 0;
  ASSERT_EQ(cufftPlan1d(&plan, N, CUFFT_C2R, 1), CUFFT_SUCCESS);
  expect_inverse_matches_the_dft(plan, N, in_place, offset);
  EXPECT_EQ(cufftDestroy(plan), CUFFT_SUCCESS);
}

// Once FFTW's plan is measured, every placement runs on it, in place and misaligned ones through aligned copies.
using MeasuredFft = Fft;

TEST_P(MeasuredFft, ForwardAndInverseMatchTheDft) {
  const auto [N, in_place, offset] = GetParam();
  cufftHandle forward = 0, inverse = 0;
  ASSERT_EQ(cufftPlan1d(&forward, N, CUFFT_R2C, 1), CUFFT_SUCCESS);
  ASSERT_EQ(cufftPlan1d(&inverse, N, CUFFT_C2R, 1), CUFFT_SUCCESS);
  ASSERT_TRUE(measured_plans_ready());
  expect_forward_matches_the_dft(forward, N, in_place, offset);
  expect_inverse_matches_the_dft(inverse, N, in_place, offset);
  EXPECT_EQ(cufftDestroy(forward), CUFFT_SUCCESS);
  EXPECT_EQ(cufftDestroy(inverse), CUFFT_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Fft,
                         ::testing::Combine(::testing::Values(2, 128, 600, 1025, 4096), ::testing::Bool(),
                                            ::testing::Values(size_t{0}, size_t{8}, size_t{4})));
// An odd length, and the engine's at 8192 taps.
INSTANTIATE_TEST_SUITE_P(Lengths, MeasuredFft,
                         ::testing::Combine(::testing::Values(601, 4096), ::testing::Bool(),
                                            ::testing::Values(size_t{0}, size_t{8}, size_t{4})));

TEST(FftErrors, RefusedRequestsMakeNoPlan) {
  const size_t before = tessary_cufft_live_plans();
  cufftHandle plan = 77;
  EXPECT_EQ(cufftPlan1d(&plan, 1, CUFFT_R2C, 1), CUFFT_INVALID_SIZE);
  EXPECT_EQ(cufftPlan1d(&plan, 64, CUFFT_C2C, 1), CUFFT_INVALID_TYPE);
  EXPECT_EQ(cufftPlan1d(&plan, 64, CUFFT_R2C, 2), CUFFT_INVALID_VALUE);
  EXPECT_EQ(cufftPlan1d(nullptr, 64, CUFFT_R2C, 1), CUFFT_INVALID_VALUE);
  EXPECT_EQ(plan, 77u);
  EXPECT_EQ(cufftDestroy(0), CUFFT_INVALID_PLAN);
  EXPECT_EQ(cufftDestroy(123456), CUFFT_INVALID_PLAN);

  ASSERT_EQ(cufftPlan1d(&plan, 64, CUFFT_C2R, 1), CUFFT_SUCCESS);
  std::vector<float> data(66);
  EXPECT_EQ(cufftExecR2C(plan, data.data(), reinterpret_cast<cufftComplex*>(data.data())), CUFFT_INVALID_PLAN);
  // Overlapping without coinciding is refused rather than transformed into garbage.
  EXPECT_EQ(cufftExecC2R(plan, reinterpret_cast<cufftComplex*>(data.data()), data.data() + 2), CUFFT_EXEC_FAILED);
  EXPECT_EQ(cufftDestroy(plan), CUFFT_SUCCESS);
  EXPECT_EQ(cufftDestroy(plan), CUFFT_INVALID_PLAN);
  EXPECT_EQ(cufftExecC2R(plan, reinterpret_cast<cufftComplex*>(data.data()), data.data()), CUFFT_INVALID_PLAN);
  EXPECT_EQ(tessary_cufft_live_plans(), before);
}

TEST(FftErrors, FailureSwitchFailsTheNthPlan) {
  tessary_cuda_reset_faults();
  const size_t before = tessary_cufft_live_plans();
  tessary_cuda_fail_nth(TESSARY_FAULT_PLAN, 2);
  cufftHandle a = 0, b = 0, c = 0;
  EXPECT_EQ(cufftPlan1d(&a, 1024, CUFFT_R2C, 1), CUFFT_SUCCESS);
  EXPECT_EQ(cufftPlan1d(&b, 1024, CUFFT_C2R, 1), CUFFT_ALLOC_FAILED);
  EXPECT_EQ(cufftPlan1d(&c, 1024, CUFFT_C2R, 1), CUFFT_SUCCESS);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(tessary_cufft_live_plans(), before + 2);
  EXPECT_EQ(cufftDestroy(a), CUFFT_SUCCESS);
  EXPECT_EQ(cufftDestroy(c), CUFFT_SUCCESS);
}

// Engines create and destroy their plans on their own threads while others transform.
TEST(FftThreads, PlansAndTransformsFromManyThreads) {
  auto work = [](int seed, bool* ok) {
    bool good = true;
    std::vector<float> buf(2 * (1000 / 2 + 1) + 2);
    for (int round = 0; round < 30 && good; ++round) {
      const int N = 64 + 2 * ((seed * 37 + round * 11) % 400);
      cufftHandle f = 0, i = 0;
      good = cufftPlan1d(&f, N, CUFFT_R2C, 1) == CUFFT_SUCCESS && cufftPlan1d(&i, N, CUFFT_C2R, 1) == CUFFT_SUCCESS;
      if (good) {
        std::vector<float> x(static_cast<size_t>(N));
        for (int n = 0; n < N; ++n) x[static_cast<size_t>(n)] = static_cast<float>((n * seed) % 17) - 8.0f;
        std::memcpy(buf.data(), x.data(), x.size() * sizeof(float));
        auto* spectrum = reinterpret_cast<cufftComplex*>(buf.data());
        good = cufftExecR2C(f, buf.data(), spectrum) == CUFFT_SUCCESS && cufftExecC2R(i, spectrum, buf.data()) == CUFFT_SUCCESS;
        for (int n = 0; n < N && good; ++n) good = std::fabs(buf[static_cast<size_t>(n)] / N - x[static_cast<size_t>(n)]) < 1e-3f;
      }
      if (f) good = cufftDestroy(f) == CUFFT_SUCCESS && good;
      if (i) good = cufftDestroy(i) == CUFFT_SUCCESS && good;
    }
    *ok = good;
  };
  bool ok[4] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t + 1, &ok[t]);
  for (auto& t : threads) t.join();
  for (bool o : ok) EXPECT_TRUE(o);
}

// An engine's ring slots, in place at both alignments, transformed block after block while the planner thread
// measures the plans and puts them in: every round trip stays right, before, across and after the change.
TEST(FftThreads, TransformsStayRightWhileTheirPlansAreMeasured) {
  const int N = 512;  // a length no other test plans
  const size_t floats = 2 * (N / 2 + 1);
  cufftHandle forward = 0, inverse = 0;
  ASSERT_EQ(cufftPlan1d(&forward, N, CUFFT_R2C, 1), CUFFT_SUCCESS);
  ASSERT_EQ(cufftPlan1d(&inverse, N, CUFFT_C2R, 1), CUFFT_SUCCESS);
  Buffer ring(2 * floats * sizeof(float) + 8, 0);
  float* slots[2] = {ring.as<float>(), ring.as<float>() + floats + 2};  // 16-byte aligned, then 8 bytes past
  Buffer time(N * sizeof(float), 0);
  std::vector<float> x(static_cast<size_t>(N)), y(static_cast<size_t>(N));
  for (int n = 0; n < N; ++n) x[static_cast<size_t>(n)] = static_cast<float>((n * 7919) % 1000) / 500.0f - 1.0f;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  int rounds_after = 0;
  for (int round = 0; rounds_after < 4 && std::chrono::steady_clock::now() < deadline; ++round) {
    if (tessary_cufft_planning_pending() == 0) ++rounds_after;
    float* slot = slots[round % 2];
    ASSERT_EQ(cudaMemcpy(slot, x.data(), N * sizeof(float), cudaMemcpyHostToDevice), cudaSuccess);
    auto* spectrum = reinterpret_cast<cufftComplex*>(slot);
    ASSERT_EQ(cufftExecR2C(forward, slot, spectrum), CUFFT_SUCCESS);
    ASSERT_EQ(cufftExecC2R(inverse, spectrum, time.as<float>()), CUFFT_SUCCESS);
    ASSERT_EQ(cudaMemcpy(y.data(), time.as<float>(), N * sizeof(float), cudaMemcpyDeviceToHost), cudaSuccess);
    for (int n = 0; n < N; ++n)
      ASSERT_NEAR(y[static_cast<size_t>(n)] / N, x[static_cast<size_t>(n)], 1e-5) << "round " << round << " n " << n;
  }
  EXPECT_EQ(rounds_after, 4) << "the plans were still being measured at the deadline";
  EXPECT_EQ(cufftDestroy(forward), CUFFT_SUCCESS);
  EXPECT_EQ(cufftDestroy(inverse), CUFFT_SUCCESS);
}

}  // namespace
