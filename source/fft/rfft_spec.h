// The real FFT's spec object, its size classes and the tables it carries.
//
// A spec is created once per transform size by dsp_rfft_create at the active
// processor level, then only read: any number of threads may run transforms on it
// at once. Its tables are laid out for the level that created it and must only be
// used by that level's routines.
//
// Terms: N = 2^order real points; m = order - 1 is the order of the half-length
// complex FFT, n = 2^m its points. W_L = exp(-2*pi*i/L). rev_b(k) is k with its low
// b bits reversed. A complex value in a table is (re, im) unless said otherwise;
// quad_split keeps each run of four complex values as four re then four im.
#pragma once

#include <cstdint>

#include "dsp.h"

inline constexpr int32_t DSP_RFFT_TAG = 6;

enum dsp_rfft_scaling : int32_t {
  DSP_RFFT_SCALE_FORWARD = 1,  // forward result times 1/N
  DSP_RFFT_SCALE_INVERSE = 2,  // inverse result times 1/N
  DSP_RFFT_SCALE_SQRT = 4,     // both times 1/sqrt(N)
  DSP_RFFT_SCALE_NONE = 8,
};

// The header. Pointers are pointer-sized; every table lives in the same block,
// behind the header. Pointers a size class does not use are null.
struct dsp_rfft_spec {
  int32_t tag;            // DSP_RFFT_TAG while live, 0 after destruction
  int32_t order;          // 0..27
  int32_t scale_forward;  // 1: forward multiplies by scale_factor
  int32_t scale_inverse;  // 1: inverse multiplies by scale_factor
  float scale_factor;     // 1/N, 1/sqrt(N), or 0 for DSP_RFFT_SCALE_NONE
  int32_t caller_hint;    // stored, never read
  int32_t work_bytes;     // scratch a transform needs (0: none)
  int32_t owned;          // 1: the block came from dsp_rfft_create

  // Bit-reversal table of the half-length FFT (for m bits), or, from the tiled
  // threshold on, the tile table followed by the 12-bit pair list.
  //   level 0: the pair list: pairs (4k, 4*rev_(m-2)(k)) for k < rev(k) in increasing
  //     k, then 0, then 4k for the fixed points k >= 1 in decreasing k, then 0
  //     (entry 2^(m-2)).
  //   levels 1-4: entry 0 = 0, entry k = 2*rev_(m-2)(k), entry 2^(m-2) = 0.
  //   tiled: 2^(m-12) entries 64*rev_(m-12)(t), then the pair list for 12 bits.
  const int32_t* bitrev_table;
  // Radix-4 twiddles for 2^r points: the whole half-length FFT, the deepest rows of
  // the large decomposition, or 1024-point blocks on the level-0 flat path.
  //   level 0: 2^r/4 + 1 entries of six floats: Re, Im of W^i, W^2i, W^3i (W = W_(2^r)).
  //   levels 2-4: per radix-4 stage of size h = 16, 64, ..., 2^(2*floor(r/2)), h/16
  //     blocks of 24 floats (re x4, im x4 of W_h^k, W_h^2k, W_h^3k for k = 4j..4j+3);
  //     odd r: then re x4, im x4 of W_(2^r)^k for k = 0..2^r/2 - 1.
  //   level 1: even r as levels 2-4; odd r: stages h = 32, 128, ..., 2^r, no radix-2 part.
  const float* radix4_twiddles;
  // Level-0 flat path: W_(2^r)^k, k = 0..2^r/4 - 1.
  const float* join_twiddles;
  // Split-pass twiddles, N/4 complex values each.
  //   level 0: entry k = (C(k), A(k)).
  //   levels 1-4: N/16 blocks of eight floats: C(4t+2), C(4t+1), C(4t+4), C(4t+3),
  //     A(4t+2), A(4t+1), A(4t+4), A(4t+3).
  //   forward: C = 0.5*cos(2*pi*k/N), A = 0.5 - 0.5*sin(2*pi*k/N);
  //   inverse: C = cos(2*pi*k/N), A = -sin(2*pi*k/N).
  const float* split_twiddles_fwd;
  const float* split_twiddles_inv;
  // Level 0, large decomposition: radix-4 twiddles (level-0 layout) of the column
  // FFTs of 2^s points, per depth 0..2.
  const float* column_fft_twiddles[3];
  // Large decomposition, per depth, for 2^M points split into 2^s rows of 2^r:
  //   levels 1-4: per column group g of C = 2^(G-s) columns, per radix-4 column stage
  //     p (A = 2^(r+2+2p)), per row j < 4^p, per quad of columns c: three units of
  //     re x4, im x4 of W_A^x, W_A^2x, W_A^3x with x = c + 2^r*j; odd s: then per
  //     j < 4^floor(s/2), per quad, one unit of W_(2^M)^x.
  //   level 0: per group of four columns c0, per row j < 2^s, four values
  //     W_(2^M)^(rev_s(j)*(c0+l)), l = 0..3.
  const float* column_twiddles[3];
};

// Per-level parameters of the size classes.
struct dsp_rfft_level_params {
  int32_t real_kernel_max;   // R: orders up to R run a straight-line real kernel
  int32_t complex_kernel_min;// smallest m run by a complex kernel (max is 5)
  int32_t medium_max;        // largest m of the medium class (0: none)
  int32_t radix4_min;        // smallest m of the bit reversal + radix-4 class
  int32_t large_min;         // smallest m of the large decomposition
  int32_t tiled_min;         // smallest m with the tiled bit reversal (0: none)
  int32_t row_recursion;     // rows recurse when r is above this
};
const dsp_rfft_level_params& dsp_rfft_params(int level);

enum dsp_rfft_class : int32_t {
  DSP_RFFT_CLASS_REAL_KERNEL,
  DSP_RFFT_CLASS_COMPLEX_KERNEL,
  DSP_RFFT_CLASS_MEDIUM,
  DSP_RFFT_CLASS_RADIX4,
  DSP_RFFT_CLASS_LARGE,
};
dsp_rfft_class dsp_rfft_size_class(int level, int order);

// Split and group bits of the large decomposition, indexed by half-length order m
// (0..30); 0 means no split. Levels 3 and 4 hold the level-2 values.
extern const int32_t dsp_large_split_bits[DSP_LEVEL_COUNT][31];
extern const int32_t dsp_large_group_bits[DSP_LEVEL_COUNT][31];

// S[k] = sin(2*pi*k/1024) rounded to float, k = 0..256.
extern const float dsp_sine_table_1024[257];

// Sizing and set-up, one member per level (rows of dsp_rfft_create).
dsp_status dsp_rfft_spec_sizes_generic(int32_t order, int32_t flag, int32_t hint, int32_t* spec_bytes,
                                       int32_t* buffer_bytes, int32_t* work_bytes);
dsp_status dsp_rfft_spec_sizes_sse2(int32_t order, int32_t flag, int32_t hint, int32_t* spec_bytes,
                                    int32_t* buffer_bytes, int32_t* work_bytes);
dsp_status dsp_rfft_spec_sizes_sse3(int32_t order, int32_t flag, int32_t hint, int32_t* spec_bytes,
                                    int32_t* buffer_bytes, int32_t* work_bytes);
dsp_status dsp_rfft_spec_sizes_ssse3(int32_t order, int32_t flag, int32_t hint, int32_t* spec_bytes,
                                     int32_t* buffer_bytes, int32_t* work_bytes);
dsp_status dsp_rfft_spec_sizes_sse41(int32_t order, int32_t flag, int32_t hint, int32_t* spec_bytes,
                                     int32_t* buffer_bytes, int32_t* work_bytes);
// Set-up and the checked zero, one member per level.
#define DSP_RFFT_LEVEL_MEMBERS(suffix)                                                              \
  dsp_status dsp_rfft_spec_init_##suffix(dsp_rfft_spec** spec, int32_t order, int32_t flag,         \
                                         int32_t hint, void* block, void* buffer);                  \
  dsp_status dsp_zero_bytes_checked_##suffix(void* dst, int32_t bytes);
DSP_RFFT_LEVEL_MEMBERS(generic)
DSP_RFFT_LEVEL_MEMBERS(sse2)
DSP_RFFT_LEVEL_MEMBERS(sse3)
DSP_RFFT_LEVEL_MEMBERS(ssse3)
DSP_RFFT_LEVEL_MEMBERS(sse41)
#undef DSP_RFFT_LEVEL_MEMBERS
// Level-parameterised forms of the above and of the set-up; the block is
// spec_bytes long and the buffer (when the sizing asks for one) buffer_bytes.
dsp_status dsp_rfft_spec_sizes_at(int level, int32_t order, int32_t flag, int32_t* spec_bytes,
                                  int32_t* buffer_bytes, int32_t* work_bytes);
dsp_status dsp_rfft_spec_init_at(int level, dsp_rfft_spec** spec, int32_t order, int32_t flag,
                                 int32_t hint, void* block, void* buffer);

// The checked zero of the level's bulk kernel: DSP_ERR_NULL, DSP_ERR_LENGTH (bytes <= 0).
dsp_status dsp_zero_bytes_checked_at(int level, void* dst, int32_t bytes);

// Table builders. Each writes at dst and returns the first 32-byte boundary behind
// the space its table claims. S is a quarter-wave sine table of order e
// (S[k] = sin(2*pi*k/2^e), k = 0..2^e/4).
float* dsp_fft_make_sine_table(int32_t order, float* dst);
float* dsp_rfft_make_split_twiddles_fwd(int level, int32_t order, const float* S, int32_t e, float* dst);
float* dsp_rfft_make_split_twiddles_inv(int level, int32_t order, const float* S, int32_t e, float* dst);
int32_t* dsp_cfft_make_bitrev_table(int level, int32_t bits, int32_t* dst);
int32_t* dsp_cfft_make_swap_pairs(int32_t bits, int32_t* dst);
int32_t* dsp_cfft_make_tile_bitrev_table(int32_t bits, int32_t tile_bits, int32_t* dst);
float* dsp_cfft_make_radix4_twiddles(int level, int32_t bits, const float* S, int32_t e, float* dst);

// cos and sin of 2*pi*j/2^a read from S (order e >= a), any j.
void dsp_fft_sine_table_lookup(const float* S, int32_t e, int32_t a, int64_t j, float* c, float* s);
