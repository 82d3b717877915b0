// Medium complex FFTs: natural-order input to natural-order output, with the bit
// reversal folded into the first pass (levels 1 to 4 only).
//
// Called only by the same level's real-transform drivers; nothing is validated.
// n is 8 or a power of two from 16 up; twiddles and table are the level's
// radix4_twiddles and bitrev_table for log2 n. src may equal dst and is only read.
// The passes run in dst when it is a different, 16-byte-aligned array, otherwise in
// work (n points, 16-byte aligned), which an aligned out-of-place call never touches.
#pragma once

#include <cstdint>

#include "dsp.h"

// Level 1: radix-8 first pass for odd orders, fused radix-16 pass for even orders
// from 16384 points; no blocks.
void dsp_cfft_medium_fwd_sse2(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                              const int32_t* table, dsp_complex* work);
void dsp_cfft_medium_inv_sse2(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                              const int32_t* table, dsp_complex* work);
// Level 2: the stages run in blocks of 1024 points.
void dsp_cfft_medium_fwd_sse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                              const int32_t* table, dsp_complex* work);
void dsp_cfft_medium_inv_sse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                              const int32_t* table, dsp_complex* work);
// Levels 3 and 4: blocks of 2048 points.
void dsp_cfft_medium_fwd_ssse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                               const int32_t* table, dsp_complex* work);
void dsp_cfft_medium_inv_ssse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                               const int32_t* table, dsp_complex* work);
