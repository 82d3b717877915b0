// Level 1 (SSE2) vector and complex operations, and the kernels that levels 1 to 4
// share: multiply, add, reverse, the stride-2 Hann recurrence and the level-1 scale.
// Everything is single precision except the Hann recurrence, which runs in double.
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "bulk_kernels.h"
#include "vector.h"

namespace sse2 {
namespace {

#include "vector_simd_body.h"

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// one and vec must compute the same single-precision result, because an element may go through
// either, depending on alignment and length.
struct Mul {
  static float one(float a, float b) { return a * b; }
  static __m128 vec(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
};
struct Add {
  static float one(float a, float b) { return a + b; }
  static __m128 vec(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
};

// Eight elements per step; the source is prefetched 64 bytes ahead into every cache level.
template <class Op, bool SrcAligned, bool DstAligned>
inline int32_t binary_steps(const float* src, float* dst, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    _mm_prefetch(reinterpret_cast<const char*>(src + i + 16), _MM_HINT_T0);
    const __m128 a0 = load<SrcAligned>(src + i), a1 = load<SrcAligned>(src + i + 4);
    const __m128 d0 = load<DstAligned>(dst + i), d1 = load<DstAligned>(dst + i + 4);
    store<DstAligned>(dst + i, Op::vec(a0, d0));
    store<DstAligned>(dst + i + 4, Op::vec(a1, d1));
  }
  return i;
}

// One element through memcpy: the arrays may sit at any byte offset.
template <class Op>
inline void binary_one(const float* src, float* dst, int32_t i) {
  float a, d;
  std::memcpy(&a, src + i, 4);
  std::memcpy(&d, dst + i, 4);
  d = Op::one(a, d);
  std::memcpy(dst + i, &d, 4);
}

// Computes dst[i] = Op(src[i], dst[i]) in stages: single elements until dst is 16-byte aligned,
// blocks of eight, then single elements for the rest. src gets aligned loads only if it lines up
// at the same point.
template <class Op>
void binary_kernel(const float* src, float* dst, int32_t len) {
  // Reaching alignment takes at most 3 elements, so a length of 11 still leaves 8, enough for one
  // vector step.
  if (len < 11) {
    for (int32_t i = 0; i < len; ++i) binary_one<Op>(src, dst, i);
    return;
  }
  int32_t i = 0;
  // Stepping by whole floats keeps the low two address bits, so a dst off a 4-byte boundary would
  // never pass the aligned16 test below and the peel loop would run off the array.
  if (!aligned4(dst)) {
    i = binary_steps<Op, false, false>(src, dst, len);
  } else {
    while (!aligned16(dst + i)) binary_one<Op>(src, dst, i), ++i;
    // The returned count starts from the shifted pointers, so it is added to i. With len 20 and
    // dst 4 bytes past a boundary, 3 elements are peeled, 16 go in vectors and 1 is left.
    i += aligned16(src + i) ? binary_steps<Op, true, true>(src + i, dst + i, len - i)
                            : binary_steps<Op, false, true>(src + i, dst + i, len - i);
  }
  for (; i < len; ++i) binary_one<Op>(src, dst, i);
}

inline uint32_t get32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void put32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint64_t get64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void put64(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }
// Swaps the two floats packed in one 8-byte piece, so (x0, x1) becomes (x1, x0).
inline uint64_t swap_halves(uint64_t v) { return (v << 32) | (v >> 32); }

// Exchanges `pairs` element pairs with 32-bit moves: front moves up from f, back down from b
// (b points at the last element of the range).
void exchange_words(unsigned char* f, unsigned char* b, int32_t pairs) {
  for (; pairs >= 4; pairs -= 4, f += 16, b -= 16) {
    const uint32_t f0 = get32(f), f1 = get32(f + 4), f2 = get32(f + 8), f3 = get32(f + 12);
    const uint32_t b0 = get32(b), b1 = get32(b - 4), b2 = get32(b - 8), b3 = get32(b - 12);
    put32(f, b0), put32(f + 4, b1), put32(f + 8, b2), put32(f + 12, b3);
    put32(b, f0), put32(b - 4, f1), put32(b - 8, f2), put32(b - 12, f3);
  }
  for (; pairs > 0; --pairs, f += 4, b -= 4) {
    const uint32_t a = get32(f), c = get32(b);
    put32(f, c), put32(b, a);
  }
}

// Even length, 4-byte aligned: swaps 8-byte pieces end for end, exchanging their halves.
// f is 8-byte aligned, e is the (exclusive, 8-byte aligned) end of the range.
void exchange_doubles(unsigned char* f, unsigned char* e, int32_t pairs) {
  for (; pairs >= 4; pairs -= 4, f += 16, e -= 16) {
    const uint64_t f0 = get64(f), f1 = get64(f + 8), b0 = get64(e - 8), b1 = get64(e - 16);
    put64(f, swap_halves(b0)), put64(f + 8, swap_halves(b1));
    put64(e - 8, swap_halves(f0)), put64(e - 16, swap_halves(f1));
  }
  if (pairs >= 2) {
    const uint64_t f0 = get64(f), b0 = get64(e - 8);
    put64(f, swap_halves(b0)), put64(e - 8, swap_halves(f0));
    pairs -= 2, f += 8, e -= 8;
  }
  if (pairs == 1) put64(f, swap_halves(get64(f)));  // the middle two elements
}

}  // namespace
}  // namespace sse2

using namespace sse2;

// Multiplies by the symmetric weights 0.5 - u(k), walking inwards from both ends; the back
// pointers address the last element and are indexed downwards. With t = 2 pi / (n - 1), the caller
// passes a = 0.5 cos t, b = 2 cos t and d = 2 cos 2t. For n = 5, t is a quarter turn and the
// weights are 0, 0.5, 1, 0.5, 0 up to rounding.
void dsp_window_hann_kernel_sse2(const float* src_front, const float* src_back, float* dst_front,
                                 float* dst_back, int32_t n, double a, double b, double d) {
  // (u(k), u(k+1)) and (u(k+2), u(k+3)) with u(k) = 0.5 cos(k t); each step moves both up
  // by two: u(k+4) = d u(k+2) - u(k).
  const double u1 = 0.5 * b - a;
  const double u2 = b * u1 - 0.5;
  const double u3 = b * u2 - u1;
  __m128d lo = _mm_set_pd(u1, 0.5), hi = _mm_set_pd(u3, u2);
  const __m128d half = _mm_set1_pd(0.5), dd = _mm_set1_pd(d);
  int32_t pairs = n / 2, k = 0;
  for (; pairs >= 2; pairs -= 2, k += 2) {
    // The conversion puts the two weights in the low floats and zeroes the others; w has four
    // elements because the store writes four.
    float w[4];
    _mm_storeu_ps(w, _mm_cvtpd_ps(_mm_sub_pd(half, lo)));
    dst_front[k] = src_front[k] * w[0];
    dst_front[k + 1] = src_front[k + 1] * w[1];
    dst_back[-k] = src_back[-k] * w[0];
    dst_back[-k - 1] = src_back[-k - 1] * w[1];
    const __m128d next = _mm_sub_pd(_mm_mul_pd(dd, hi), lo);
    lo = hi;
    hi = next;
  }
  if (pairs == 1) {
    const float w = static_cast<float>(0.5 - _mm_cvtsd_f64(lo));
    dst_front[k] = src_front[k] * w;
    dst_back[-k] = src_back[-k] * w;
  }
  // The middle of an odd length has weight 0.5 - 0.5 cos(pi) = 1, so it is copied as is.
  if (n & 1) dst_front[n / 2] = src_front[n / 2];
}

void dsp_vec_mul_kernel_sse2(const float* src, float* src_dst, int32_t len) {
  binary_kernel<Mul>(src, src_dst, len);
}
void dsp_vec_add_kernel_sse2(const float* src, float* src_dst, int32_t len) {
  binary_kernel<Add>(src, src_dst, len);
}

void dsp_vec_reverse_kernel_sse2(float* src_dst, int32_t len) {
  auto* f = reinterpret_cast<unsigned char*>(src_dst);
  int32_t pairs = len / 2;
  // With an odd length, equal peeling can never bring both ends to an 8-byte boundary, and a start
  // off a 4-byte boundary cannot be aligned by whole elements. Those cases use 32-bit moves, as do
  // short ranges.
  if ((len & 1) || !aligned4(f) || pairs < 8) {
    exchange_words(f, f + 4 * (static_cast<size_t>(len) - 1), pairs);
    return;
  }
  unsigned char* e = f + 4 * static_cast<size_t>(len);
  // front_gap is the distance from f up to the next 16-byte boundary, end_past the distance from
  // the last boundary to e. Only when they match does peeling the same count from both ends align
  // both: f 8 bytes past a boundary with len 20 gives 8 and 8, so 2 pairs are peeled.
  const uintptr_t front_gap = (16 - (reinterpret_cast<uintptr_t>(f) & 15)) & 15;
  const uintptr_t end_past = reinterpret_cast<uintptr_t>(e) & 15;
  if (front_gap == end_past) {
    const int32_t peel = static_cast<int32_t>(end_past / 4);
    exchange_words(f, e - 4, peel);
    f += 4 * peel, e -= 4 * peel, pairs -= peel;
    for (; pairs >= 8; pairs -= 8, f += 32, e -= 32) {
      const __m128i f0 = _mm_load_si128(reinterpret_cast<const __m128i*>(f));
      const __m128i f1 = _mm_load_si128(reinterpret_cast<const __m128i*>(f + 16));
      const __m128i b0 = _mm_load_si128(reinterpret_cast<const __m128i*>(e - 16));
      const __m128i b1 = _mm_load_si128(reinterpret_cast<const __m128i*>(e - 32));
      _mm_store_si128(reinterpret_cast<__m128i*>(f), _mm_shuffle_epi32(b0, 0x1B));
      _mm_store_si128(reinterpret_cast<__m128i*>(f + 16), _mm_shuffle_epi32(b1, 0x1B));
      _mm_store_si128(reinterpret_cast<__m128i*>(e - 16), _mm_shuffle_epi32(f0, 0x1B));
      _mm_store_si128(reinterpret_cast<__m128i*>(e - 32), _mm_shuffle_epi32(f1, 0x1B));
    }
  }
  if (pairs == 0) return;
  // len is even here, so f and e are off an 8-byte boundary together, and exchanging one pair
  // aligns both for exchange_doubles.
  if (reinterpret_cast<uintptr_t>(f) & 7) {
    exchange_words(f, e - 4, 1);
    f += 4, e -= 4, --pairs;
  }
  exchange_doubles(f, e, pairs);
}

void dsp_vec_scale_kernel_sse2(float value, float* p, int32_t len) { scale_kernel<131072>(value, p, len); }

void dsp_cvec_mul_acc_kernel_sse2(const dsp_complex* a, const dsp_complex* b, dsp_complex* acc,
                                  int32_t len) {
  // Streaming stays off because the streaming loop stores the bare product and would drop what acc
  // already holds.
  complex_kernel<true, false>(a, b, acc, len);
}
void dsp_cvec_mul_kernel_sse2(const dsp_complex* a, const dsp_complex* b, dsp_complex* dst,
                              int32_t len) {
  complex_kernel<false, false>(a, b, dst, len);
}

// The threshold counts steps of eight floats, not elements: 8192 steps are 65536 floats.
void dsp_vec_scale_to_sse2(const float* src, float c, float* dst, int32_t len) {
  scale_to<8192>(src, c, dst, len);
}

// Windows p in place, with source and destination the same. len must be at least 2, as the angle
// divides by len - 1.
void dsp_window_hann_steps_sse2(float* p, int32_t len) {
  const double c = std::cos(kTwoPi / (len - 1));
  dsp_window_hann_kernel_sse2(p, p + len - 1, p, p + len - 1, len, 0.5 * c, 2.0 * c,
                              2.0 * std::cos(kFourPi / (len - 1)));
}

namespace sse2 {
namespace {

#include "vector_checked_body.h"

// Levels 3 and 4 name several of these kernels too, among them the Hann steps, reverse, multiply
// and add, so a change to one reaches those levels as well.
struct level1 {
  static constexpr auto window_hann = dsp_window_hann_steps_sse2;
  static constexpr auto fill_words = dsp_vec_fill_kernel_sse2;
  static constexpr auto copy_bytes = dsp_copy_bytes_sse2;
  static constexpr auto zero_bytes = dsp_zero_bytes_sse2;
  static constexpr auto reverse = dsp_vec_reverse_kernel_sse2;
  static constexpr auto mul = dsp_vec_mul_kernel_sse2;
  static constexpr auto add = dsp_vec_add_kernel_sse2;
  static constexpr auto cmul_acc = dsp_cvec_mul_acc_kernel_sse2;
  static constexpr auto cmul = dsp_cvec_mul_kernel_sse2;
  static constexpr auto scale = dsp_vec_scale_kernel_sse2;
  static constexpr auto scale_to = dsp_vec_scale_to_sse2;
};

}  // namespace
}  // namespace sse2

// Multiply and add have a slot macro of their own, since the level 2 table defines neither and the
// pair built here serves both levels.
DSP_VECTOR_SLOT(sse2, checked<level1>)
DSP_VECTOR_BINARY_SLOT(sse2, checked<level1>)  // levels 1 and 2
DSP_VECTOR_SCALE_TO_SLOT(sse2, checked<level1>)
