// The nine kernels and the four launchers, run on the CPU device.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "cuda_functions.h"
#include "tessary_cuda_test.h"

// The five kernels without a launcher, declared as the module defines them.
void complex_add_vector(float2* src1, float2* src2, float2* dst, int size);
void complex_mul_vector_in_place(float2* src1dst, const float2* src2, int size);
void global_device_add_vector(float* src_data_1, float* src_data_2, float* dst_data, int size);
void global_device_add_vector_inplace(float* src_dst_data_1, float* src_data_2, int size);
void global_device_mul_scalar_in_place(float* data, float scale, int size);

namespace {

// A device block holding exactly `count` elements, so that a read or write past the end is caught by the address
// sanitizer build.
template <class T>
class device_vector {
 public:
  explicit device_vector(const std::vector<T>& values) : count_(values.size()) {
    void* block = nullptr;
    EXPECT_EQ(cudaMalloc(&block, count_ * sizeof(T)), cudaSuccess);
    data_ = static_cast<T*>(block);
    cudaMemcpy(data_, values.data(), count_ * sizeof(T), cudaMemcpyHostToDevice);
  }
  ~device_vector() { cudaFree(data_); }
  device_vector(const device_vector&) = delete;
  device_vector& operator=(const device_vector&) = delete;
  T* get() { return data_; }
  std::vector<T> read() const {
    std::vector<T> values(count_);
    cudaMemcpy(values.data(), data_, count_ * sizeof(T), cudaMemcpyDeviceToHost);
    return values;
  }

 private:
  size_t count_;
  T* data_ = nullptr;
};

// Launches one of the kernels without a launcher through the runtime's sequence, as its launcher would.
template <class... A>
void launch(void (*kernel)(A...), int n, std::type_identity_t<A>... args) {
  ASSERT_EQ(cudaConfigureCall(dim3((n + 31) / 32), dim3(32), 0, nullptr), cudaSuccess);
  size_t offset = 0;
  auto setup = [&](auto value) {
    offset = (offset + alignof(decltype(value)) - 1) / alignof(decltype(value)) * alignof(decltype(value));
    cudaSetupArgument(&value, sizeof value, offset);
    offset += sizeof value;
  };
  (setup(args), ...);
  ASSERT_EQ(cudaLaunch(kernel), cudaSuccess);
}

std::vector<float> ramp(int n, float start, float step) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = start + step * i;
  return v;
}

std::vector<float2> complex_ramp(int n, float start) {
  std::vector<float2> v(n);
  for (int i = 0; i < n; ++i) v[i] = make_float2(start + i, 0.5f * i - 3.0f);
  return v;
}

TEST(Kernels, ComplexProductOfOneAndTwoITimesThreeAndFourI) {
  device_vector<float2> a({make_float2(1, 2)}), c({make_float2(3, 4)}), dst({make_float2(0, 0)});
  launch_complex_mul_vector(a.get(), c.get(), dst.get(), 1, nullptr);
  EXPECT_FLOAT_EQ(dst.read()[0].x, -5.0f);
  EXPECT_FLOAT_EQ(dst.read()[0].y, 10.0f);
}

TEST(Kernels, ScaledSumOfTwoAndFourByHalfIsThree) {
  device_vector<float> a({2.0f}), b({4.0f}), dst({0.0f});
  launch_global_device_add_vector_mul_scalar(a.get(), b.get(), dst.get(), 0.5f, 1);
  EXPECT_FLOAT_EQ(dst.read()[0], 3.0f);
}

// Every element of buffers of exactly n elements, for sizes around the block of 32.
class LauncherSizes : public ::testing::TestWithParam<int> {};

TEST_P(LauncherSizes, EveryLauncherCoversExactlyNElements) {
  const int n = GetParam();
  {
    device_vector<float> src(ramp(n, 1.0f, 1.0f)), dst(std::vector<float>(n, -1.0f));
    launch_global_device_copy(src.get(), dst.get(), n);
    EXPECT_EQ(dst.read(), ramp(n, 1.0f, 1.0f));
  }
  {
    device_vector<float> a(ramp(n, 1.0f, 2.0f)), b(ramp(n, 3.0f, -1.0f)), dst(std::vector<float>(n, 0.0f));
    launch_global_device_add_vector_mul_scalar(a.get(), b.get(), dst.get(), 0.25f, n);
    const auto got = dst.read();
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(got[i], 0.25f * ((1.0f + 2.0f * i) + (3.0f - i))) << i;
  }
  {
    const auto av = complex_ramp(n, 1.0f), cv = complex_ramp(n, -2.0f);
    device_vector<float2> a(av), c(cv), dst{std::vector<float2>(n)};
    launch_complex_mul_vector(a.get(), c.get(), dst.get(), n, nullptr);
    const auto got = dst.read();
    for (int i = 0; i < n; ++i) {
      EXPECT_FLOAT_EQ(got[i].x, av[i].x * cv[i].x - cv[i].y * av[i].y) << i;
      EXPECT_FLOAT_EQ(got[i].y, av[i].x * cv[i].y + cv[i].x * av[i].y) << i;
    }
  }
  {
    const auto av = complex_ramp(n, 1.0f), cv = complex_ramp(n, 5.0f);
    device_vector<float2> a(av), c(cv);
    launch_complex_add_vector_in_place(a.get(), c.get(), n, nullptr);
    const auto got = a.read();
    for (int i = 0; i < n; ++i) {
      EXPECT_FLOAT_EQ(got[i].x, av[i].x + cv[i].x) << i;
      EXPECT_FLOAT_EQ(got[i].y, av[i].y + cv[i].y) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AroundOneBlock, LauncherSizes, ::testing::Values(1, 31, 32, 33, 64, 65, 1000));

TEST(Kernels, ZeroElementsLaunchNothing) {
  device_vector<float> src({1.0f}), dst({7.0f});
  device_vector<float2> a({make_float2(1, 1)}), c({make_float2(2, 2)});
  const size_t launches = tessary_cuda_launch_count();
  launch_global_device_copy(src.get(), dst.get(), 0);
  launch_global_device_add_vector_mul_scalar(src.get(), src.get(), dst.get(), 1.0f, 0);
  launch_complex_mul_vector(a.get(), c.get(), a.get(), 0, nullptr);
  launch_complex_add_vector_in_place(a.get(), c.get(), 0, nullptr);
  EXPECT_EQ(tessary_cuda_launch_count(), launches);
  EXPECT_EQ(dst.read()[0], 7.0f);
  EXPECT_EQ(a.read()[0].x, 1.0f);
}

TEST(Kernels, ThirtyThreeElementsTakeTwoBlocks) {
  device_vector<float> src(ramp(33, 0.0f, 1.0f)), dst(std::vector<float>(33, 0.0f));
  const size_t launches = tessary_cuda_launch_count();
  launch_global_device_copy(src.get(), dst.get(), 33);
  EXPECT_EQ(tessary_cuda_launch_count(), launches + 1);
  EXPECT_EQ(dst.read()[32], 32.0f);
}

TEST(Kernels, TheKernelsWithoutLaunchers) {
  const int n = 33;
  {
    const auto av = complex_ramp(n, 1.0f), bv = complex_ramp(n, 4.0f);
    device_vector<float2> a(av), b(bv), dst{std::vector<float2>(n)};
    launch(complex_add_vector, n, a.get(), b.get(), dst.get(), n);
    const auto got = dst.read();
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(got[i].y, av[i].y + bv[i].y) << i;
  }
  {
    const auto av = complex_ramp(n, 1.0f), cv = complex_ramp(n, -3.0f);
    device_vector<float2> a(av), c(cv);
    launch(complex_mul_vector_in_place, n, a.get(), static_cast<const float2*>(c.get()), n);
    const auto got = a.read();
    for (int i = 0; i < n; ++i) {
      EXPECT_FLOAT_EQ(got[i].x, av[i].x * cv[i].x - cv[i].y * av[i].y) << i;
      EXPECT_FLOAT_EQ(got[i].y, av[i].x * cv[i].y + cv[i].x * av[i].y) << i;
    }
  }
  {
    device_vector<float> a(ramp(n, 1.0f, 1.0f)), b(ramp(n, 0.5f, 0.5f)), dst{std::vector<float>(n)};
    launch(global_device_add_vector, n, a.get(), b.get(), dst.get(), n);
    const auto got = dst.read();
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(got[i], (1.0f + i) + (0.5f + 0.5f * i)) << i;
  }
  {
    device_vector<float> a(ramp(n, 1.0f, 1.0f)), b(ramp(n, 10.0f, 0.0f));
    launch(global_device_add_vector_inplace, n, a.get(), b.get(), n);
    const auto got = a.read();
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(got[i], 11.0f + i) << i;
  }
  {
    device_vector<float> a(ramp(n, 1.0f, 1.0f));
    launch(global_device_mul_scalar_in_place, n, a.get(), -2.0f, n);
    const auto got = a.read();
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(got[i], -2.0f * (1.0f + i)) << i;
  }
}

TEST(Kernels, ModuleVersion) { EXPECT_EQ(cuda_functions_version(), 2); }

}  // namespace
