// Level 0 vector and complex operations: scalar loops on the x87 unit. Every sum and
// product is formed in double precision and rounded to float once, as it is stored, so
// the SSE control flags (denormals-are-zero, flush-to-zero) never touch these results.
#include <cmath>
#include <cstring>

#include "bulk_kernels.h"
#include "vector.h"
#include "x87_precision.h"

namespace {

using ext = long double;  // an x87 register, at the precision x87_double_precision sets

constexpr double kTwoPi = 6.283185307179586;

// Byte counts of the bulk kernels are 32-bit: longer vectors go in 1 GB pieces.
constexpr int32_t kPieceFloats = 1 << 28;

}  // namespace

dsp_status dsp_window_hann_inplace_generic(float* p, int32_t len) {
  if (!p) return DSP_ERR_NULL;
  if (len < 3) return DSP_ERR_LENGTH;
  if (len == 3) {
    // Stored, not multiplied: the ends become 0 even when they held NaN or infinity.
    p[0] = 0.0f;
    p[2] = 0.0f;
    return DSP_OK;
  }
  x87_double_precision precision;
  const ext theta = static_cast<ext>(kTwoPi) / static_cast<ext>(len - 1);
  const ext c = std::cos(static_cast<double>(theta));
  const ext s = std::sqrt(1.0L - c * c);
  ext cs = 1.0L, sn = 0.0L;
  const int32_t n = (len - 1) / 2;
  for (int32_t k = 0; k < n; ++k) {
    const ext w = 0.5L * (1.0L - cs);
    p[k] = static_cast<float>(p[k] * w);
    p[len - 1 - k] = static_cast<float>(p[len - 1 - k] * w);
    const ext next_c = cs * c - sn * s;
    sn = sn * c + cs * s;
    cs = next_c;
  }
  if ((len & 1) == 0) {
    const ext w = 0.5L * (1.0L - cs);
    p[n] = static_cast<float>(p[n] * w);
    p[len - 1 - n] = static_cast<float>(p[len - 1 - n] * w);
  }
  return DSP_OK;
}

dsp_status dsp_vec_fill_generic(float value, float* dst, int32_t len) {
  if (!dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  dsp_vec_fill_kernel_generic(bits, dst, len);
  return DSP_OK;
}

dsp_status dsp_vec_copy_generic(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  for (int32_t done = 0; done < len;) {
    const int32_t n = len - done < kPieceFloats ? len - done : kPieceFloats;
    dsp_copy_bytes_generic(src + done, dst + done, n * 4);
    done += n;
  }
  return DSP_OK;
}

dsp_status dsp_vec_mul_inplace_generic(const float* src, float* src_dst, int32_t len) {
  if (!src || !src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  x87_double_precision precision;
  for (int32_t i = 0; i < len; ++i) {
    float a, d;  // through memcpy: any byte offset is accepted
    std::memcpy(&a, src + i, 4);
    std::memcpy(&d, src_dst + i, 4);
    d = static_cast<float>(static_cast<ext>(a) * d);
    std::memcpy(src_dst + i, &d, 4);
  }
  return DSP_OK;
}

dsp_status dsp_vec_add_inplace_generic(const float* src, float* src_dst, int32_t len) {
  if (!src || !src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  x87_double_precision precision;
  for (int32_t i = 0; i < len; ++i) {
    float a, d;  // through memcpy: any byte offset is accepted
    std::memcpy(&a, src + i, 4);
    std::memcpy(&d, src_dst + i, 4);
    d = static_cast<float>(static_cast<ext>(a) + d);
    std::memcpy(src_dst + i, &d, 4);
  }
  return DSP_OK;
}

dsp_status dsp_vec_reverse_inplace_generic(float* src_dst, int32_t len) {
  if (!src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  // Integer moves, so every bit pattern (signalling NaNs included) survives.
  auto* w = reinterpret_cast<unsigned char*>(src_dst);
  for (int32_t k = 0, j = len - 1; k < j; ++k, --j) {
    uint32_t a, b;
    std::memcpy(&a, w + 4 * static_cast<size_t>(k), 4);
    std::memcpy(&b, w + 4 * static_cast<size_t>(j), 4);
    std::memcpy(w + 4 * static_cast<size_t>(k), &b, 4);
    std::memcpy(w + 4 * static_cast<size_t>(j), &a, 4);
  }
  return DSP_OK;
}

dsp_status dsp_cvec_mul_acc_generic(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                    int32_t len) {
  if (!a || !b || !acc) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  x87_double_precision precision;
  for (int32_t i = 0; i < len; ++i) {
    const ext ar = a[i].re, ai = a[i].im, br = b[i].re, bi = b[i].im;
    acc[i].re = static_cast<float>((ar * br + acc[i].re) - ai * bi);
    acc[i].im = static_cast<float>((ar * bi + acc[i].im) + ai * br);
  }
  return DSP_OK;
}

dsp_status dsp_cvec_mul_generic(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                                int32_t len) {
  if (!a || !b || !dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  x87_double_precision precision;
  for (int32_t i = 0; i < len; ++i) {
    dst[i].re = static_cast<float>(static_cast<ext>(a[i].re) * b[i].re -
                                   static_cast<ext>(a[i].im) * b[i].im);
    dst[i].im = static_cast<float>(static_cast<ext>(a[i].re) * b[i].im +
                                   static_cast<ext>(a[i].im) * b[i].re);
  }
  return DSP_OK;
}

dsp_status dsp_vec_scale_inplace_generic(float value, float* src_dst, int32_t len) {
  if (!src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  if (value == 1.0f) return DSP_OK;
  if (value == 0.0f) return dsp_vec_zero_generic(src_dst, len);
  x87_double_precision precision;
  const ext v = value;
  // Any byte offset is accepted: go through memcpy, which every alignment allows.
  for (int32_t i = 0; i < len; ++i) {
    float x;
    std::memcpy(&x, src_dst + i, 4);
    x = static_cast<float>(x * v);
    std::memcpy(src_dst + i, &x, 4);
  }
  return DSP_OK;
}
