// The complex FFT core: bit reversal, then radix-4 decimation-in-time passes.
//
// Called only by the real FFT's own level routines, never through the dispatch
// table; nothing is validated. n is a power of two. The tables are the spec's
// bitrev_table and radix4_twiddles built by the same level for log2 n.
//
// Domains: SIMD bit reversal n = 8 or n >= 16; generic in-place reversal any n
// (nothing below 4), generic copy any n; SIMD radix-4 n >= 32; generic radix-4
// 4 <= n <= 4096 (2048 for odd log2 n).
//
// The SIMD radix-4 routines take bit-reversed input in data and leave the spectrum
// in natural order there: interleaved when interleaved_output is 1, else in
// quad_split (each run of four points as re x4, im x4). They work in data when it
// is 16-byte aligned, otherwise in work (n points, 16-byte aligned); an aligned
// data array never touches work.
#pragma once

#include <cstdint>

#include "dsp.h"

// Level 0: x87 arithmetic, pair-list bit reversal, in place and interleaved.
void dsp_cfft_bitrev_inplace_generic(dsp_complex* data, int32_t n, const int32_t* table);
void dsp_cfft_bitrev_copy_generic(const dsp_complex* src, dsp_complex* dst, int32_t n,
                                  const int32_t* table);
void dsp_cfft_radix4_fwd_generic(dsp_complex* data, int32_t n, const float* twiddles);
void dsp_cfft_radix4_inv_generic(dsp_complex* data, int32_t n, const float* twiddles);

// Levels 1 to 4. The in-place reversal serves all four; the copy of levels 1, 3
// and 4 switches to sequential writes above 32768 points, level 2's above 65536.
void dsp_cfft_bitrev_inplace_sse2(dsp_complex* data, int32_t n, const int32_t* table);
void dsp_cfft_bitrev_copy_sse2(const dsp_complex* src, dsp_complex* dst, int32_t n,
                               const int32_t* table);
void dsp_cfft_bitrev_copy_sse3(const dsp_complex* src, dsp_complex* dst, int32_t n,
                               const int32_t* table);

// Level 1: no blocks; odd orders start with a radix-8 pass.
void dsp_cfft_radix4_fwd_sse2(dsp_complex* data, int32_t n, const float* twiddles, dsp_complex* work,
                              int32_t interleaved_output);
void dsp_cfft_radix4_inv_sse2(dsp_complex* data, int32_t n, const float* twiddles, dsp_complex* work,
                              int32_t interleaved_output);
// Level 2: the first stages run in blocks of 1024 points.
void dsp_cfft_radix4_fwd_sse3(dsp_complex* data, int32_t n, const float* twiddles, dsp_complex* work,
                              int32_t interleaved_output);
void dsp_cfft_radix4_inv_sse3(dsp_complex* data, int32_t n, const float* twiddles, dsp_complex* work,
                              int32_t interleaved_output);
// Levels 3 and 4: blocks of 2048 points.
void dsp_cfft_radix4_fwd_ssse3(dsp_complex* data, int32_t n, const float* twiddles, dsp_complex* work,
                               int32_t interleaved_output);
void dsp_cfft_radix4_inv_ssse3(dsp_complex* data, int32_t n, const float* twiddles, dsp_complex* work,
                               int32_t interleaved_output);

// The 80-byte constant pool of the SIMD passes: re and im of W_8^j, j = 0..3
// (c = 0.70710683f, one ulp above the tables' nearest float to sqrt(1/2)), then sign
// masks flipping lane 2, lane 3, and lanes 0 and 2.
extern const float dsp_cfft_constant_pool[20];
