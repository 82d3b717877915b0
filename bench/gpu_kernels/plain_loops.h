// Plain loops doing what the engine's four launched kernels do, element for element and with the same
// arithmetic, so their results are bit-identical to the kernels'.
#pragma once

#include <cuda_runtime.h>

void plain_copy(const float* src, float* dst, int n);
void plain_add_mul_scalar(const float* src1, const float* src2, float* dst, float scale, int n);
void plain_complex_mul(const float2* src1, const float2* src2, float2* dst, int n);
void plain_complex_add_in_place(float2* src1dst, const float2* src2, int n);
