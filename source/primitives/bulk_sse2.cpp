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

constexpr size_t kCopyLargeAbove = 0x20000;   // the copy's large path: more than 128 KB
constexpr size_t kFillLargeAbove = 0x40000;   // the fill's large path: more words than this (1 MB)
constexpr size_t kZeroLargeAbove = 0x80000;   // the zero's large path: more than 512 KB
constexpr size_t kStreamBlock = 0x40000;      // the streaming copy's touch-ahead block
constexpr size_t kTouchStride = 32;           // this level touches every 32 bytes

#include "bulk_simd_ops.h"

inline __m128i loadu(const byte* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
inline void store4(byte* d, uint32_t w) { std::memcpy(d, &w, 4); }
inline void store8(byte* d, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v); }

// A job streams only when the largest cache is known and the (scaled) job reaches it.
inline bool reaches_cache(uint64_t scaled_bytes, int32_t cache) {
  return cache > 0 && scaled_bytes >= uint64_t(cache);
}

// Fewer than 64 bytes. From 4 bytes up: the last 4, then words downward at the
// destination's 4-byte boundaries, then the first 4; below 4, bytes from the back.
void small_copy(const byte* s, byte* d, size_t n) {
  if (n < 4) {
    while (n > 0) --n, move1(s + n, d + n);
    return;
  }
  move4(s + n - 4, d + n - 4);
  ptrdiff_t off = static_cast<ptrdiff_t>(((addr(d) + n - 4) & ~uintptr_t{3}) - addr(d));
  for (; off > 0; off -= 4) move4(s + off, d + off);
  move4(s, d);
}

// Destination 16-byte aligned.
void stream_copy(const byte* s, byte* d, size_t n) {
  dsp_bulk_last_streamed = 1;
  for (; n >= kStreamBlock; n -= kStreamBlock, s += kStreamBlock, d += kStreamBlock) {
    touch_up(s, kStreamBlock);
    for (size_t i = 0; i < kStreamBlock; i += 64) {
      stream(d + i, loadu(s + i));
      stream(d + i + 16, loadu(s + i + 16));
      stream(d + i + 32, loadu(s + i + 32));
      stream(d + i + 48, loadu(s + i + 48));
    }
  }
  touch_down(s, n);
  const size_t whole = n & ~size_t{15};
  for (size_t i = 0; i < whole; i += 16) stream(d + i, loadu(s + i));
  _mm_sfence();
  small_copy(s + whole, d + whole, n - whole);
}

// Both pointers 16-byte aligned: forward only.
void aligned_copy(const byte* s, byte* d, size_t n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = load(s), b = load(s + 16), c = load(s + 32), e = load(s + 48);
    store(d, a);
    store(d + 16, b);
    store(d + 32, c);
    store(d + 48, e);
  }
  for (; n >= 16; n -= 16, s += 16, d += 16) store(d, load(s));
  small_copy(s, d, n);
}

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

template <__m128i (*Load)(const byte*)>
void misaligned_steps(const byte* s, byte* d, size_t n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = Load(s), b = Load(s + 16), c = Load(s + 32), e = Load(s + 48);
    store(d, a);
    store(d + 16, b);
    store(d + 32, c);
    store(d + 48, e);
  }
  small_copy(s, d, n);
}

// Destination 16-byte aligned, any source.
void misaligned_copy(const byte* s, byte* d, size_t n) {
  if ((addr(s) & 7) == 4)
    misaligned_steps<load_from_words>(s, d, n);
  else
    misaligned_steps<load_from_halves>(s, d, n);
}

// Destination 16-byte aligned, more than 128 KB.
void large_copy(const byte* s, byte* d, size_t n) {
  if (reaches_cache(2 * uint64_t{n}, dsp_largest_cache_bytes()))  // half the cache or more
    stream_copy(s, d, n);
  else if (misalign16(s))
    misaligned_copy(s, d, n);
  else
    aligned_copy(s, d, n);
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

void* dsp_copy_bytes_sse2(const void* src, void* dst, int32_t bytes) {
  using namespace sse2;
  if (bytes <= 0) return dst;
  const auto* s = static_cast<const byte*>(src);
  auto* d = static_cast<byte*>(dst);
  size_t n = static_cast<size_t>(bytes);
  if (n < 64) {
    small_copy(s, d, n);
    return dst;
  }
  if (misalign16(d)) {
    storeu(d, loadu(s));
    const size_t step = 16 - misalign16(d);
    s += step;
    d += step;
    n -= step;
    if (n < 64)
      small_copy(s, d, n);
    else if (n > kCopyLargeAbove)
      large_copy(s, d, n);
    else
      misaligned_copy(s, d, n);  // whatever the source's alignment
    return dst;
  }
  if (n > kCopyLargeAbove)
    large_copy(s, d, n);
  else if (misalign16(s))
    misaligned_copy(s, d, n);
  else
    aligned_copy(s, d, n);
  return dst;
}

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

dsp_status dsp_vec_zero_sse2(float* dst, int32_t len) {
  if (!dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  // len * 4 overflows the kernel's byte count past 512 Mi floats: zero such
  // lengths in pieces of 1 GB (a multiple of 16, so alignment is kept).
  constexpr int64_t piece = int64_t{1} << 30;
  auto* p = reinterpret_cast<unsigned char*>(dst);
  for (int64_t left = int64_t{len} * 4; left > 0;) {
    const int32_t n = static_cast<int32_t>(left < piece ? left : piece);
    dsp_zero_bytes_sse2(p, n);
    left -= n;
    p += n;
  }
  return DSP_OK;
}
