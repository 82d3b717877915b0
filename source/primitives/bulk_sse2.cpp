// Level 1 bulk kernels (SSE2). The fill and zero kernels here serve levels 1 to 4.
//
// Large jobs look up the largest cache on every call and stream past it with
// non-temporal stores when the job would only evict it; every streaming loop ends
// with a store fence, since those stores are weakly ordered.
#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "bulk_kernels.h"

namespace sse2 {
namespace {

constexpr size_t kCopyLargeFrom = 0x20001;  // the copy's large path: more than 128 KB
constexpr size_t kFillLargeAbove = 0x40000;  // the fill's large path: more words than this (1 MB)
constexpr size_t kZeroLargeAbove = 0x80000;  // the zero's large path: more than 512 KB
constexpr size_t kTouchStride = 32;          // this level touches every 32 bytes
constexpr bool kSmallCopyInPieces = false;   // words from the back
constexpr bool kAlignedBothWays = false;     // forward only
constexpr size_t kAlwaysBackwardBelow = 0;
constexpr bool kAlignedAfterHead = false;    // this level's misaligned copy takes any source

#include "bulk_simd_ops.h"

inline __m128i loadu(const byte* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }

#include "bulk_copy_body.h"

inline void store4(byte* d, uint32_t w) { std::memcpy(d, &w, 4); }
inline void store8(byte* d, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v); }

// Source 4 bytes past an 8-byte boundary: each vector from four 32-bit loads.
inline __m128i load_from_words(const byte* s) {
  uint32_t w[4];
  std::memcpy(w, s, 16);
  const __m128i lo = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(w[0])), _mm_cvtsi32_si128(int(w[1])));
  const __m128i hi = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(w[2])), _mm_cvtsi32_si128(int(w[3])));
  return _mm_unpacklo_epi64(lo, hi);
}
// Any other source: each vector from two 64-bit loads.
inline __m128i load_from_halves(const byte* s) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 8)));
}

// Any source, aligned or not.
void misaligned_copy(const byte* s, byte* d, size_t n) {
  if ((addr(s) & 7) == 4)
    load_steps<load_from_words>(s, d, n);
  else
    load_steps<load_from_halves>(s, d, n);
}

// Destination 16-byte aligned; count of words at most 2^31.
void fill_steps(__m128i v, byte* d, size_t bytes) {
  for (; bytes >= 64; bytes -= 64, d += 64) {
    store(d, v);
    store(d + 16, v);
    store(d + 32, v);
    store(d + 48, v);
  }
  for (; bytes >= 16; bytes -= 16, d += 16) store(d, v);
  if (bytes >= 8) {
    if (bytes > 8) store8(d, v);
    store8(d + bytes - 8, v);
  } else if (bytes == 4) {
    store4(d, uint32_t(_mm_cvtsi128_si32(v)));
  }
}

// Destination 4-byte aligned.
void fill_words(uint32_t value, byte* d, size_t count) {
  const __m128i v = _mm_set1_epi32(int(value));
  if (count > kFillLargeAbove) {
    for (; count > 0 && misalign16(d); --count, d += 4) store4(d, value);
    const int32_t cache = dsp_largest_cache_bytes();
    if (cache > 0 && uint64_t{count} * 4 > uint64_t(cache)) {  // more than the cache holds
      dsp_bulk_last_streamed = 1;
      for (; count >= 4; count -= 4, d += 16) stream(d, v);
      _mm_sfence();
      for (; count > 0; --count, d += 4) store4(d, value);
      return;
    }
    fill_steps(v, d, count * 4);
    return;
  }
  const size_t bytes = count * 4;
  if (bytes < 16) {
    if (bytes == 12) {
      store8(d, v);
      store8(d + 4, v);
    } else if (bytes == 8) {
      store8(d, v);
    } else if (bytes == 4) {
      store4(d, value);
    }
    return;
  }
  storeu(d, v);
  const size_t step = 16 - misalign16(d);
  fill_steps(v, d + step, bytes - step);
}

// Fewer than 16 bytes, overlapping stores where the size allows.
void zero_tail(byte* d, size_t n) {
  const __m128i z = _mm_setzero_si128();
  if (n >= 8) {
    if (n > 8) store8(d, z);
    store8(d + n - 8, z);
  } else if (n >= 4) {
    if (n > 4) store4(d, 0);
    store4(d + n - 4, 0);
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = 0;
  }
}

}  // namespace
}  // namespace sse2

void* dsp_copy_bytes_sse2(const void* src, void* dst, int32_t bytes) { return sse2::copy_bytes(src, dst, bytes); }

void* dsp_vec_fill_kernel_sse2(uint32_t value, void* dst, int32_t count) {
  using namespace sse2;
  if (count <= 0) return dst;
  auto* d = static_cast<byte*>(dst);
  size_t n = static_cast<size_t>(count);
  if (addr(d) & 1) {
    for (; n > 0; --n, d += 4) store4(d, value);
    return dst;
  }
  if (addr(d) & 2) {
    // The first and last words hold the pattern as given; the aligned rest starts
    // 2 bytes into it, so it takes the pattern rotated by 16 bits.
    store4(d, value);
    store4(d + 4 * (n - 1), value);
    value = (value >> 16) | (value << 16);
    d += 2;
    if (--n == 0) return dst;
  }
  fill_words(value, d, n);
  return dst;
}

void* dsp_zero_bytes_sse2(void* dst, int32_t bytes) {
  using namespace sse2;
  if (bytes <= 0) return dst;
  auto* d = static_cast<byte*>(dst);
  size_t n = static_cast<size_t>(bytes);
  if (n < 16) {
    zero_tail(d, n);
    return dst;
  }
  if (misalign16(d)) {
    const size_t head = 16 - misalign16(d);
    if (head & 1) *d = 0, d += 1;
    if (head & 2) std::memset(d, 0, 2), d += 2;
    if (head & 4) store4(d, 0), d += 4;
    if (head & 8) store8(d, _mm_setzero_si128()), d += 8;
    n -= head;
    if (n == 0) return dst;
  }
  const __m128i z = _mm_setzero_si128();
  if (n > kZeroLargeAbove && reaches_cache(n, dsp_largest_cache_bytes())) {
    dsp_bulk_last_streamed = 1;
    for (; n >= 16; n -= 16, d += 16) stream(d, z);
    _mm_sfence();
    zero_tail(d, n);
    return dst;
  }
  for (; n >= 64; n -= 64, d += 64) {
    store(d, z);
    store(d + 16, z);
    store(d + 32, z);
    store(d + 48, z);
  }
  for (; n >= 16; n -= 16, d += 16) store(d, z);
  zero_tail(d, n);
  return dst;
}
