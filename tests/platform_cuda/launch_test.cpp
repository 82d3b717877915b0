// Kernel launches on the CPU device: grids over odd sizes, barriers, registration by name.
#include <gtest/gtest.h>

#include <cuda_runtime.h>
#include <tessary_cuda_test.h>

#include <thread>
#include <utility>
#include <vector>

#include "test_kernels.h"

extern const std::pair<const char*, const void*> registered_symbols[9];

namespace {

unsigned blocks_for(int n) { return static_cast<unsigned>((n + 31) / 32); }

// Device buffers of n floats filled from the host, released at the end.
class DeviceFloats {
 public:
  explicit DeviceFloats(const std::vector<float>& host) : n_(host.size()) {
    EXPECT_EQ(cudaMalloc(reinterpret_cast<void**>(&p_), bytes()), cudaSuccess);
    if (n_) {
      EXPECT_EQ(cudaMemcpy(p_, host.data(), bytes(), cudaMemcpyHostToDevice), cudaSuccess);
    }
  }
  ~DeviceFloats() { cudaFree(p_); }
  std::vector<float> read() const {
    std::vector<float> host(n_);
    if (n_) {
      EXPECT_EQ(cudaMemcpy(host.data(), p_, bytes(), cudaMemcpyDeviceToHost), cudaSuccess);
    }
    return host;
  }
  float* get() const { return p_; }
  size_t bytes() const { return n_ * sizeof(float); }

 private:
  size_t n_;
  float* p_ = nullptr;
};

std::vector<float> ramp(int n, float start) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = start + static_cast<float>(i);
  return v;
}

class Launch : public ::testing::TestWithParam<int> {};

// A thread reads the element another thread staged: right only when all threads of the block
// staged before any passed the barrier. Buffers hold exactly n elements, so a thread beyond n
// that touched memory would show under the address sanitizer.
TEST_P(Launch, StagedReversalSeesEveryThreadsElement) {
  const int n = GetParam();
  const std::vector<float> input = ramp(n, 1.0f);
  DeviceFloats in(input);
  DeviceFloats out(std::vector<float>(static_cast<size_t>(n), 0.0f));
  const size_t before = tessary_cuda_launch_count();
  ASSERT_EQ(launch(reverse_in_block, blocks_for(n), 32, nullptr, in.get(), out.get(), n), cudaSuccess);
  EXPECT_EQ(tessary_cuda_launch_count() - before, n > 0 ? 1u : 0u);
  const std::vector<float> result = out.read();
  for (int i = 0; i < n; ++i) {
    const int j = (i / 32) * 32 + (31 - i % 32);
    EXPECT_EQ(result[static_cast<size_t>(i)], j < n ? input[static_cast<size_t>(j)] : -1.0f) << "i=" << i;
  }
}

// Blocks of one warp run as one loop over the grid's elements, other widths block by block: both give every
// element its own indices.
TEST_P(Launch, IndicesCoverTheGrid) {
  const int n = GetParam();
  for (const int width : {32, 48}) {
    const unsigned blocks = static_cast<unsigned>((n + width - 1) / width);
    std::vector<int> host(static_cast<size_t>(4 * n), -7);
    int* dev = nullptr;
    ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&dev), host.size() * sizeof(int) + 1), cudaSuccess);
    ASSERT_EQ(launch(record_indices, blocks, static_cast<unsigned>(width), nullptr, dev, n), cudaSuccess);
    if (n) {
      ASSERT_EQ(cudaMemcpy(host.data(), dev, host.size() * sizeof(int), cudaMemcpyDeviceToHost), cudaSuccess);
    }
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(host[4 * i + 0], i / width) << "width " << width;
      EXPECT_EQ(host[4 * i + 1], i % width) << "width " << width;
      EXPECT_EQ(host[4 * i + 2], width);
      EXPECT_EQ(host[4 * i + 3], static_cast<int>(blocks));
    }
    cudaFree(dev);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Launch, ::testing::Values(0, 1, 32, 33, 95, 513));

TEST(LaunchKernels, EngineShapedKernelsComputeTheirElements) {
  std::vector<float2> a(33), c(33);
  for (int i = 0; i < 33; ++i) {
    a[i] = make_float2(1.0f + i, 2.0f);
    c[i] = make_float2(3.0f, 4.0f - i);
  }
  a[0] = make_float2(1, 2);
  c[0] = make_float2(3, 4);
  float2 *da, *dc, *dd;
  const size_t bytes = 33 * sizeof(float2);
  ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&da), bytes), cudaSuccess);
  ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&dc), bytes), cudaSuccess);
  ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&dd), bytes), cudaSuccess);
  cudaMemcpy(da, a.data(), bytes, cudaMemcpyHostToDevice);
  cudaMemcpy(dc, c.data(), bytes, cudaMemcpyHostToDevice);
  cudaStream_t stream;
  ASSERT_EQ(cudaStreamCreate(&stream), cudaSuccess);
  ASSERT_EQ(launch(complex_mul_vector, 2, 32, stream, da, dc, dd, 33), cudaSuccess);
  std::vector<float2> d(33);
  cudaMemcpy(d.data(), dd, bytes, cudaMemcpyDeviceToHost);
  EXPECT_EQ(d[0].x, -5.0f);
  EXPECT_EQ(d[0].y, 10.0f);
  for (int i = 1; i < 33; ++i) {
    EXPECT_FLOAT_EQ(d[i].x, a[i].x * c[i].x - c[i].y * a[i].y);
    EXPECT_FLOAT_EQ(d[i].y, a[i].x * c[i].y + c[i].x * a[i].y);
  }
  ASSERT_EQ(launch(complex_add_vector_in_place, 2, 32, stream, dd, da, 33), cudaSuccess);
  cudaMemcpy(d.data(), dd, bytes, cudaMemcpyDeviceToHost);
  EXPECT_EQ(d[0].x, -4.0f);
  EXPECT_EQ(d[0].y, 12.0f);
  EXPECT_EQ(cudaStreamDestroy(stream), cudaSuccess);

  // Scale 0.5 of 2 + 4 is 3; the float scale sits between pointers and the count.
  DeviceFloats twos(std::vector<float>(33, 2.0f)), fours(std::vector<float>(33, 4.0f)), out(std::vector<float>(33));
  ASSERT_EQ(launch(global_device_add_vector_mul_scalar, 2, 32, nullptr, twos.get(), fours.get(), out.get(), 0.5f, 33),
            cudaSuccess);
  for (float v : out.read()) EXPECT_EQ(v, 3.0f);
  cudaFree(da);
  cudaFree(dc);
  cudaFree(dd);
}

TEST(LaunchKernels, SymbolsCarryTheRegisteredNames) {
  const void* kernels[9] = {
      reinterpret_cast<const void*>(&complex_add_vector),
      reinterpret_cast<const void*>(&complex_add_vector_in_place),
      reinterpret_cast<const void*>(&complex_mul_vector),
      reinterpret_cast<const void*>(&complex_mul_vector_in_place),
      reinterpret_cast<const void*>(&global_device_copy),
      reinterpret_cast<const void*>(&global_device_add_vector),
      reinterpret_cast<const void*>(&global_device_add_vector_mul_scalar),
      reinterpret_cast<const void*>(&global_device_add_vector_inplace),
      reinterpret_cast<const void*>(&global_device_mul_scalar_in_place),
  };
  for (int k = 0; k < 9; ++k) EXPECT_EQ(registered_symbols[k].second, kernels[k]) << registered_symbols[k].first;
}

void stand_in_stub(float*, float*, int) {}
void unknown_stub(float*, float*, int) {}

// The device code is found by the name a host stub is registered under, not by the stub.
TEST(LaunchRegistration, HostStubRunsTheKernelOfItsName) {
  ASSERT_TRUE(test_kernels_reregister(reinterpret_cast<const void*>(&stand_in_stub), "_Z18global_device_copyPfS_i"));
  ASSERT_TRUE(test_kernels_reregister(reinterpret_cast<const void*>(&unknown_stub), "_Z7missingPfS_i"));
  DeviceFloats src(ramp(40, 5.0f)), dst(std::vector<float>(40, 0.0f));
  EXPECT_EQ(launch(stand_in_stub, 2, 32, nullptr, src.get(), dst.get(), 40), cudaSuccess);
  EXPECT_EQ(dst.read(), ramp(40, 5.0f));
  EXPECT_EQ(launch(unknown_stub, 2, 32, nullptr, src.get(), dst.get(), 40), cudaErrorInvalidDeviceFunction);
  EXPECT_EQ(cudaGetLastError(), cudaErrorInvalidDeviceFunction);
  EXPECT_EQ(cudaGetLastError(), cudaSuccess);
  test_kernels_unregister_extra();
  EXPECT_EQ(launch(stand_in_stub, 2, 32, nullptr, src.get(), dst.get(), 40), cudaErrorInvalidDeviceFunction);
  cudaGetLastError();
}

TEST(LaunchErrors, RefusedLaunchesRunNothing) {
  DeviceFloats data(std::vector<float>(32, 1.0f));
  // No configuration.
  EXPECT_EQ(cudaSetupArgument(data.get(), 8, 0), cudaErrorMissingConfiguration);
  EXPECT_EQ(cudaLaunch(global_device_mul_scalar_in_place), cudaErrorMissingConfiguration);
  // Too many threads per block, bad stream, parameters never set up.
  EXPECT_EQ(launch(global_device_mul_scalar_in_place, 1, 1024, nullptr, data.get(), 2.0f, 32),
            cudaErrorInvalidConfiguration);
  EXPECT_EQ(launch(global_device_mul_scalar_in_place, 1, 32, reinterpret_cast<cudaStream_t>(&data), data.get(), 2.0f,
                   32),
            cudaErrorInvalidResourceHandle);
  ASSERT_EQ(cudaConfigureCall(dim3(1), dim3(32), 0, nullptr), cudaSuccess);
  float* p = data.get();
  ASSERT_EQ(cudaSetupArgument(&p, sizeof p, 0), cudaSuccess);
  EXPECT_EQ(cudaLaunch(global_device_mul_scalar_in_place), cudaErrorLaunchFailure);
  // A kernel with two barriers is beyond the CPU device and fails before writing.
  EXPECT_EQ(launch(two_barriers, 1, 32, nullptr, data.get(), 32), cudaErrorLaunchFailure);
  EXPECT_EQ(cudaGetLastError(), cudaErrorLaunchFailure);
  for (float v : data.read()) EXPECT_EQ(v, 1.0f);
  // The device is still usable afterwards.
  EXPECT_EQ(launch(global_device_mul_scalar_in_place, 1, 32, nullptr, data.get(), 2.0f, 32), cudaSuccess);
  for (float v : data.read()) EXPECT_EQ(v, 2.0f);
}

// Two engines launch the same staging kernel at once from their own threads: shared arrays
// and launch configurations must not mix.
TEST(LaunchThreads, ConcurrentLaunchesKeepTheirOwnSharedMemory) {
  auto work = [](float start, bool* ok) {
    const std::vector<float> input = ramp(1000, start);
    DeviceFloats in(input), out(std::vector<float>(1000, 0.0f));
    bool good = true;
    for (int round = 0; round < 50 && good; ++round) {
      good = launch(reverse_in_block, blocks_for(1000), 32, nullptr, in.get(), out.get(), 1000) == cudaSuccess;
      const std::vector<float> r = out.read();
      for (int i = 0; i < 1000 && good; ++i) {
        const int j = (i / 32) * 32 + (31 - i % 32);
        good = r[static_cast<size_t>(i)] == (j < 1000 ? input[static_cast<size_t>(j)] : -1.0f);
      }
    }
    *ok = good;
  };
  bool ok1 = false, ok2 = false;
  std::thread t1(work, 0.0f, &ok1), t2(work, 100000.0f, &ok2);
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

}  // namespace
