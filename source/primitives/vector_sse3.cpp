// Level 2 (SSE3) vector and complex operations: the stride-1 Hann recurrence, the
// add-subtract complex kernels (the multiply-accumulate one also serves levels 3 and 4),
// the streaming complex multiply and the scale kernel of levels 2 to 4.
#include <pmmintrin.h>

#include <cmath>
#include <cstring>

#include "bulk_kernels.h"
#include "vector.h"

namespace sse3 {
namespace {

#include "vector_simd_body.h"

constexpr double kTwoPi = 6.283185307179586;

// Four pairs per step: front[k..k+3] and back[-k-3..-k], the back weights in reverse order.
template <bool Aligned>
int32_t hann_quads(float* front, float* back, int32_t pairs, double u[4], float uf[4], double b) {
  int32_t k = 0;
  const __m128 half = _mm_set1_ps(0.5f);
  for (; k + 4 <= pairs; k += 4) {
    const __m128 w = _mm_sub_ps(half, _mm_loadu_ps(uf));
    store<Aligned>(front + k, _mm_mul_ps(load<Aligned>(front + k), w));
    const __m128 wr = _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 1, 2, 3));
    store<Aligned>(back - k - 3, _mm_mul_ps(load<Aligned>(back - k - 3), wr));
    for (int i = 0; i < 4; ++i) {
      const double next = b * u[3] - u[2];
      u[0] = u[1], u[1] = u[2], u[2] = u[3], u[3] = next;
    }
    for (int i = 0; i < 4; ++i) uf[i] = static_cast<float>(u[i]);
  }
  return k;
}

}  // namespace
}  // namespace sse3

using namespace sse3;

void dsp_window_hann_kernel_sse3(float* front, float* back, int32_t pairs, double a, double b) {
  if (pairs > 512) {
    // Long windows keep the whole recurrence on the x87 unit: rounding u to float at every
    // step would let its error grow with the length.
    using ext = long double;
    ext u = 0.5L, prev = a;
    const ext bb = b;
    for (int32_t k = 0; k < pairs; ++k) {
      const ext w = 0.5L - u;
      front[k] = static_cast<float>(front[k] * w);
      back[-k] = static_cast<float>(back[-k] * w);
      const ext next = bb * u - prev;
      prev = u;
      u = next;
    }
    return;
  }
  double u[4];
  u[0] = 0.5;
  u[1] = 0.5 * b - a;
  u[2] = b * u[1] - u[0];
  u[3] = b * u[2] - u[1];
  float uf[4];
  for (int i = 0; i < 4; ++i) uf[i] = static_cast<float>(u[i]);
  const bool aligned = aligned16(front) && aligned16(back - 3);
  int32_t k = aligned ? hann_quads<true>(front, back, pairs, u, uf, b)
                      : hann_quads<false>(front, back, pairs, u, uf, b);
  for (int i = 0; k < pairs; ++k, ++i) {
    const double w = 0.5 - static_cast<double>(uf[i]);
    front[k] = static_cast<float>(front[k] * w);
    back[-k] = static_cast<float>(back[-k] * w);
  }
}

void dsp_cvec_mul_acc_kernel_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len) {
  complex_kernel<true, false>(a, b, acc, len);
}
void dsp_cvec_mul_kernel_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len) {
  complex_kernel<false, true>(a, b, dst, len);
}

void dsp_vec_scale_kernel_sse3(float value, float* p, int32_t len) { scale_kernel<262144>(value, p, len); }

void dsp_vec_scale_to_sse3(const float* src, float c, float* dst, int32_t len) {
  scale_to<16384>(src, c, dst, len);
}

namespace sse3 {
namespace {

#include "vector_checked_body.h"

struct level2 {
  static void window_hann(float* p, int32_t len) {
    const double c = std::cos(kTwoPi / (len - 1));
    dsp_window_hann_kernel_sse3(p, p + len - 1, len / 2, 0.5 * c, 2.0 * c);
  }
  static constexpr auto fill_words = dsp_vec_fill_kernel_sse2;
  static constexpr auto copy_bytes = dsp_copy_bytes_sse3;
  static constexpr auto zero_bytes = dsp_zero_bytes_sse2;
  static constexpr auto reverse = dsp_vec_reverse_kernel_sse2;
  static constexpr auto cmul_acc = dsp_cvec_mul_acc_kernel_sse3;
  static constexpr auto cmul = dsp_cvec_mul_kernel_sse3;
  static constexpr auto scale = dsp_vec_scale_kernel_sse3;
  static constexpr auto scale_to = dsp_vec_scale_to_sse3;
};

}  // namespace
}  // namespace sse3

DSP_VECTOR_SLOT(sse3, checked<level2>)
DSP_VECTOR_SCALE_TO_SLOT(sse3, checked<level2>)
