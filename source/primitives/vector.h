// Vector and complex operations: the level implementations behind rows 3-7, 13, 14,
// 16 and 20, and the kernels they run.
//
// Every implementation checks its arguments in the same order at every level and
// returns the same statuses (one body of checks for all slots, vector_checked_body.h);
// the levels differ only in how they walk the data and in the order of their rounding
// steps. None of them allocates or keeps state, so all may run on any thread at once on
// different data. Kernels take already checked arguments.
#pragma once

#include <cstdint>

#include "dsp.h"

// Hann window (row 3).
dsp_status dsp_window_hann_inplace_generic(float* src_dst, int32_t len);
dsp_status dsp_window_hann_inplace_sse2(float* src_dst, int32_t len);
dsp_status dsp_window_hann_inplace_sse3(float* src_dst, int32_t len);
dsp_status dsp_window_hann_inplace_ssse3(float* src_dst, int32_t len);
dsp_status dsp_window_hann_inplace_sse41(float* src_dst, int32_t len);
// Stride-2 recurrence on packed doubles (levels 1, 3 and 4); a = 0.5 cos t, b = 2 cos t,
// d = 2 cos 2t with t = 2 pi / (n - 1).
void dsp_window_hann_kernel_sse2(const float* src_front, const float* src_back, float* dst_front,
                                 float* dst_back, int32_t n, double a, double b, double d);
// The stride-2 recurrence over a whole window of len >= 4 points in place (levels 1, 3, 4).
void dsp_window_hann_steps_sse2(float* src_dst, int32_t len);
// Stride-1 recurrence (level 2) over `pairs` front/back pairs.
void dsp_window_hann_kernel_sse3(float* front, float* back, int32_t pairs, double a, double b);

// Fill (row 4) and copy (row 5).
dsp_status dsp_vec_fill_generic(float value, float* dst, int32_t len);
dsp_status dsp_vec_fill_sse2(float value, float* dst, int32_t len);
dsp_status dsp_vec_fill_sse3(float value, float* dst, int32_t len);
dsp_status dsp_vec_fill_ssse3(float value, float* dst, int32_t len);
dsp_status dsp_vec_fill_sse41(float value, float* dst, int32_t len);
dsp_status dsp_vec_copy_generic(const float* src, float* dst, int32_t len);
dsp_status dsp_vec_copy_sse2(const float* src, float* dst, int32_t len);
dsp_status dsp_vec_copy_sse3(const float* src, float* dst, int32_t len);
dsp_status dsp_vec_copy_ssse3(const float* src, float* dst, int32_t len);
dsp_status dsp_vec_copy_sse41(const float* src, float* dst, int32_t len);

// Element-wise multiply (row 6) and add (row 16): _sse2 serves levels 1-2, _ssse3 3-4.
dsp_status dsp_vec_mul_inplace_generic(const float* src, float* src_dst, int32_t len);
dsp_status dsp_vec_mul_inplace_sse2(const float* src, float* src_dst, int32_t len);
dsp_status dsp_vec_mul_inplace_ssse3(const float* src, float* src_dst, int32_t len);
dsp_status dsp_vec_add_inplace_generic(const float* src, float* src_dst, int32_t len);
dsp_status dsp_vec_add_inplace_sse2(const float* src, float* src_dst, int32_t len);
dsp_status dsp_vec_add_inplace_ssse3(const float* src, float* src_dst, int32_t len);
void dsp_vec_mul_kernel_sse2(const float* src, float* src_dst, int32_t len);  // levels 1-4
void dsp_vec_add_kernel_sse2(const float* src, float* src_dst, int32_t len);  // levels 1-4

// Reverse (row 7).
dsp_status dsp_vec_reverse_inplace_generic(float* src_dst, int32_t len);
dsp_status dsp_vec_reverse_inplace_sse2(float* src_dst, int32_t len);
dsp_status dsp_vec_reverse_inplace_sse3(float* src_dst, int32_t len);
dsp_status dsp_vec_reverse_inplace_ssse3(float* src_dst, int32_t len);
dsp_status dsp_vec_reverse_inplace_sse41(float* src_dst, int32_t len);
void dsp_vec_reverse_kernel_sse2(float* src_dst, int32_t len);  // levels 1-4

// Complex multiply-accumulate (row 13) and multiply (row 14). The output shares no
// memory with the inputs.
dsp_status dsp_cvec_mul_acc_generic(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                    int32_t len);
dsp_status dsp_cvec_mul_acc_sse2(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                 int32_t len);
dsp_status dsp_cvec_mul_acc_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                 int32_t len);
dsp_status dsp_cvec_mul_acc_ssse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len);
dsp_status dsp_cvec_mul_acc_sse41(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len);
dsp_status dsp_cvec_mul_generic(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                                int32_t len);
dsp_status dsp_cvec_mul_sse2(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                             int32_t len);
dsp_status dsp_cvec_mul_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                             int32_t len);
dsp_status dsp_cvec_mul_ssse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len);
dsp_status dsp_cvec_mul_sse41(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len);
void dsp_cvec_mul_acc_kernel_sse2(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len);
void dsp_cvec_mul_acc_kernel_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len);  // levels 2-4
void dsp_cvec_mul_kernel_sse2(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len);
void dsp_cvec_mul_kernel_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len);  // streams when everything is 16-byte aligned
void dsp_cvec_mul_kernel_ssse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                               int32_t len);  // levels 3-4, never streams

// Scale (row 20).
dsp_status dsp_vec_scale_inplace_generic(float value, float* src_dst, int32_t len);
dsp_status dsp_vec_scale_inplace_sse2(float value, float* src_dst, int32_t len);
dsp_status dsp_vec_scale_inplace_sse3(float value, float* src_dst, int32_t len);
dsp_status dsp_vec_scale_inplace_ssse3(float value, float* src_dst, int32_t len);
dsp_status dsp_vec_scale_inplace_sse41(float value, float* src_dst, int32_t len);
void dsp_vec_scale_kernel_sse2(float value, float* src_dst, int32_t len);
void dsp_vec_scale_kernel_sse3(float value, float* src_dst, int32_t len);  // levels 2-4

// Scaled copy dst[i] = src[i] * c, the IIR filters' order-0 path at the SIMD levels.
// The checked form copies for c = 1 and zeroes for c = 0.
dsp_status dsp_vec_scale_to_checked_sse2(const float* src, float c, float* dst, int32_t len);
dsp_status dsp_vec_scale_to_checked_sse3(const float* src, float c, float* dst, int32_t len);
dsp_status dsp_vec_scale_to_checked_ssse3(const float* src, float c, float* dst, int32_t len);
dsp_status dsp_vec_scale_to_checked_sse41(const float* src, float c, float* dst, int32_t len);
void dsp_vec_scale_to_sse2(const float* src, float c, float* dst, int32_t len);
void dsp_vec_scale_to_sse3(const float* src, float c, float* dst, int32_t len);
void dsp_vec_scale_to_ssse3(const float* src, float c, float* dst, int32_t len);  // levels 3-4
