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
constexpr int32_t kPieceFloats = 1 << 28;

template <bool SrcAligned>
inline int32_t scale_steps(float value, float* p, int32_t n, bool prefetch) {
  const __m128 v = _mm_set1_ps(value);
  int32_t i = 0;
  if (prefetch) {
    for (; i + 8 <= n; i += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(p + i + 16), _MM_HINT_NTA);
      store<SrcAligned>(p + i, _mm_mul_ps(load<SrcAligned>(p + i), v));
      store<SrcAligned>(p + i + 4, _mm_mul_ps(load<SrcAligned>(p + i + 4), v));
    }
  } else {
    for (; i + 8 <= n; i += 8) {
      store<SrcAligned>(p + i, _mm_mul_ps(load<SrcAligned>(p + i), v));
      store<SrcAligned>(p + i + 4, _mm_mul_ps(load<SrcAligned>(p + i + 4), v));
    }
  }
  return i;
}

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

void dsp_vec_scale_kernel_sse3(float value, float* p, int32_t len) {
  int32_t i = 0;
  if (len >= 11) {
    if (!aligned4(p)) {
      i = scale_steps<false>(value, p, len, (len & ~7) > 262144);
    } else {
      while (!aligned16(p + i)) p[i] *= value, ++i;
      const int32_t n = len - i;
      i += scale_steps<true>(value, p + i, n, (n & ~7) > 262144);
    }
  }
  // The tail may sit at any byte offset: go through memcpy, which any alignment allows.
  for (; i < len; ++i) {
    float x;
    std::memcpy(&x, p + i, 4);
    x *= value;
    std::memcpy(p + i, &x, 4);
  }
}

void dsp_vec_scale_to_sse3(const float* src, float c, float* dst, int32_t len) {
  scale_to<16384>(src, c, dst, len);
}

dsp_status dsp_window_hann_inplace_sse3(float* p, int32_t len) {
  if (!p) return DSP_ERR_NULL;
  if (len < 3) return DSP_ERR_LENGTH;
  if (len == 3) {
    p[0] = 0.0f;
    p[2] = 0.0f;
    return DSP_OK;
  }
  const double c = std::cos(kTwoPi / (len - 1));
  dsp_window_hann_kernel_sse3(p, p + len - 1, len / 2, 0.5 * c, 2.0 * c);
  return DSP_OK;
}

dsp_status dsp_vec_fill_sse3(float value, float* dst, int32_t len) {
  if (!dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  dsp_vec_fill_kernel_sse2(bits, dst, len);
  return DSP_OK;
}

dsp_status dsp_vec_copy_sse3(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  for (int32_t done = 0; done < len;) {
    const int32_t n = len - done < kPieceFloats ? len - done : kPieceFloats;
    dsp_copy_bytes_sse3(src + done, dst + done, n * 4);
    done += n;
  }
  return DSP_OK;
}

dsp_status dsp_vec_reverse_inplace_sse3(float* src_dst, int32_t len) {
  if (!src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_vec_reverse_kernel_sse2(src_dst, len);
  return DSP_OK;
}

dsp_status dsp_cvec_mul_acc_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                 int32_t len) {
  if (!a || !b || !acc) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_cvec_mul_acc_kernel_sse3(a, b, acc, len);
  return DSP_OK;
}

dsp_status dsp_cvec_mul_sse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                             int32_t len) {
  if (!a || !b || !dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_cvec_mul_kernel_sse3(a, b, dst, len);
  return DSP_OK;
}

dsp_status dsp_vec_scale_inplace_sse3(float value, float* src_dst, int32_t len) {
  if (!src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  if (value == 1.0f) return DSP_OK;
  if (value == 0.0f) return dsp_vec_zero_sse3(src_dst, len);
  dsp_vec_scale_kernel_sse3(value, src_dst, len);
  return DSP_OK;
}

dsp_status dsp_vec_scale_to_checked_sse3(const float* src, float c, float* dst, int32_t len) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (len < 1) return DSP_ERR_LENGTH;
  if (c == 1.0f) return dsp_vec_copy_sse3(src, dst, len);
  if (c == 0.0f) return dsp_vec_zero_sse3(dst, len);
  dsp_vec_scale_to_sse3(src, c, dst, len);
  return DSP_OK;
}
