// The medium complex FFT, compiled once per level.
//
// A level file defines TESSARY_LEVEL_NS and TESSARY_BLOCK_POINTS (0: level 1, no
// blocks, radix-8 and radix-16 first passes; else the block size of the stages)
// and includes this file.
#include "cfft_medium_ops.h"

namespace TESSARY_LEVEL_NS {
namespace {

// W_8^j for j = 0..3 as re x4, im x4. c = 0.70710683 (0x3F3504F4) is one unit in
// the last place above the tables' nearest float to sqrt(1/2): the passes keep the
// constant of the original radix-8 step so that results match across routines.
alignas(16) constexpr float kW8[8] = {1.0f,  0x1.6a09e8p-1f,  0.0f,  -0x1.6a09e8p-1f,
                                      0.0f, -0x1.6a09e8p-1f, -1.0f, -0x1.6a09e8p-1f};

// Points p[0], p[1] and q[0], q[1] in four lanes.
template <bool Aligned>
inline cv load_two_pairs(const dsp_complex* p, const dsp_complex* q) {
  const float* a = reinterpret_cast<const float*>(p);
  const float* b = reinterpret_cast<const float*>(q);
  const __m128 x = Aligned ? _mm_load_ps(a) : _mm_loadu_ps(a);
  const __m128 y = Aligned ? _mm_load_ps(b) : _mm_loadu_ps(b);
  return {_mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1))};
}

// Fused radix-4 first pass. Entry T[k] (k even) is J = rev_m(2k): the input points
// J, J + n/2, J + n/4, J + 3n/4 make the run at output 2k, and the points one
// further on the run at 2k + n/2. Two entries a step give four runs, one per lane;
// a transpose turns the lanes into quad_split runs. With Radix8 the span-8 radix-2
// step follows (level 1, odd orders).
template <bool Inv, bool Aligned, bool Radix8>
void first_pass_r4(const dsp_complex* src, dsp_complex* buf, int32_t n, const int32_t* T) {
  const int32_t q = n / 4, h = n / 2;
  const __m128 wr = _mm_load_ps(kW8), wi = _mm_load_ps(kW8 + 4);
  for (int32_t k = 0; k < q; k += 4) {
    const dsp_complex* p0 = src + T[k];
    const dsp_complex* p1 = src + T[k + 2];
    const cv a = load_two_pairs<Aligned>(p0, p1);
    const cv t1 = load_two_pairs<Aligned>(p0 + q, p1 + q);
    const cv t2 = load_two_pairs<Aligned>(p0 + h, p1 + h);
    const cv t3 = load_two_pairs<Aligned>(p0 + h + q, p1 + h + q);
    cv y0, y1, y2, y3;
    butterfly<Inv>(a, t2, t1, t3, &y0, &y1, &y2, &y3);
    transpose(y0, y1, y2, y3);  // runs 2k, 2k + n/2, 2k + 4, 2k + 4 + n/2
    if (Radix8) {
      const cv u = mul_w<Inv>(y2, wr, wi), v = mul_w<Inv>(y3, wr, wi);
      store_q(buf + 2 * k, add(y0, u));
      store_q(buf + 2 * k + 4, sub(y0, u));
      store_q(buf + 2 * k + h, add(y1, v));
      store_q(buf + 2 * k + h + 4, sub(y1, v));
    } else {
      store_q(buf + 2 * k, y0);
      store_q(buf + 2 * k + h, y1);
      store_q(buf + 2 * k + 4, y2);
      store_q(buf + 2 * k + h + 4, y3);
    }
  }
}

// Fused radix-4 first pass by quarter rows (levels 3 and 4 from 2048 points): for
// i < n/16, J = 2*T[4i] = rev_m(4i) is a multiple of 4, and points J+c .. of the four
// quarter rows make the run at output 4i + rev_2(c)*n/4: four consecutive points
// are read from each quarter row and one run is written in each output quarter.
template <bool Inv, bool Aligned>
void first_pass_rows(const dsp_complex* src, dsp_complex* buf, int32_t n, const int32_t* T) {
  const int32_t q = n / 4;
  auto load4 = [](const dsp_complex* p) {
    const float* f = reinterpret_cast<const float*>(p);
    const __m128 a = Aligned ? _mm_load_ps(f) : _mm_loadu_ps(f);
    const __m128 b = Aligned ? _mm_load_ps(f + 4) : _mm_loadu_ps(f + 4);
    return cv{_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
  };
  for (int32_t i = 0; i < n / 16; ++i) {
    const dsp_complex* p = src + 2 * T[4 * i];
    cv y0, y1, y2, y3;
    butterfly<Inv>(load4(p), load4(p + 2 * q), load4(p + q), load4(p + 3 * q), &y0, &y1, &y2, &y3);
    transpose(y0, y1, y2, y3);  // column c of the quarter rows becomes run c
    dsp_complex* o = buf + 4 * i;
    store_q(o, y0);
    store_q(o + 2 * q, y1);
    store_q(o + q, y2);
    store_q(o + 3 * q, y3);
  }
}

// Fused radix-16 first pass (level 1, even orders from 16384 points): entries
// T[k..k+3] name J = T[k]/2 = rev_m(4k), whose quarter points make the run at 4k;
// the four runs of a 16-point group then take the span-16 step with the first-pass
// twiddle block. For 4k < n/2, J is even and the points J + 1 make the group at
// 4k + n/2, so each step reads pairs of points and writes two groups.
template <bool Inv, bool Aligned>
void first_pass_r16(const dsp_complex* src, dsp_complex* buf, int32_t n, const int32_t* T, const float* tw) {
  const int32_t q = n / 4, h = n / 2;
  auto load = [](const dsp_complex* p) {
    const float* f = reinterpret_cast<const float*>(p);
    return Aligned ? _mm_load_ps(f) : _mm_loadu_ps(f);
  };
  // Lanes e = 0..3 hold point J_e (lo) and point J_e + 1 (hi) of one quarter row.
  auto gather = [&](const dsp_complex* const p[4], int32_t offset, cv* lo, cv* hi) {
    const __m128 a = load(p[0] + offset), b = load(p[1] + offset), c = load(p[2] + offset),
                 d = load(p[3] + offset);
    const __m128 re_ab = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), im_ab = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 re_cd = _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)), im_cd = _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1));
    *lo = {_mm_shuffle_ps(re_ab, re_cd, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(im_ab, im_cd, _MM_SHUFFLE(2, 0, 2, 0))};
    *hi = {_mm_shuffle_ps(re_ab, re_cd, _MM_SHUFFLE(3, 1, 3, 1)), _mm_shuffle_ps(im_ab, im_cd, _MM_SHUFFLE(3, 1, 3, 1))};
  };
  auto group = [tw](cv a, cv t2, cv t1, cv t3, dsp_complex* o) {
    cv r0, r1, r2, r3;
    butterfly<Inv>(a, t2, t1, t3, &r0, &r1, &r2, &r3);
    transpose(r0, r1, r2, r3);
    cv y0, y1, y2, y3;
    butterfly<Inv>(r0, mul<Inv>(r1, tw + 8), mul<Inv>(r2, tw), mul<Inv>(r3, tw + 16), &y0, &y1, &y2, &y3);
    store_q(o, y0);
    store_q(o + 4, y1);
    store_q(o + 8, y2);
    store_q(o + 12, y3);
  };
  for (int32_t k = 0; k < n / 8; k += 4) {
    const dsp_complex* p[4] = {src + T[k] / 2, src + T[k + 1] / 2, src + T[k + 2] / 2, src + T[k + 3] / 2};
    cv a0, a1, t1a, t1b, t2a, t2b, t3a, t3b;
    gather(p, 0, &a0, &a1);
    gather(p, q, &t1a, &t1b);
    gather(p, h, &t2a, &t2b);
    gather(p, h + q, &t3a, &t3b);
    group(a0, t2a, t1a, t3a, buf + 4 * k);
    group(a1, t2b, t1b, t3b, buf + 4 * k + h);
  }
}

// Eight points straight from src: two four-point transforms and the W_8 step, every
// output point stored by itself.
template <bool Inv>
void eight_point(const dsp_complex* s, dsp_complex* d) {
  dsp_complex E[4], O[4];
  auto four = [](dsp_complex a, dsp_complex t2, dsp_complex t1, dsp_complex t3, dsp_complex* y) {
    const float sr = a.re + t2.re, si = a.im + t2.im, dr = a.re - t2.re, di = a.im - t2.im;
    const float ur = t1.re + t3.re, ui = t1.im + t3.im, vr = t1.re - t3.re, vi = t1.im - t3.im;
    y[0] = {sr + ur, si + ui};
    y[2] = {sr - ur, si - ui};
    if (Inv) {
      y[1] = {dr - vi, di + vr};
      y[3] = {dr + vi, di - vr};
    } else {
      y[1] = {dr + vi, di - vr};
      y[3] = {dr - vi, di + vr};
    }
  };
  four(s[0], s[4], s[2], s[6], E);
  four(s[1], s[5], s[3], s[7], O);
  dsp_complex out[8];
  for (int k = 0; k < 4; ++k) {
    const float wr = kW8[k], wi = Inv ? -kW8[4 + k] : kW8[4 + k];
    const float tr = O[k].re * wr - O[k].im * wi, ti = O[k].re * wi + O[k].im * wr;
    out[k] = {E[k].re + tr, E[k].im + ti};
    out[k + 4] = {E[k].re - tr, E[k].im - ti};
  }
  for (int k = 0; k < 8; ++k) d[k] = out[k];
}

template <bool Inv>
void medium(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* tw, const int32_t* T,
            dsp_complex* work) {
  if (n == 8) {
    eight_point<Inv>(src, dst);
    return;
  }
  dsp_complex* buf = (src != dst && aligned16(dst)) ? dst : work;
  const int32_t m = log2_of(n);
  const bool al = aligned16(src);
  constexpr int32_t B = TESSARY_BLOCK_POINTS;
  const float* w = tw;
  int32_t Q = 4;
  if (B == 0) {
    if (m & 1) {
      al ? first_pass_r4<Inv, true, true>(src, buf, n, T) : first_pass_r4<Inv, false, true>(src, buf, n, T);
      Q = 8;
    } else if (n >= 16384) {
      al ? first_pass_r16<Inv, true>(src, buf, n, T, tw) : first_pass_r16<Inv, false>(src, buf, n, T, tw);
      w += 24;
      Q = 16;
    } else {
      al ? first_pass_r4<Inv, true, false>(src, buf, n, T) : first_pass_r4<Inv, false, false>(src, buf, n, T);
    }
    for (; 4 * Q < n; Q *= 4) {
      stage4<Inv>(buf, buf, n, Q, w, false);
      w += 6 * Q;
    }
    stage4<Inv>(buf, dst, n, Q, w, true);
    return;
  }
  if (B == 2048 && n >= 2048)
    al ? first_pass_rows<Inv, true>(src, buf, n, T) : first_pass_rows<Inv, false>(src, buf, n, T);
  else
    al ? first_pass_r4<Inv, true, false>(src, buf, n, T) : first_pass_r4<Inv, false, false>(src, buf, n, T);
  // Largest span of a radix-4 stage before the final pass.
  const int32_t last = (m & 1) ? n / 2 : n / 4;
  if (n > B) {
    // Each block takes the stages up to span 1024 while it is in cache.
    for (int32_t b0 = 0; b0 < n; b0 += B) {
      const float* wb = tw;
      for (int32_t q = 4; 4 * q <= 1024 && 4 * q <= last; q *= 4) {
        stage4<Inv>(buf + b0, buf + b0, B, q, wb, false);
        wb += 6 * q;
      }
    }
    for (; 4 * Q <= 1024 && 4 * Q <= last; Q *= 4) w += 6 * Q;
  }
  for (; 4 * Q <= last; Q *= 4) {
    stage4<Inv>(buf, buf, n, Q, w, false);
    w += 6 * Q;
  }
  if (m & 1)
    stage2<Inv>(buf, dst, n / 2, w, true);
  else
    stage4<Inv>(buf, dst, n, Q, w, true);
}

}  // namespace
}  // namespace TESSARY_LEVEL_NS

// The level's two routines (cfft_medium_routines.h), at file scope.
#define DSP_CFFT_MEDIUM_LEVEL(suffix)                                                               \
  void dsp_cfft_medium_fwd_##suffix(const dsp_complex* src, dsp_complex* dst, int32_t n,           \
                                    const float* twiddles, const int32_t* table, dsp_complex* work) { \
    TESSARY_LEVEL_NS::medium<false>(src, dst, n, twiddles, table, work);                            \
  }                                                                                                 \
  void dsp_cfft_medium_inv_##suffix(const dsp_complex* src, dsp_complex* dst, int32_t n,           \
                                    const float* twiddles, const int32_t* table, dsp_complex* work) { \
    TESSARY_LEVEL_NS::medium<true>(src, dst, n, twiddles, table, work);                             \
  }
