// The real transforms at levels 1 to 4: the four levels' drivers, each with its own
// level's routines, and the split passes that they share. The split passes take four
// bins per step, k = 4t+1 .. 4t+4 together with their mirrors n - k, reading block t
// of the blocked twiddle table.
//
// The table holds each block's bins in the order 4t+2, 4t+1, 4t+4, 4t+3: that is the
// order in which one shuffle de-interleaves the two vectors of bins, so the
// twiddles load without a shuffle of their own.
#include <emmintrin.h>

#include <cstdint>

#include "rfft_transform_drivers.h"

#define TESSARY_LEVEL_NS rfft_simd
#include "rfft_transform_body.h"

namespace sse2 {
namespace {

struct lanes {
  __m128 re, im;
};

// Bins k = 4t+1 .. 4t+4 (floats at p = 2k) in the lane order 2, 1, 4, 3.
inline lanes load_front(const float* p) {
  const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
  return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 2, 0, 2)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 3, 1, 3))};
}
inline void store_front(float* p, lanes v) {
  const __m128 lo = _mm_unpacklo_ps(v.re, v.im), hi = _mm_unpackhi_ps(v.re, v.im);
  _mm_storeu_ps(p, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 0, 3, 2)));
  _mm_storeu_ps(p + 4, _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 0, 3, 2)));
}
// The mirrors n - k of the same lanes: bins n-4t-2, n-4t-1, n-4t-4, n-4t-3; p points
// at bin n-4t-4.
inline lanes load_back(const float* p) {
  const __m128 u = _mm_loadu_ps(p), v = _mm_loadu_ps(p + 4);
  return {_mm_shuffle_ps(v, u, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(v, u, _MM_SHUFFLE(3, 1, 3, 1))};
}
inline void store_back(float* p, lanes v) {
  _mm_storeu_ps(p + 4, _mm_unpacklo_ps(v.re, v.im));
  _mm_storeu_ps(p, _mm_unpackhi_ps(v.re, v.im));
}

}  // namespace
}  // namespace sse2

void dsp_rfft_split_fwd_sse2(float* y, int32_t n, const float* tw) {
  using namespace sse2;
  const float mid_re = y[n], mid_im = y[n + 1];
  for (int32_t t = 0; t < n / 8; ++t) {
    float* front = y + 8 * t + 2;
    float* back = y + 2 * (n - 4 * t - 4);
    const lanes z = load_front(front), w = load_back(back);
    const __m128 C = _mm_load_ps(tw + 8 * t), A = _mm_load_ps(tw + 8 * t + 4);
    const __m128 bc = _mm_sub_ps(z.re, w.re), ed = _mm_add_ps(z.im, w.im);
    const __m128 g = _mm_add_ps(_mm_mul_ps(bc, A), _mm_mul_ps(ed, C));
    const __m128 f = _mm_sub_ps(_mm_mul_ps(ed, A), _mm_mul_ps(bc, C));
    const lanes xk{_mm_add_ps(w.re, g), _mm_sub_ps(f, w.im)};
    const lanes xm{_mm_sub_ps(z.re, g), _mm_sub_ps(f, z.im)};
    store_back(back, xm);
    store_front(front, xk);
  }
  // The middle bin pairs with itself: only its imaginary part changes sign.
  y[n] = mid_re;
  y[n + 1] = -mid_im;
}

void dsp_rfft_split_inv_sse2(const float* s, float* y, int32_t n, const float* tw) {
  using namespace sse2;
  const float mid_re = s[n], mid_im = s[n + 1];
  for (int32_t t = 0; t < n / 8; ++t) {
    const int32_t front = 8 * t + 2, back = 2 * (n - 4 * t - 4);
    const lanes x = load_front(s + front), w = load_back(s + back);
    const __m128 C = _mm_load_ps(tw + 8 * t), A = _mm_load_ps(tw + 8 * t + 4);
    const __m128 cd = _mm_sub_ps(x.re, w.re), ef = _mm_add_ps(x.im, w.im);
    const __m128 sum = _mm_add_ps(x.re, w.re), dif = _mm_sub_ps(x.im, w.im);
    const __m128 h = _mm_sub_ps(_mm_mul_ps(cd, A), _mm_mul_ps(ef, C));
    const __m128 g = _mm_add_ps(_mm_mul_ps(cd, C), _mm_mul_ps(ef, A));
    store_back(y + back, {_mm_sub_ps(sum, h), _mm_sub_ps(g, dif)});
    store_front(y + front, {_mm_add_ps(sum, h), _mm_add_ps(dif, g)});
  }
  y[n] = 2.0f * mid_re;
  y[n + 1] = -2.0f * mid_im;
}

namespace {

using rfft_simd::level_routines;

constexpr level_routines kSse2{DSP_LEVEL_SSE2,
                               dsp_cfft_medium_fwd_sse2,
                               dsp_cfft_medium_inv_sse2,
                               dsp_cfft_bitrev_inplace_sse2,
                               dsp_cfft_bitrev_copy_sse2,
                               dsp_cfft_radix4_fwd_sse2,
                               dsp_cfft_radix4_inv_sse2,
                               nullptr,
                               nullptr,
                               dsp_cfft_large_fwd_sse2,
                               dsp_cfft_large_inv_sse2,
                               dsp_rfft_split_fwd_sse2,
                               dsp_rfft_split_inv_sse2,
                               dsp_vec_scale_inplace_sse2};
constexpr level_routines kSse3{DSP_LEVEL_SSE3,
                               dsp_cfft_medium_fwd_sse3,
                               dsp_cfft_medium_inv_sse3,
                               dsp_cfft_bitrev_inplace_sse2,
                               dsp_cfft_bitrev_copy_sse3,
                               dsp_cfft_radix4_fwd_sse3,
                               dsp_cfft_radix4_inv_sse3,
                               nullptr,
                               nullptr,
                               dsp_cfft_large_fwd_sse3,
                               dsp_cfft_large_inv_sse3,
                               dsp_rfft_split_fwd_sse2,
                               dsp_rfft_split_inv_sse2,
                               dsp_vec_scale_inplace_sse3};
constexpr level_routines kSsse3{DSP_LEVEL_SSSE3,
                                dsp_cfft_medium_fwd_ssse3,
                                dsp_cfft_medium_inv_ssse3,
                                dsp_cfft_bitrev_inplace_sse2,
                                dsp_cfft_bitrev_copy_sse2,
                                dsp_cfft_radix4_fwd_ssse3,
                                dsp_cfft_radix4_inv_ssse3,
                                nullptr,
                                nullptr,
                                dsp_cfft_large_fwd_ssse3,
                                dsp_cfft_large_inv_ssse3,
                                dsp_rfft_split_fwd_sse2,
                                dsp_rfft_split_inv_sse2,
                                dsp_vec_scale_inplace_ssse3};
// The SSE4.1 slot runs the SSSE3 code; only its scaling kernel is its own.
constexpr level_routines kSse41 = [] {
  level_routines r = kSsse3;
  r.level = DSP_LEVEL_SSE41;
  r.scale = dsp_vec_scale_inplace_sse41;
  return r;
}();

}  // namespace

DSP_RFFT_LEVEL(sse2, kSse2, )
DSP_RFFT_LEVEL(sse3, kSse3, )
DSP_RFFT_LEVEL(ssse3, kSsse3, )
DSP_RFFT_LEVEL(sse41, kSse41, )
