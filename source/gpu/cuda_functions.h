// Host launchers of the engine's kernels (cuda_functions.cu). Each runs a one-dimensional grid of ceil(n/32)
// blocks of 32 threads; n = 0 launches nothing. Neither the configuration nor the launch reports a failure.
#pragma once

#include <cuda_runtime.h>

void launch_global_device_copy(const float* src, float* dst, int n);
// dst[i] = scale * (src1[i] + src2[i])
void launch_global_device_add_vector_mul_scalar(const float* src1, const float* src2, float* dst, float scale,
                                                int n);
// dst[i] = src1[i] * src2[i] (complex), on the given stream
void launch_complex_mul_vector(const float2* src1, const float2* src2, float2* dst, int n, cudaStream_t stream);
// src1dst[i] += src2[i] (complex), on the given stream
void launch_complex_add_vector_in_place(float2* src1dst, const float2* src2, int n, cudaStream_t stream);

// The module's interface version.
int cuda_functions_version();
