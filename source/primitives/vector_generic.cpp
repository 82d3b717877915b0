// Level 0 vector and complex operations: scalar loops on the x87 unit. Every sum and
// product is formed in double precision and rounded to float once, as it is stored, so
// the SSE control flags (denormals-are-zero, flush-to-zero) never touch these results.
#include <cmath>
#include <cstring>

#include "bulk_kernels.h"
#include "vector.h"
#include "x87_precision.h"

namespace generic {
namespace {

using ext = long double;  // an x87 register, at the precision x87_double_precision sets

constexpr double kTwoPi = 6.283185307179586;

// len >= 4: the weights by the angle-addition recurrence of cos and sin.
void window_hann(float* p, int32_t len) {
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
}

// Element-wise src_dst[i] = Op(src[i], src_dst[i]) through memcpy: any byte offset is
// accepted.
template <class Op>
void binary(const float* src, float* src_dst, int32_t len) {
  x87_double_precision precision;
  for (int32_t i = 0; i < len; ++i) {
    float a, d;
    std::memcpy(&a, src + i, 4);
    std::memcpy(&d, src_dst + i, 4);
    d = static_cast<float>(Op::apply(a, d));
    std::memcpy(src_dst + i, &d, 4);
  }
}
struct Mul {
  static ext apply(float a, float d) { return static_cast<ext>(a) * d; }
};
struct Add {
  static ext apply(float a, float d) { return static_cast<ext>(a) + d; }
};

// Integer moves, so every bit pattern (signalling NaNs included) survives.
void reverse(float* src_dst, int32_t len) {
  auto* w = reinterpret_cast<unsigned char*>(src_dst);
  for (int32_t k = 0, j = len - 1; k < j; ++k, --j) {
    uint32_t a, b;
    std::memcpy(&a, w + 4 * static_cast<size_t>(k), 4);
    std::memcpy(&b, w + 4 * static_cast<size_t>(j), 4);
    std::memcpy(w + 4 * static_cast<size_t>(k), &b, 4);
    std::memcpy(w + 4 * static_cast<size_t>(j), &a, 4);
  }
}

void cmul_acc(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc, int32_t len) {
  x87_double_precision precision;
  for (int32_t i = 0; i < len; ++i) {
    const ext ar = a[i].re, ai = a[i].im, br = b[i].re, bi = b[i].im;
    acc[i].re = static_cast<float>((ar * br + acc[i].re) - ai * bi);
    acc[i].im = static_cast<float>((ar * bi + acc[i].im) + ai * br);
  }
}

void cmul(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst, int32_t len) {
  x87_double_precision precision;
  for (int32_t i = 0; i < len; ++i) {
    dst[i].re = static_cast<float>(static_cast<ext>(a[i].re) * b[i].re -
                                   static_cast<ext>(a[i].im) * b[i].im);
    dst[i].im = static_cast<float>(static_cast<ext>(a[i].re) * b[i].im +
                                   static_cast<ext>(a[i].im) * b[i].re);
  }
}

void scale(float value, float* src_dst, int32_t len) {
  x87_double_precision precision;
  const ext v = value;
  // Any byte offset is accepted: go through memcpy, which every alignment allows.
  for (int32_t i = 0; i < len; ++i) {
    float x;
    std::memcpy(&x, src_dst + i, 4);
    x = static_cast<float>(x * v);
    std::memcpy(src_dst + i, &x, 4);
  }
}

#include "vector_checked_body.h"

struct level0 {
  static constexpr auto window_hann = generic::window_hann;
  static constexpr auto fill_words = dsp_vec_fill_kernel_generic;
  static constexpr auto copy_bytes = dsp_copy_bytes_generic;
  static constexpr auto zero_bytes = dsp_zero_bytes_generic;
  static constexpr auto reverse = generic::reverse;
  static constexpr auto mul = binary<Mul>;
  static constexpr auto add = binary<Add>;
  static constexpr auto cmul_acc = generic::cmul_acc;
  static constexpr auto cmul = generic::cmul;
  static constexpr auto scale = generic::scale;
};

}  // namespace
}  // namespace generic

DSP_VECTOR_SLOT(generic, generic::checked<generic::level0>)
DSP_VECTOR_BINARY_SLOT(generic, generic::checked<generic::level0>)
