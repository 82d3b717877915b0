// Four-lane vocabulary of the SIMD FFT passes (the core radix-4, the medium and the
// large routines), compiled once per level.
//
// A level file defines TESSARY_LEVEL_NS before including this, so every helper is
// built with that level's flags and stays inside that level's namespace (and has
// internal linkage), never merged into another level's path.
#include <emmintrin.h>

#include <cstdint>

#include "dsp.h"

namespace TESSARY_LEVEL_NS {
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
// x times w (forward) or times conj(w) (inverse), lane by lane; w is re x4, im x4.
template <bool Inv>
inline cv mul_w(cv x, __m128 wr, __m128 wi) {
  if (Inv)
    return {_mm_add_ps(_mm_mul_ps(x.re, wr), _mm_mul_ps(x.im, wi)),
            _mm_sub_ps(_mm_mul_ps(x.im, wr), _mm_mul_ps(x.re, wi))};
  return {_mm_sub_ps(_mm_mul_ps(x.re, wr), _mm_mul_ps(x.im, wi)),
          _mm_add_ps(_mm_mul_ps(x.re, wi), _mm_mul_ps(x.im, wr))};
}
template <bool Inv>
inline cv mul(cv x, const float* w) {
  return mul_w<Inv>(x, _mm_load_ps(w), _mm_load_ps(w + 4));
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
// Four quad_split points stored interleaved (the caller's array may be unaligned).
inline void store_interleaved(dsp_complex* p, cv v) {
  float* f = reinterpret_cast<float*>(p);
  _mm_storeu_ps(f, _mm_unpacklo_ps(v.re, v.im));
  _mm_storeu_ps(f + 4, _mm_unpackhi_ps(v.re, v.im));
}
// Four points in quad_split, to an aligned array or (AnyDst) to any.
template <bool AnyDst>
inline void store_split(dsp_complex* p, cv v) {
  if (AnyDst) {
    float* f = reinterpret_cast<float*>(p);
    _mm_storeu_ps(f, v.re);
    _mm_storeu_ps(f + 4, v.im);
  } else {
    store_q(p, v);
  }
}
inline void store_out(dsp_complex* p, cv v, bool interleaved) {
  if (interleaved)
    store_interleaved(p, v);
  else
    store_split<true>(p, v);
}

inline void transpose(__m128& a, __m128& b, __m128& c, __m128& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }
inline void transpose(cv& a, cv& b, cv& c, cv& d) {
  transpose(a.re, b.re, c.re, d.re);
  transpose(a.im, b.im, c.im, d.im);
}

// The radix-4 butterfly on the four quarters already multiplied by their twiddles:
// t2 belongs to the second quarter and t1 to the third (bit-reversed order).
template <bool Inv>
inline void butterfly(cv a, cv t2, cv t1, cv t3, cv* y0, cv* y1, cv* y2, cv* y3) {
  const cv s = add(a, t2), d = sub(a, t2), u = add(t1, t3), v = sub(t1, t3);
  *y0 = add(s, u);
  *y1 = sub_i<Inv>(d, v);
  *y2 = sub(s, u);
  *y3 = add_i<Inv>(d, v);
}

// One radix-4 stage of quarter Q (a multiple of 4) on quad_split data in place (or
// into dst on a final pass); tw holds Q/4 blocks of 24 floats, restarting per group.
// With AnyDst, dst may be the caller's array at any alignment, and Q is at least 8.
template <bool Inv, bool AnyDst = false>
void stage4(const dsp_complex* src, dsp_complex* dst, int32_t count, int32_t Q, const float* tw,
            bool interleaved) {
  if (!AnyDst && Q == 4 && !interleaved) {
    // One twiddle block serves every group: keep it in registers.
    const __m128 w1r = _mm_load_ps(tw), w1i = _mm_load_ps(tw + 4), w2r = _mm_load_ps(tw + 8),
                 w2i = _mm_load_ps(tw + 12), w3r = _mm_load_ps(tw + 16), w3i = _mm_load_ps(tw + 20);
    for (int32_t b = 0; b < count; b += 16) {
      const dsp_complex* p = src + b;
      cv y0, y1, y2, y3;
      butterfly<Inv>(load_q(p), mul_w<Inv>(load_q(p + 4), w2r, w2i), mul_w<Inv>(load_q(p + 8), w1r, w1i),
                     mul_w<Inv>(load_q(p + 12), w3r, w3i), &y0, &y1, &y2, &y3);
      dsp_complex* o = dst + b;
      store_q(o, y0);
      store_q(o + 4, y1);
      store_q(o + 8, y2);
      store_q(o + 12, y3);
    }
    return;
  }
  for (int32_t b = 0; b < count; b += 4 * Q) {
    const float* w = tw;
    for (int32_t j = 0; j < Q; j += 4, w += 24) {
      const dsp_complex* p = src + b + j;
      cv y0, y1, y2, y3;
      butterfly<Inv>(load_q(p), mul<Inv>(load_q(p + Q), w + 8), mul<Inv>(load_q(p + 2 * Q), w),
                     mul<Inv>(load_q(p + 3 * Q), w + 16), &y0, &y1, &y2, &y3);
      dsp_complex* o = dst + b + j;
      if (interleaved) {
        store_interleaved(o, y0);
        store_interleaved(o + Q, y1);
        store_interleaved(o + 2 * Q, y2);
        store_interleaved(o + 3 * Q, y3);
      } else {
        store_split<AnyDst>(o, y0);
        store_split<AnyDst>(o + Q, y1);
        store_split<AnyDst>(o + 2 * Q, y2);
        store_split<AnyDst>(o + 3 * Q, y3);
      }
    }
  }
}

// The radix-2 final stage of half H; tw holds re x4, im x4 of W_(2H)^j per step.
template <bool Inv, bool AnyDst = false>
void stage2(const dsp_complex* src, dsp_complex* dst, int32_t H, const float* tw, bool interleaved) {
  for (int32_t j = 0; j < H; j += 4, tw += 8) {
    const cv a = load_q(src + j);
    const cv t = mul<Inv>(load_q(src + H + j), tw);
    if (interleaved) {
      store_interleaved(dst + j, add(a, t));
      store_interleaved(dst + H + j, sub(a, t));
    } else {
      store_split<AnyDst>(dst + j, add(a, t));
      store_split<AnyDst>(dst + H + j, sub(a, t));
    }
  }
}

inline int32_t log2_of(int64_t n) {
  int32_t m = 0;
  while ((int64_t{1} << m) < n) ++m;
  return m;
}

}  // namespace
#pragma GCC diagnostic pop
}  // namespace TESSARY_LEVEL_NS
