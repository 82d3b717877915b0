// The large-order decomposition of the half-length complex FFT.
//
// The 2^m points are bit-reversed once (tiled for the largest orders), viewed as
// 2^s rows of 2^r points (s from dsp_large_split_bits), the rows transformed one
// after another and the last s stages run down the columns, a group of columns at a
// time; rows that are still too long are decomposed the same way one depth deeper.
// Called only by the same level's real-transform drivers; nothing is validated.
// src and dst may be the same buffer; the result is interleaved, in natural order,
// scaled when the spec says so for that direction. work is the driver's aligned
// work area of at least the spec's work_bytes.
#pragma once

#include <cstdint>

#include "dsp.h"

struct dsp_rfft_spec;

#define DSP_CFFT_LARGE(suffix)                                                                      \
  void dsp_cfft_large_fwd_##suffix(const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst, \
                                   int32_t m, dsp_complex* work);                                   \
  void dsp_cfft_large_inv_##suffix(const dsp_rfft_spec* spec, const dsp_complex* src, dsp_complex* dst, \
                                   int32_t m, dsp_complex* work);
DSP_CFFT_LARGE(generic)
DSP_CFFT_LARGE(sse2)
DSP_CFFT_LARGE(sse3)
DSP_CFFT_LARGE(ssse3)  // levels 3 and 4
#undef DSP_CFFT_LARGE

// Helpers of levels 1 to 4 (one implementation for all four).
//
// Gather: for each of rows, copies cols complex values (a multiple of 4) from src
// to dst, src advancing by stride and dst by cols; dst is 16-byte aligned.
void dsp_fft_tile_gather_sse2(const dsp_complex* src, dsp_complex* dst, int32_t stride, int32_t rows,
                              int32_t cols);
// Scatter: the reverse; mode 1 turns every run of four from quad_split into
// interleaved order on the way, any other mode copies unchanged.
void dsp_fft_tile_scatter_sse2(dsp_complex* dst, const dsp_complex* src, int32_t stride, int32_t rows,
                               int32_t cols, int32_t mode);
// Permutes count complex values in place by a pair list (the level-0 bit-reversal
// format); nothing when count < 4. Any 4-byte alignment.
void dsp_fft_swap_pairs_sse2(dsp_complex* buf, int32_t count, const int32_t* list);
// One radix-4 (radix-2) column stage on quad_split data at distance a (a multiple
// of 4), over groups of 4a (2a) points, reading three units (one unit) of eight
// twiddle floats per run of four; the twiddles restart for every group.
void dsp_cfft_column_radix4_fwd_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw);
void dsp_cfft_column_radix4_inv_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw);
void dsp_cfft_column_radix2_fwd_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw);
void dsp_cfft_column_radix2_inv_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw);
// DSP_ERR_NULL, DSP_ERR_LENGTH (bytes <= 0), else the level's copy kernel and DSP_OK.
dsp_status dsp_copy_bytes_checked_at(int level, const void* src, void* dst, int32_t bytes);

// Level 0 flat path: radix-2 stages joining blocks of b0 points into len points,
// w[k] = W_len^k for k < len/4, taken in runs of run/2 positions.
void dsp_cfft_join_radix2_fwd_generic(dsp_complex* buf, int32_t len, int32_t b0, const float* w, int32_t run);
void dsp_cfft_join_radix2_inv_generic(dsp_complex* buf, int32_t len, int32_t b0, const float* w, int32_t run);
