// Helpers of the large decomposition at levels 1 to 4: tile gather and scatter, the
// pair-list permutation of the tiled bit reversal and the column stages.
#define TESSARY_LEVEL_NS sse2
#include "cfft_large_routines.h"
#include "cfft_medium_ops.h"

void dsp_fft_tile_gather_sse2(const dsp_complex* src, dsp_complex* dst, int32_t stride, int32_t rows,
                              int32_t cols) {
  for (int32_t r = 0; r < rows; ++r, src += stride, dst += cols) {
    const float* s = reinterpret_cast<const float*>(src);
    float* d = reinterpret_cast<float*>(dst);
    // The index counts floats, two per point, so a step moves four points and cols = 16 takes four
    // steps. A cols that is not a multiple of 4 would run past the row's end.
    for (int32_t i = 0; i < 2 * cols; i += 8) {
      const __m128 a = _mm_loadu_ps(s + i), b = _mm_loadu_ps(s + i + 4);
      _mm_store_ps(d + i, a);
      _mm_store_ps(d + i + 4, b);
    }
  }
}

// src must be 16-byte aligned because load_q uses aligned loads; dst may have any alignment, as
// store_out stores unaligned in both modes.
void dsp_fft_tile_scatter_sse2(dsp_complex* dst, const dsp_complex* src, int32_t stride, int32_t rows,
                               int32_t cols, int32_t mode) {
  using namespace sse2;
  for (int32_t r = 0; r < rows; ++r, dst += stride, src += cols) {
    for (int32_t i = 0; i < cols; i += 4) store_out(dst + i, load_q(src + i), mode == 1);
  }
}

void dsp_fft_swap_pairs_sse2(dsp_complex* x, int32_t count, const int32_t* list) {
  // With two points h would be 1, and the aligned load at j + h would fault.
  if (count < 4) return;
  const int32_t h = count / 2;
  const int32_t* p = list;
  if (sse2::aligned16(x)) {
    // Points j and j + 1 travel together as one 16-byte piece.
    auto* d = reinterpret_cast<double*>(x);
    auto ld = [d](int32_t i) { return _mm_load_pd(d + i); };
    // Entries are twice a point index, and j and k must be even for the aligned loads. For count =
    // 16, the list 4, 8, 0, 12, 0 first gives j = 2, k = 4, which exchanges 2 with 4, 3 with 12,
    // 10 with 5 and 11 with 13. All four pieces are loaded before the first store, since the
    // stores overwrite them.
    for (; p[0] > 0; p += 2) {
      const int32_t j = p[0] / 2, k = p[1] / 2;
      const __m128d P = ld(j), Q = ld(j + h), R = ld(k), S = ld(k + h);
      _mm_store_pd(d + j, _mm_unpacklo_pd(R, S));
      _mm_store_pd(d + j + h, _mm_unpackhi_pd(R, S));
      _mm_store_pd(d + k, _mm_unpacklo_pd(P, Q));
      _mm_store_pd(d + k + h, _mm_unpackhi_pd(P, Q));
    }
    // p now rests on the entry that ended the pairs. Block 0 is implied; the entries after it name
    // further blocks that map onto themselves, up to the next value <= 0. In the list above, j = 0
    // swaps points 1 and 8, then j = 6 swaps 7 and 14.
    for (int32_t j = 0;; j = *++p / 2) {
      const __m128d P = ld(j), Q = ld(j + h);
      _mm_store_pd(d + j, _mm_unpacklo_pd(P, Q));
      _mm_store_pd(d + j + h, _mm_unpackhi_pd(P, Q));
      if (p[1] <= 0) break;
    }
    return;
  }
  auto swap = [x](int32_t a, int32_t b) {
    const dsp_complex t = x[a];
    x[a] = x[b];
    x[b] = t;
  };
  // Same exchanges as the vector path, one point at a time, so both paths must change together.
  for (; p[0] > 0; p += 2) {
    const int32_t j = p[0] / 2, k = p[1] / 2;
    swap(j, k);
    swap(j + 1, k + h);
    swap(j + h, k + 1);
    swap(j + h + 1, k + h + 1);
  }
  for (int32_t j = 0;; j = *++p / 2) {
    swap(j + 1, j + h);
    if (p[1] <= 0) break;
  }
}

namespace sse2 {
namespace {

template <bool Inv>
void column_radix4(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups, const float* tw) {
  for (int32_t g = 0; g < groups; ++g) {
    // Widened before multiplying, so the offset cannot overflow 32 bits.
    const dsp_complex* s = src + static_cast<int64_t>(g) * 4 * a;
    dsp_complex* d = dst + static_cast<int64_t>(g) * 4 * a;
    const float* w = tw;
    for (int32_t u = 0; u < a; u += 4, w += 24) {
      cv y0, y1, y2, y3;
      // Each 24-float block holds the first, second and third twiddle powers in turn. The second
      // quarter takes the second power (w + 8) and the third quarter the first, because the rows
      // are in bit-reversed order. All loads precede the stores, so src may equal dst.
      butterfly<Inv>(load_q(s + u), mul<Inv>(load_q(s + u + a), w + 8), mul<Inv>(load_q(s + u + 2 * a), w),
                     mul<Inv>(load_q(s + u + 3 * a), w + 16), &y0, &y1, &y2, &y3);
      store_q(d + u, y0);
      store_q(d + u + a, y1);
      store_q(d + u + 2 * a, y2);
      store_q(d + u + 3 * a, y3);
    }
  }
}

template <bool Inv>
void column_radix2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups, const float* tw) {
  for (int32_t g = 0; g < groups; ++g) {
    const dsp_complex* s = src + static_cast<int64_t>(g) * 2 * a;
    dsp_complex* d = dst + static_cast<int64_t>(g) * 2 * a;
    const float* w = tw;
    for (int32_t u = 0; u < a; u += 4, w += 8) {
      const cv p = load_q(s + u);
      // Only the upper half is multiplied; a group uses 2a twiddle floats.
      const cv q = mul<Inv>(load_q(s + u + a), w);
      store_q(d + u + a, sub(p, q));
      store_q(d + u, add(p, q));
    }
  }
}

}  // namespace
}  // namespace sse2

void dsp_cfft_column_radix4_fwd_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw) {
  sse2::column_radix4<false>(src, dst, a, groups, tw);
}
// Takes the same table as the forward stage: Inv conjugates the twiddles and flips the butterfly's
// i terms. No scaling happens here.
void dsp_cfft_column_radix4_inv_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw) {
  sse2::column_radix4<true>(src, dst, a, groups, tw);
}
void dsp_cfft_column_radix2_fwd_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw) {
  sse2::column_radix2<false>(src, dst, a, groups, tw);
}
void dsp_cfft_column_radix2_inv_sse2(const dsp_complex* src, dsp_complex* dst, int32_t a, int32_t groups,
                                     const float* tw) {
  sse2::column_radix2<true>(src, dst, a, groups, tw);
}
