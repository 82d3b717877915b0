// Level 2 bulk kernels (SSE3): the copy, with lddqu for misaligned sources. The
// fill and zero kernels of this level are the level-1 ones.
#include <pmmintrin.h>

#include <cstddef>
#include <cstring>

#include "bulk_kernels.h"

namespace sse3 {
namespace {

constexpr size_t kCopyLargeFrom = 0x80000;  // the copy's large path: 512 KB or more
constexpr size_t kStreamBlock = 0x40000;    // the streaming copy's touch-ahead block
constexpr size_t kTouchStride = 64;
constexpr size_t kAlwaysBackwardBelow = 512;

#include "bulk_simd_ops.h"

inline __m128i loadu(const byte* s) { return _mm_lddqu_si128(reinterpret_cast<const __m128i*>(s)); }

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

// Both pointers 16-byte aligned. The direction follows the two addresses' offsets
// within a 4 KB page, so that loads do not falsely alias the stores just made.
bool goes_forward(const byte* s, byte* d, size_t n) {
  if (n < kAlwaysBackwardBelow) return false;
  const ptrdiff_t delta = static_cast<ptrdiff_t>(addr(s) & 4095) - static_cast<ptrdiff_t>(addr(d) & 4095);
  return (delta > 0 && delta <= 160) || delta < -3936;
}

void aligned_forward(const byte* s, byte* d, size_t n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = load(s), b = load(s + 16), c = load(s + 32), e = load(s + 48);
    store(d, a);
    store(d + 16, b);
    store(d + 32, c);
    store(d + 48, e);
  }
  if (n & 32) {
    const __m128i a = load(s), b = load(s + 16);
    store(d, a);
    store(d + 16, b);
    s += 32, d += 32;
  }
  if (n & 16) store(d, load(s)), s += 16, d += 16;
  if (n & 8) move8(s, d), s += 8, d += 8;
  if (n & 4) move4(s, d), s += 4, d += 4;
  if (n & 2) move2(s, d), s += 2, d += 2;
  if (n & 1) move1(s, d);
}

void aligned_backward(const byte* s, byte* d, size_t n) {
  size_t e = n;
  if (n & 1) e -= 1, move1(s + e, d + e);
  if (n & 2) e -= 2, move2(s + e, d + e);
  if (n & 4) e -= 4, move4(s + e, d + e);
  if (n & 8) e -= 8, move8(s + e, d + e);
  if (n & 16) e -= 16, store(d + e, load(s + e));
  if (n & 32) {
    e -= 32;
    const __m128i a = load(s + e), b = load(s + e + 16);
    store(d + e + 16, b);
    store(d + e, a);
  }
  while (e >= 64) {
    e -= 64;
    const __m128i a = load(s + e), b = load(s + e + 16), c = load(s + e + 32), f = load(s + e + 48);
    store(d + e + 48, f);
    store(d + e + 32, c);
    store(d + e + 16, b);
    store(d + e, a);
  }
}

void aligned_copy(const byte* s, byte* d, size_t n) {
  if (goes_forward(s, d, n))
    aligned_forward(s, d, n);
  else
    aligned_backward(s, d, n);
}

// Destination 16-byte aligned, source not.
void misaligned_copy(const byte* s, byte* d, size_t n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = loadu(s), b = loadu(s + 16), c = loadu(s + 32), e = loadu(s + 48);
    store(d, a);
    store(d + 16, b);
    store(d + 32, c);
    store(d + 48, e);
  }
  small_copy(s, d, n);
}

// Destination 16-byte aligned, 512 KB or more: streams from half the cache up.
void large_copy(const byte* s, byte* d, size_t n) {
  const int32_t cache = dsp_largest_cache_bytes();
  if (cache > 0 && 2 * uint64_t{n} >= uint64_t(cache))
    stream_copy(s, d, n);
  else if (misalign16(s))
    misaligned_copy(s, d, n);
  else
    aligned_copy(s, d, n);
}

}  // namespace
}  // namespace sse3

void* dsp_copy_bytes_sse3(const void* src, void* dst, int32_t bytes) {
  using namespace sse3;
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
    else if (!misalign16(s))
      aligned_copy(s, d, n);  // whatever the size
    else if (n >= kCopyLargeFrom)
      large_copy(s, d, n);
    else
      misaligned_copy(s, d, n);
    return dst;
  }
  if (n >= kCopyLargeFrom)
    large_copy(s, d, n);
  else if (misalign16(s))
    misaligned_copy(s, d, n);
  else
    aligned_copy(s, d, n);
  return dst;
}

dsp_status dsp_vec_zero_sse3(float* dst, int32_t len) {
  if (!dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  // len * 4 overflows the kernel's byte count past 512 Mi floats: zero such
  // lengths in pieces of 1 GB (a multiple of 16, so alignment is kept).
  constexpr int64_t piece = int64_t{1} << 30;
  auto* p = reinterpret_cast<unsigned char*>(dst);
  for (int64_t left = int64_t{len} * 4; left > 0;) {
    const int32_t n = static_cast<int32_t>(left < piece ? left : piece);
    dsp_zero_bytes_sse2(p, n);  // this level's zero kernel is the level-1 one
    left -= n;
    p += n;
  }
  return DSP_OK;
}
