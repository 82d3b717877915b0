// The SIMD levels' complex FFT core, compiled once per level.
//
// A level file defines TESSARY_LEVEL_NS (its namespace) and TESSARY_BLOCK_POINTS
// (0: no blocks, radix-8 first pass for odd orders; else the block size of the
// first stages) and includes this file, so every helper here is compiled with that
// level's flags and stays inside that level's namespace.
#include <cstdint>

#include "cfft.h"
#include "cfft_medium_ops.h"

namespace TESSARY_LEVEL_NS {
// Not every level uses every helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
namespace {

// Four interleaved points to quad_split.
template <bool Aligned>
inline cv load_i(const dsp_complex* p) {
  const float* f = reinterpret_cast<const float*>(p);
  const __m128 a = Aligned ? _mm_load_ps(f) : _mm_loadu_ps(f);
  const __m128 b = Aligned ? _mm_load_ps(f + 4) : _mm_loadu_ps(f + 4);
  return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}

// Four-point transforms of the four runs of a 16-point group (interleaved input),
// left in quad_split with one run per unit.
template <bool Inv, bool Aligned>
inline void four_point_runs(const dsp_complex* src, cv r[4]) {
  for (int k = 0; k < 4; ++k) r[k] = load_i<Aligned>(src + 4 * k);
  // Lanes become runs, so the four transforms run side by side.
  transpose(r[0], r[1], r[2], r[3]);
  cv y[4];
  butterfly<Inv>(r[0], r[1], r[2], r[3], &y[0], &y[1], &y[2], &y[3]);
  transpose(y[0], y[1], y[2], y[3]);
  for (int k = 0; k < 4; ++k) r[k] = y[k];
}

// First pass: spans 4 and 16 for each 16-point group; the twiddles are the
// 24-float first-pass block. Writes quad_split into the pass buffer.
template <bool Inv, bool Aligned>
void first_pass(const dsp_complex* src, dsp_complex* dst, int32_t count, const float* tw) {
  for (int32_t g = 0; g < count; g += 16) {
    cv r[4];
    four_point_runs<Inv, Aligned>(src + g, r);
    cv y0, y1, y2, y3;
    butterfly<Inv>(r[0], mul<Inv>(r[1], tw + 8), mul<Inv>(r[2], tw), mul<Inv>(r[3], tw + 16), &y0, &y1,
                   &y2, &y3);
    store_q(dst + g, y0);
    store_q(dst + g + 4, y1);
    store_q(dst + g + 8, y2);
    store_q(dst + g + 12, y3);
  }
}

// Radix-8 first pass of level 1 for odd orders: the four-point transforms of both
// runs of each 8-point group, then the span-8 radix-2 step with the pool's W_8.
template <bool Inv, bool Aligned>
void first_pass_radix8(const dsp_complex* src, dsp_complex* dst, int32_t count) {
  const float* w8 = dsp_cfft_constant_pool;
  for (int32_t g = 0; g < count; g += 16) {
    cv r[4];
    four_point_runs<Inv, Aligned>(src + g, r);
    for (int k = 0; k < 4; k += 2) {
      const cv t = mul<Inv>(r[k + 1], w8);
      store_q(dst + g + 4 * k, add(r[k], t));
      store_q(dst + g + 4 * k + 4, sub(r[k], t));
    }
  }
}

// Every pass stores without an alignment requirement (AnyDst), the in-place ones too:
// the last one writes the caller's data array, which need not be aligned.
template <bool Inv>
void radix4(dsp_complex* data, int32_t n, const float* tw, dsp_complex* work, int32_t interleaved_output) {
  const bool interleaved = interleaved_output == 1;
  const bool in_place = aligned16(data);
  dsp_complex* buf = in_place ? data : work;
  const int32_t m = log2_of(n);
  constexpr int32_t B = TESSARY_BLOCK_POINTS;
  if (B == 0) {
    // Level 1: one plan over the whole array.
    int32_t Q;
    const float* w = tw;
    if (m & 1) {
      in_place ? first_pass_radix8<Inv, true>(data, buf, n) : first_pass_radix8<Inv, false>(data, buf, n);
      Q = 8;
    } else {
      in_place ? first_pass<Inv, true>(data, buf, n, w) : first_pass<Inv, false>(data, buf, n, w);
      w += 24;
      Q = 16;
    }
    for (; 4 * Q < n; Q *= 4) {
      stage4<Inv, true>(buf, buf, n, Q, w, false);
      w += 6 * Q;
    }
    stage4<Inv, true>(buf, data, n, Q, w, interleaved);
    return;
  }
  const int32_t block = n > B ? B : n;
  // Twiddle sections: the first-pass block, then one per radix-4 stage (6Q floats).
  const float* w = nullptr;
  int32_t Q = 16;
  for (int32_t b0 = 0; b0 < n; b0 += block) {
    in_place ? first_pass<Inv, true>(data + b0, buf + b0, block, tw)
             : first_pass<Inv, false>(data + b0, buf + b0, block, tw);
    w = tw + 24;
    for (Q = 16; 4 * Q <= block && 4 * Q < n; Q *= 4) {
      stage4<Inv, true>(buf + b0, buf + b0, block, Q, w, false);
      w += 6 * Q;
    }
  }
  for (; 4 * Q < n; Q *= 4) {
    stage4<Inv, true>(buf, buf, n, Q, w, false);
    w += 6 * Q;
  }
  if (m & 1)
    stage2<Inv, true>(buf, data, n / 2, w, interleaved);
  else
    stage4<Inv, true>(buf, data, n, Q, w, interleaved);
}

// Bit reversal by 4x4 blocks of points: point (r, c) of block g (index r*n/4 + 4g + c)
// goes to point (rev_2(c), rev_2(r)) of block rev_(m-4)(g) = T[g]/8. A point is
// moved as one 64-bit lane.
struct block4 {
  __m128d lo[4], hi[4];  // row r: points 0, 1 and points 2, 3
};

template <bool Aligned>
inline block4 load_block(const dsp_complex* p, int32_t q) {
  block4 b;
  for (int r = 0; r < 4; ++r) {
    const double* f = reinterpret_cast<const double*>(p + r * q);
    b.lo[r] = Aligned ? _mm_load_pd(f) : _mm_loadu_pd(f);
    b.hi[r] = Aligned ? _mm_load_pd(f + 2) : _mm_loadu_pd(f + 2);
  }
  return b;
}

// Stores the block transposed with reversed row and column indices.
template <int Mode>  // 0: aligned vectors, 1: unaligned vectors, 2: one point at a time
inline void store_block(dsp_complex* p, int32_t q, const block4& b) {
  __m128d rows[4][2];
  rows[0][0] = _mm_unpacklo_pd(b.lo[0], b.lo[2]);
  rows[0][1] = _mm_unpacklo_pd(b.lo[1], b.lo[3]);
  rows[2][0] = _mm_unpackhi_pd(b.lo[0], b.lo[2]);
  rows[2][1] = _mm_unpackhi_pd(b.lo[1], b.lo[3]);
  rows[1][0] = _mm_unpacklo_pd(b.hi[0], b.hi[2]);
  rows[1][1] = _mm_unpacklo_pd(b.hi[1], b.hi[3]);
  rows[3][0] = _mm_unpackhi_pd(b.hi[0], b.hi[2]);
  rows[3][1] = _mm_unpackhi_pd(b.hi[1], b.hi[3]);
  for (int r = 0; r < 4; ++r) {
    double* f = reinterpret_cast<double*>(p + r * q);
    if (Mode == 0) {
      _mm_store_pd(f, rows[r][0]);
      _mm_store_pd(f + 2, rows[r][1]);
    } else if (Mode == 1) {
      _mm_storeu_pd(f, rows[r][0]);
      _mm_storeu_pd(f + 2, rows[r][1]);
    } else {
      _mm_storel_pd(f, rows[r][0]);
      _mm_storeh_pd(f + 1, rows[r][0]);
      _mm_storel_pd(f + 2, rows[r][1]);
      _mm_storeh_pd(f + 3, rows[r][1]);
    }
  }
}

inline void bitrev8_inplace(dsp_complex* x) {
  dsp_complex t = x[1];
  x[1] = x[4];
  x[4] = t;
  t = x[3];
  x[3] = x[6];
  x[6] = t;
}

template <bool Aligned>
void bitrev_inplace_blocks(dsp_complex* x, int32_t n, const int32_t* T) {
  const int32_t q = n / 4;
  for (int32_t g = n / 16 - 1; g >= 0; --g) {
    const int32_t h = T[g] / 8;
    if (h < g) continue;  // swapped when the walk met h
    const block4 a = load_block<Aligned>(x + 4 * g, q);
    if (h > g) {
      const block4 b = load_block<Aligned>(x + 4 * h, q);
      store_block<Aligned ? 0 : 1>(x + 4 * g, q, b);
    }
    store_block<Aligned ? 0 : 1>(x + 4 * h, q, a);
  }
}

template <bool Aligned>
void bitrev_copy_blocks(const dsp_complex* s, dsp_complex* d, int32_t n, const int32_t* T,
                        int32_t sequential_writes_above) {
  const int32_t q = n / 4;
  if (n > sequential_writes_above) {
    for (int32_t g = 0; g < n / 16; ++g)
      store_block<Aligned ? 0 : 2>(d + 4 * g, q, load_block<Aligned>(s + 4 * (T[g] / 8), q));
  } else {
    for (int32_t g = n / 16 - 1; g >= 0; --g)
      store_block<Aligned ? 0 : 2>(d + 4 * (T[g] / 8), q, load_block<Aligned>(s + 4 * g, q));
  }
}

void bitrev_copy(const dsp_complex* s, dsp_complex* d, int32_t n, const int32_t* T, int32_t switch_above) {
  if (n == 8) {
    static constexpr int kFrom[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int k = 0; k < 8; ++k) d[k] = s[kFrom[k]];
    return;
  }
  if (aligned16(s) && aligned16(d))
    bitrev_copy_blocks<true>(s, d, n, T, switch_above);
  else
    bitrev_copy_blocks<false>(s, d, n, T, switch_above);
}

}  // namespace
#pragma GCC diagnostic pop
}  // namespace TESSARY_LEVEL_NS

// The level's radix-4 routines (cfft.h), at file scope.
#define DSP_CFFT_RADIX4_LEVEL(suffix)                                                              \
  void dsp_cfft_radix4_fwd_##suffix(dsp_complex* data, int32_t n, const float* tw, dsp_complex* work, \
                                    int32_t interleaved_output) {                                  \
    TESSARY_LEVEL_NS::radix4<false>(data, n, tw, work, interleaved_output);                        \
  }                                                                                                \
  void dsp_cfft_radix4_inv_##suffix(dsp_complex* data, int32_t n, const float* tw, dsp_complex* work, \
                                    int32_t interleaved_output) {                                  \
    TESSARY_LEVEL_NS::radix4<true>(data, n, tw, work, interleaved_output);                         \
  }
