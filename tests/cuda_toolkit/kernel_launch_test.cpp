// The kernels' module as nvcc builds it for the device: the nine kernels it registers, by their names, and what
// each launcher asks the runtime for (grid, block, stream, arguments), recorded instead of run.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "cuda_functions.h"
#include "recording_runtime.h"

// The kernels the launchers use, declared as the module defines them: on the host each name is its launch stub.
void complex_add_vector_in_place(float2* src1dst, float2* src2, int size);
void complex_mul_vector(const float2* src1, const float2* src2, float2* dst, int size);
void global_device_copy(float* src, float* dst, int size);
void global_device_add_vector_mul_scalar(const float* src_data_1, const float* src_data_2, float* dst_data,
                                         float scale, int size);

namespace {

TEST(KernelModule, RegistersTheNineKernelsUnderTheirNames) {
  std::set<std::string> names;
  for (const auto& [host_function, name] : registered_kernels()) names.insert(name);
  const std::set<std::string> expected = {
      "_Z18complex_add_vectorP6float2S0_S0_i",
      "_Z27complex_add_vector_in_placeP6float2S0_i",
      "_Z18complex_mul_vectorPK6float2S1_PS_i",
      "_Z27complex_mul_vector_in_placeP6float2PKS_i",
      "_Z18global_device_copyPfS_i",
      "_Z24global_device_add_vectorPfS_S_i",
      "_Z35global_device_add_vector_mul_scalarPKfS0_Pffi",
      "_Z32global_device_add_vector_inplacePfS_i",
      "_Z33global_device_mul_scalar_in_placePffi",
  };
  EXPECT_EQ(names, expected);
  EXPECT_EQ(registered_kernels().size(), 9u);
}

template <class T>
recorded_argument argument(size_t offset, T value) {
  recorded_argument a{offset, std::vector<unsigned char>(sizeof value)};
  std::memcpy(a.bytes.data(), &value, sizeof value);
  return a;
}

// Addresses the launchers pass on without dereferencing them; nothing is read or written on the host.
float* const kSrc1 = reinterpret_cast<float*>(0x1000);
float* const kSrc2 = reinterpret_cast<float*>(0x2000);
float* const kDst = reinterpret_cast<float*>(0x3000);
const cudaStream_t kStream = reinterpret_cast<cudaStream_t>(0x4000);
float2* complex(float* p) { return reinterpret_cast<float2*>(p); }

struct launcher_case {
  const char* launcher;
  const void* kernel;
  cudaStream_t stream;
  std::function<void(int n)> launch;
  // The arguments, pointer-sized pointers and 4-byte numbers at their natural offsets.
  std::function<std::vector<recorded_argument>(int n)> arguments;
};

std::vector<launcher_case> launcher_cases() {
  return {
      {"launch_global_device_copy", reinterpret_cast<const void*>(&global_device_copy), nullptr,
       [](int n) { launch_global_device_copy(kSrc1, kDst, n); },
       [](int n) { return std::vector{argument(0, kSrc1), argument(8, kDst), argument(16, n)}; }},
      {"launch_global_device_add_vector_mul_scalar",
       reinterpret_cast<const void*>(&global_device_add_vector_mul_scalar), nullptr,
       [](int n) { launch_global_device_add_vector_mul_scalar(kSrc1, kSrc2, kDst, 0.25f, n); },
       [](int n) {
         return std::vector{argument(0, kSrc1), argument(8, kSrc2), argument(16, kDst), argument(24, 0.25f),
                            argument(28, n)};
       }},
      {"launch_complex_mul_vector", reinterpret_cast<const void*>(&complex_mul_vector), kStream,
       [](int n) { launch_complex_mul_vector(complex(kSrc1), complex(kSrc2), complex(kDst), n, kStream); },
       [](int n) {
         return std::vector{argument(0, complex(kSrc1)), argument(8, complex(kSrc2)), argument(16, complex(kDst)),
                            argument(24, n)};
       }},
      {"launch_complex_add_vector_in_place", reinterpret_cast<const void*>(&complex_add_vector_in_place), kStream,
       [](int n) { launch_complex_add_vector_in_place(complex(kDst), complex(kSrc2), n, kStream); },
       [](int n) { return std::vector{argument(0, complex(kDst)), argument(8, complex(kSrc2)), argument(16, n)}; }},
  };
}

// One-dimensional grids of ceil(n / 32) blocks of 32 threads, no shared memory; n = 0 is a grid of no blocks.
TEST(KernelModule, EachLauncherAsksForItsKernelGridAndArguments) {
  const struct {
    int n;
    unsigned blocks;
  } sizes[] = {{0, 0}, {1, 1}, {31, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}, {4 * 2049, 257}};
  take_launches();
  for (const launcher_case& c : launcher_cases()) {
    ASSERT_EQ(registered_kernels().count(c.kernel), 1u) << c.launcher;
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(c.launcher) + " n=" + std::to_string(size.n));
      c.launch(size.n);
      const std::vector<recorded_launch> launches = take_launches();
      ASSERT_EQ(launches.size(), 1u);
      const recorded_launch& l = launches[0];
      EXPECT_EQ(l.entry, c.kernel);
      EXPECT_EQ(l.grid.x, size.blocks);
      EXPECT_EQ(l.grid.y, 1u);
      EXPECT_EQ(l.grid.z, 1u);
      EXPECT_EQ(l.block.x, 32u);
      EXPECT_EQ(l.block.y, 1u);
      EXPECT_EQ(l.block.z, 1u);
      EXPECT_EQ(l.shared, 0u);
      EXPECT_EQ(l.stream, c.stream);
      EXPECT_EQ(l.arguments, c.arguments(size.n));
    }
  }
}

}  // namespace
