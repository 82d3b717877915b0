// Bulk copy, fill and zero kernels, one family member per level.
//
// The kernels do not check their arguments: callers have checked the pointers and
// pass a positive size (0 writes nothing). Copies must not overlap. The fill kernel
// stores a 32-bit pattern, so any float (NaN payloads included) is kept bit for bit.
// The SIMD members stream past the caches for large jobs (see each kernel).
#pragma once

#include <cstdint>

#include "dsp.h"

void* dsp_copy_bytes_generic(const void* src, void* dst, int32_t bytes);
void* dsp_copy_bytes_sse2(const void* src, void* dst, int32_t bytes);
void* dsp_copy_bytes_sse3(const void* src, void* dst, int32_t bytes);
void* dsp_copy_bytes_ssse3(const void* src, void* dst, int32_t bytes);
void* dsp_copy_bytes_sse41(const void* src, void* dst, int32_t bytes);

// count is in 32-bit words.
void* dsp_vec_fill_kernel_generic(uint32_t value, void* dst, int32_t count);
void* dsp_vec_fill_kernel_sse2(uint32_t value, void* dst, int32_t count);  // levels 1 to 4

void* dsp_zero_bytes_generic(void* dst, int32_t bytes);
void* dsp_zero_bytes_sse2(void* dst, int32_t bytes);  // levels 1 to 4

// The checked zero of len floats (DSP_ERR_NULL, DSP_ERR_LENGTH for len <= 0), one per
// slot, on the slot's zero kernel; defined with the vector operations' checked entry
// points (vector_checked_body.h).
dsp_status dsp_vec_zero_generic(float* dst, int32_t len);
dsp_status dsp_vec_zero_sse2(float* dst, int32_t len);
dsp_status dsp_vec_zero_sse3(float* dst, int32_t len);
dsp_status dsp_vec_zero_ssse3(float* dst, int32_t len);
dsp_status dsp_vec_zero_sse41(float* dst, int32_t len);

// Set to 1 by every streaming (non-temporal) loop of the SIMD kernels, on the calling
// thread; never cleared by them. Lets tests see which path a large job took.
extern thread_local constinit int dsp_bulk_last_streamed;
