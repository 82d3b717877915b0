// Levels 3 and 4 (SSSE3; the SSE4.1 slot runs the same code) vector and complex
// operations. Most of them run the kernels of the lower levels; the complex multiply has
// its own add-subtract kernel without streaming, and the scaled copy its own loop.
#include <pmmintrin.h>

#include <cmath>
#include <cstring>

#include "bulk_kernels.h"
#include "vector.h"

namespace ssse3 {
namespace {

#include "vector_simd_body.h"

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr int32_t kPieceFloats = 1 << 28;

// Bodies that the level-3 and level-4 slots share word for word; each slot keeps an
// entry point of its own in the dispatch table.
dsp_status window_hann_inplace(float* p, int32_t len) {
  if (!p) return DSP_ERR_NULL;
  if (len < 3) return DSP_ERR_LENGTH;
  if (len == 3) {
    p[0] = 0.0f;
    p[2] = 0.0f;
    return DSP_OK;
  }
  const double c = std::cos(kTwoPi / (len - 1));
  dsp_window_hann_kernel_sse2(p, p + len - 1, p, p + len - 1, len, 0.5 * c, 2.0 * c,
                              2.0 * std::cos(kFourPi / (len - 1)));
  return DSP_OK;
}

dsp_status vec_fill(float value, float* dst, int32_t len) {
  if (!dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  dsp_vec_fill_kernel_sse2(bits, dst, len);
  return DSP_OK;
}

dsp_status vec_reverse_inplace(float* src_dst, int32_t len) {
  if (!src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_vec_reverse_kernel_sse2(src_dst, len);
  return DSP_OK;
}

dsp_status cvec_mul_acc(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                        int32_t len) {
  if (!a || !b || !acc) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_cvec_mul_acc_kernel_sse3(a, b, acc, len);
  return DSP_OK;
}

dsp_status cvec_mul(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst, int32_t len) {
  if (!a || !b || !dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_cvec_mul_kernel_ssse3(a, b, dst, len);
  return DSP_OK;
}

}  // namespace
}  // namespace ssse3

using namespace ssse3;

void dsp_cvec_mul_kernel_ssse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                               int32_t len) {
  complex_kernel<false, false>(a, b, dst, len);
}

void dsp_vec_scale_to_ssse3(const float* src, float c, float* dst, int32_t len) {
  scale_to<16384>(src, c, dst, len);
}

// Rows 6 and 16 keep an implementation of their own for levels 3 and 4; it runs the
// kernel that levels 1 to 4 share.
dsp_status dsp_vec_mul_inplace_ssse3(const float* src, float* src_dst, int32_t len) {
  if (!src || !src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_vec_mul_kernel_sse2(src, src_dst, len);
  return DSP_OK;
}

dsp_status dsp_vec_add_inplace_ssse3(const float* src, float* src_dst, int32_t len) {
  if (!src || !src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  dsp_vec_add_kernel_sse2(src, src_dst, len);
  return DSP_OK;
}

dsp_status dsp_window_hann_inplace_ssse3(float* p, int32_t len) {
  return window_hann_inplace(p, len);
}

dsp_status dsp_vec_fill_ssse3(float value, float* dst, int32_t len) {
  return vec_fill(value, dst, len);
}

dsp_status dsp_vec_copy_ssse3(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  for (int32_t done = 0; done < len;) {
    const int32_t n = len - done < kPieceFloats ? len - done : kPieceFloats;
    dsp_copy_bytes_ssse3(src + done, dst + done, n * 4);
    done += n;
  }
  return DSP_OK;
}

dsp_status dsp_vec_reverse_inplace_ssse3(float* src_dst, int32_t len) {
  return vec_reverse_inplace(src_dst, len);
}

dsp_status dsp_cvec_mul_acc_ssse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len) {
  return cvec_mul_acc(a, b, acc, len);
}

dsp_status dsp_cvec_mul_ssse3(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len) {
  return cvec_mul(a, b, dst, len);
}

dsp_status dsp_vec_scale_inplace_ssse3(float value, float* src_dst, int32_t len) {
  if (!src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  if (value == 1.0f) return DSP_OK;
  if (value == 0.0f) return dsp_vec_zero_ssse3(src_dst, len);
  dsp_vec_scale_kernel_sse3(value, src_dst, len);
  return DSP_OK;
}

dsp_status dsp_vec_scale_to_checked_ssse3(const float* src, float c, float* dst, int32_t len) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (len < 1) return DSP_ERR_LENGTH;
  if (c == 1.0f) return dsp_vec_copy_ssse3(src, dst, len);
  if (c == 0.0f) return dsp_vec_zero_ssse3(dst, len);
  dsp_vec_scale_to_ssse3(src, c, dst, len);
  return DSP_OK;
}

// Level 4: the level-3 behaviour in its own slot.
dsp_status dsp_window_hann_inplace_sse41(float* p, int32_t len) {
  return window_hann_inplace(p, len);
}

dsp_status dsp_vec_fill_sse41(float value, float* dst, int32_t len) {
  return vec_fill(value, dst, len);
}

dsp_status dsp_vec_copy_sse41(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  for (int32_t done = 0; done < len;) {
    const int32_t n = len - done < kPieceFloats ? len - done : kPieceFloats;
    dsp_copy_bytes_sse41(src + done, dst + done, n * 4);
    done += n;
  }
  return DSP_OK;
}

dsp_status dsp_vec_reverse_inplace_sse41(float* src_dst, int32_t len) {
  return vec_reverse_inplace(src_dst, len);
}

dsp_status dsp_cvec_mul_acc_sse41(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len) {
  return cvec_mul_acc(a, b, acc, len);
}

dsp_status dsp_cvec_mul_sse41(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len) {
  return cvec_mul(a, b, dst, len);
}

dsp_status dsp_vec_scale_inplace_sse41(float value, float* src_dst, int32_t len) {
  if (!src_dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  if (value == 1.0f) return DSP_OK;
  if (value == 0.0f) return dsp_vec_zero_sse41(src_dst, len);
  dsp_vec_scale_kernel_sse3(value, src_dst, len);
  return DSP_OK;
}

dsp_status dsp_vec_scale_to_checked_sse41(const float* src, float c, float* dst, int32_t len) {
  if (!src || !dst) return DSP_ERR_NULL;
  if (len < 1) return DSP_ERR_LENGTH;
  if (c == 1.0f) return dsp_vec_copy_sse41(src, dst, len);
  if (c == 0.0f) return dsp_vec_zero_sse41(dst, len);
  dsp_vec_scale_to_ssse3(src, c, dst, len);
  return DSP_OK;
}
