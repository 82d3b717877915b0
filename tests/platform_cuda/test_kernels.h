// Kernels of the suite (test_kernels.cu) and a typed launch helper.
#pragma once

#include <cuda_runtime.h>

#include <cstddef>

// The nine signatures the engine's module registers, with the same element-wise bodies.
void complex_add_vector(float2* src1, float2* src2, float2* dst, int size);
void complex_add_vector_in_place(float2* src1dst, float2* src2, int size);
void complex_mul_vector(const float2* src1, const float2* src2, float2* dst, int size);
void complex_mul_vector_in_place(float2* src1dst, const float2* src2, int size);
void global_device_copy(float* src, float* dst, int size);
void global_device_add_vector(float* src_data_1, float* src_data_2, float* dst_data, int size);
void global_device_add_vector_mul_scalar(const float* src_data_1, const float* src_data_2, float* dst_data,
                                         float scale, int size);
void global_device_add_vector_inplace(float* src_dst_data_1, float* src_data_2, int size);
void global_device_mul_scalar_in_place(float* data, float scale, int size);

// out[i] = in[j] where j is i mirrored within its block, or -1 when j >= size: each thread reads
// another thread's staged element, so it is right only if the barrier holds.
void reverse_in_block(const float* in, float* out, int size);
// Stages, synchronises twice: more than the CPU device runs.
void two_barriers(float* data, int size);
// out[i] = (blockIdx.x, threadIdx.x, blockDim.x, gridDim.x) packed as 4 ints per element.
void record_indices(int* out, int size);

// Registered under the module's first name by the suite (tests of registration by name).
int test_kernels_reregister(const void* host_stub, const char* device_name);
void test_kernels_unregister_extra();

// Configures a launch of ceil(n / block) blocks, sets up each argument at its naturally aligned
// offset and launches.
template <class... P, class... A>
cudaError_t launch(void (*kernel)(P...), unsigned grid, unsigned block, cudaStream_t stream, A... args) {
  cudaError_t e = cudaConfigureCall(dim3(grid), dim3(block), 0, stream);
  if (e != cudaSuccess) return e;
  std::size_t offset = 0;
  auto one = [&](auto value) {
    using T = decltype(value);
    offset = (offset + alignof(T) - 1) / alignof(T) * alignof(T);
    if (e == cudaSuccess) e = cudaSetupArgument(&value, sizeof(T), offset);
    offset += sizeof(T);
  };
  (one(static_cast<P>(args)), ...);
  if (e != cudaSuccess) return e;
  return cudaLaunch(kernel);
}
