// Levels 3 and 4 (SSSE3; the SSE4.1 slot runs the same code) IIR filter objects: shifted
// input vectors from the byte-align instruction on aligned loads, feed-forward rows with
// 0 on the diagonal and the whole vector of sums added in the recursion.
#include <tmmintrin.h>

#include <cstring>

#include "bulk_kernels.h"
#include "iir.h"
#include "memory.h"
#include "vector.h"

namespace ssse3 {
namespace {

#include "iir_block_body.h"

// Inputs R to R+3 of the eight in lo:hi.
template <int R>
inline __m128 shifted(__m128 lo, __m128 hi) {
  if constexpr (R == 0) {
    (void)hi;
    return lo;
  } else {
    return _mm_castsi128_ps(_mm_alignr_epi8(_mm_castps_si128(hi), _mm_castps_si128(lo), 4 * R));
  }
}

inline __m128 shifted_by(int r, __m128 lo, __m128 hi) {
  switch (r) {
    case 0: return shifted<0>(lo, hi);
    case 1: return shifted<1>(lo, hi);
    case 2: return shifted<2>(lo, hi);
    default: return shifted<3>(lo, hi);
  }
}

// src + j is 16-byte aligned and every aligned block the group needs lies in the buffer.
template <int N>
int32_t feedforward_aligned_fixed(const float* src, float* dst, int32_t j, int32_t end,
                                  const float* bt) {
  __m128 b[N + 1];
  for (int k = 0; k <= N; ++k) b[k] = _mm_load_ps(bt + 4 * k);
  // Each group's upper block is the next group's lower one.
  __m128 lo = j < end ? _mm_load_ps(src + j) : _mm_setzero_ps();
  for (; j < end; j += 4) {
    const __m128 hi = N > 0 ? _mm_load_ps(src + j + 4) : lo;
    __m128 acc = _mm_mul_ps(b[N], lo);
    if constexpr (N >= 1) acc = _mm_add_ps(acc, _mm_mul_ps(b[N - 1], shifted<1>(lo, hi)));
    if constexpr (N >= 2) acc = _mm_add_ps(acc, _mm_mul_ps(b[N - 2], shifted<2>(lo, hi)));
    if constexpr (N >= 3) acc = _mm_add_ps(acc, _mm_mul_ps(b[N - 3], shifted<3>(lo, hi)));
    _mm_storeu_ps(dst + j, acc);
    if constexpr (N > 0)
      lo = hi;
    else if (j + 4 < end)
      lo = _mm_load_ps(src + j + 4);
  }
  return j;
}

// Orders of 4 and more, in passes over the scratch: the first pass writes each group's
// sum of the four oldest taps, every further pass adds the next (up to) four taps.
int32_t feedforward_aligned_general(const float* src, float* dst, int32_t j0, int32_t end,
                                    const float* bt, int32_t n) {
  for (int32_t q = 0; 4 * q <= n; ++q) {
    const int32_t taps_here = n - 4 * q + 1 < 4 ? n - 4 * q + 1 : 4;
    const bool need_hi = 4 * q + 1 <= n;
    for (int32_t j = j0; j < end; j += 4) {
      const __m128 lo = _mm_load_ps(src + j + 4 * q);
      const __m128 hi = need_hi ? _mm_load_ps(src + j + 4 * q + 4) : lo;
      __m128 acc = q == 0 ? _mm_mul_ps(_mm_load_ps(bt + 4 * n), lo)
                          : _mm_add_ps(_mm_loadu_ps(dst + j),
                                       _mm_mul_ps(_mm_load_ps(bt + 4 * (n - 4 * q)), lo));
      for (int r = 1; r < taps_here; ++r)
        acc = _mm_add_ps(acc,
                         _mm_mul_ps(_mm_load_ps(bt + 4 * (n - 4 * q - r)), shifted_by(r, lo, hi)));
      _mm_storeu_ps(dst + j, acc);
    }
  }
  return end;
}

}  // namespace
}  // namespace ssse3

void dsp_iir_step_samples_ssse3(float x, float* out, dsp_iir_state* s) {
  ssse3::step_samples(x, out, s);
}

void dsp_iir_block_feedforward_ssse3(const float* src, float* dst, int32_t count,
                                     const float* block_taps, int32_t order) {
  const auto addr = reinterpret_cast<uintptr_t>(src);
  if (addr & 3) return ssse3::feedforward_scalar(src, dst, count, block_taps, order, 0);
  // Single outputs until the source is on a 16-byte boundary, so that every block is an
  // aligned load of the buffer's own inputs; nothing before src or past its last input
  // (src[count + order - 1]) is read.
  int32_t j = static_cast<int32_t>(((16 - (addr & 15)) & 15) >> 2);
  if (j > count) j = count;
  ssse3::feedforward_scalar(src, dst, j, block_taps, order, 0);
  const int32_t blocks = (order + 3) / 4;  // aligned blocks past the group's first
  const int32_t last_start = count + order - 4 * blocks - 4;  // greatest start that fits
  int32_t end = j;
  while (end + 4 <= count && end <= last_start) end += 4;
  switch (order) {
    case 0: j = ssse3::feedforward_aligned_fixed<0>(src, dst, j, end, block_taps); break;
    case 1: j = ssse3::feedforward_aligned_fixed<1>(src, dst, j, end, block_taps); break;
    case 2: j = ssse3::feedforward_aligned_fixed<2>(src, dst, j, end, block_taps); break;
    case 3: j = ssse3::feedforward_aligned_fixed<3>(src, dst, j, end, block_taps); break;
    default: j = ssse3::feedforward_aligned_general(src, dst, j, end, block_taps, order); break;
  }
  ssse3::feedforward_unaligned(src, dst, count, block_taps, order, j);
}

void dsp_iir_block_feedback_ssse3(const float* sums, float* y, int32_t count,
                                  const float* block_feedback, int32_t order) {
  ssse3::feedback<false>(sums, y, count, block_feedback, order);
}

namespace ssse3 {
namespace {
const Level kLevel3 = {dsp_vec_copy_ssse3,
                       dsp_vec_zero_ssse3,
                       dsp_vec_scale_to_checked_ssse3,
                       dsp_iir_step_samples_ssse3,
                       dsp_iir_block_feedforward_ssse3,
                       dsp_iir_block_feedback_ssse3,
                       false};
// Level 4: the level-3 method, with its own slot's copy, zero and scaled copy.
const Level kLevel4 = {dsp_vec_copy_sse41,
                       dsp_vec_zero_sse41,
                       dsp_vec_scale_to_checked_sse41,
                       dsp_iir_step_samples_ssse3,
                       dsp_iir_block_feedforward_ssse3,
                       dsp_iir_block_feedback_ssse3,
                       false};
}  // namespace
}  // namespace ssse3

DSP_IIR_SLOT(ssse3, ssse3, kLevel3)
DSP_IIR_SLOT(sse41, ssse3, kLevel4)
