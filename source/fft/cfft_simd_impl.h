// The SIMD levels' complex FFT core, compiled once per level.
//
// A level file defines TESSARY_LEVEL_NS (its namespace) and TESSARY_BLOCK_POINTS
// (0: no blocks, radix-8 first pass for odd orders; else the block size of the
// first stages) and includes this file, so every helper here is compiled with that
// level's flags and stays inside that level's namespace.
#include <emmintrin.h>

#include <cstdint>

#include "cfft.h"

namespace TESSARY_LEVEL_NS {
// Not every level uses every helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
namespace {

inline bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

struct cv {  // four complex values in quad_split: re x4, im x4
  __m128 re, im;
};

inline cv add(cv a, cv b) { return {_mm_add_ps(a.re, b.re), _mm_add_ps(a.im, b.im)}; }
inline cv sub(cv a, cv b) { return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)}; }
// a - i*b (forward) or a + i*b (inverse).
template <bool Inv>
inline cv sub_i(cv a, cv b) {
  return Inv ? cv{_mm_sub_ps(a.re, b.im), _mm_add_ps(a.im, b.re)}
             : cv{_mm_add_ps(a.re, b.im), _mm_sub_ps(a.im, b.re)};
}
template <bool Inv>
inline cv add_i(cv a, cv b) {
  return Inv ? cv{_mm_add_ps(a.re, b.im), _mm_sub_ps(a.im, b.re)}
             : cv{_mm_sub_ps(a.re, b.im), _mm_add_ps(a.im, b.re)};
}
// x times w (forward) or times conj(w) (inverse), lane by lane.
template <bool Inv>
inline cv mul(cv x, const float* w) {
  const __m128 wr = _mm_load_ps(w), wi = _mm_load_ps(w + 4);
  if (Inv)
    return {_mm_add_ps(_mm_mul_ps(x.re, wr), _mm_mul_ps(x.im, wi)),
            _mm_sub_ps(_mm_mul_ps(x.im, wr), _mm_mul_ps(x.re, wi))};
  return {_mm_sub_ps(_mm_mul_ps(x.re, wr), _mm_mul_ps(x.im, wi)),
          _mm_add_ps(_mm_mul_ps(x.re, wi), _mm_mul_ps(x.im, wr))};
}

inline cv load_q(const dsp_complex* p) {
  const float* f = reinterpret_cast<const float*>(p);
  return {_mm_load_ps(f), _mm_load_ps(f + 4)};
}
inline void store_q(dsp_complex* p, cv v) {
  float* f = reinterpret_cast<float*>(p);
  _mm_store_ps(f, v.re);
  _mm_store_ps(f + 4, v.im);
}
// Four interleaved points to quad_split and back.
template <bool Aligned>
inline cv load_i(const dsp_complex* p) {
  const float* f = reinterpret_cast<const float*>(p);
  const __m128 a = Aligned ? _mm_load_ps(f) : _mm_loadu_ps(f);
  const __m128 b = Aligned ? _mm_load_ps(f + 4) : _mm_loadu_ps(f + 4);
  return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}
// Stores of a pass that may write the caller's (possibly unaligned) data array.
inline void store_out(dsp_complex* p, cv v, bool interleaved) {
  float* f = reinterpret_cast<float*>(p);
  if (interleaved) {
    _mm_storeu_ps(f, _mm_unpacklo_ps(v.re, v.im));
    _mm_storeu_ps(f + 4, _mm_unpackhi_ps(v.re, v.im));
  } else {
    _mm_storeu_ps(f, v.re);
    _mm_storeu_ps(f + 4, v.im);
  }
}

inline void transpose(__m128& a, __m128& b, __m128& c, __m128& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }

// The radix-4 butterfly on quarters (a, q1, q2, q3) already multiplied by their
// twiddles: t2 belongs to the second quarter, t1 to the third (bit-reversed order).
template <bool Inv>
inline void butterfly(cv a, cv t2, cv t1, cv t3, cv* y0, cv* y1, cv* y2, cv* y3) {
  const cv s = add(a, t2), d = sub(a, t2), u = add(t1, t3), v = sub(t1, t3);
  *y0 = add(s, u);
  *y1 = sub_i<Inv>(d, v);
  *y2 = sub(s, u);
  *y3 = add_i<Inv>(d, v);
}

// Four-point transforms of the four runs of a 16-point group (interleaved input),
// left in quad_split with one run per unit.
template <bool Inv, bool Aligned>
inline void four_point_runs(const dsp_complex* src, cv r[4]) {
  for (int k = 0; k < 4; ++k) r[k] = load_i<Aligned>(src + 4 * k);
  // Lanes become runs, so the four transforms run side by side.
  transpose(r[0].re, r[1].re, r[2].re, r[3].re);
  transpose(r[0].im, r[1].im, r[2].im, r[3].im);
  cv y[4];
  butterfly<Inv>(r[0], r[1], r[2], r[3], &y[0], &y[1], &y[2], &y[3]);
  transpose(y[0].re, y[1].re, y[2].re, y[3].re);
  transpose(y[0].im, y[1].im, y[2].im, y[3].im);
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

// One radix-4 stage of quarter Q (a multiple of 4) on quad_split data; reads src,
// writes dst (the same array, or the data array on the final pass).
template <bool Inv>
void stage4(const dsp_complex* src, dsp_complex* dst, int32_t count, int32_t Q, const float* tw,
            bool interleaved) {
  for (int32_t b = 0; b < count; b += 4 * Q) {
    const float* w = tw;
    for (int32_t j = 0; j < Q; j += 4, w += 24) {
      const dsp_complex* p = src + b + j;
      cv y0, y1, y2, y3;
      butterfly<Inv>(load_q(p), mul<Inv>(load_q(p + Q), w + 8), mul<Inv>(load_q(p + 2 * Q), w),
                     mul<Inv>(load_q(p + 3 * Q), w + 16), &y0, &y1, &y2, &y3);
      dsp_complex* o = dst + b + j;
      store_out(o, y0, interleaved);
      store_out(o + Q, y1, interleaved);
      store_out(o + 2 * Q, y2, interleaved);
      store_out(o + 3 * Q, y3, interleaved);
    }
  }
}

// The radix-2 final stage of half H = n/2.
template <bool Inv>
void stage2(const dsp_complex* src, dsp_complex* dst, int32_t H, const float* tw, bool interleaved) {
  for (int32_t j = 0; j < H; j += 4, tw += 8) {
    const cv a = load_q(src + j);
    const cv t = mul<Inv>(load_q(src + H + j), tw);
    store_out(dst + j, add(a, t), interleaved);
    store_out(dst + H + j, sub(a, t), interleaved);
  }
}

int32_t log2_of(int32_t n) {
  int32_t m = 0;
  while ((int32_t{1} << m) < n) ++m;
  return m;
}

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
      stage4<Inv>(buf, buf, n, Q, w, false);
      w += 6 * Q;
    }
    stage4<Inv>(buf, data, n, Q, w, interleaved);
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
      stage4<Inv>(buf + b0, buf + b0, block, Q, w, false);
      w += 6 * Q;
    }
  }
  for (; 4 * Q < n; Q *= 4) {
    stage4<Inv>(buf, buf, n, Q, w, false);
    w += 6 * Q;
  }
  if (m & 1)
    stage2<Inv>(buf, data, n / 2, w, interleaved);
  else
    stage4<Inv>(buf, data, n, Q, w, interleaved);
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
