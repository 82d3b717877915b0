// Level 3 bulk kernels (SSSE3), also run at level 4: the copy, which builds
// misaligned sources from aligned loads shifted with palignr. The fill and zero
// kernels of these levels are the level-1 ones.
#include <tmmintrin.h>

#include <cstddef>
#include <cstring>

#include "bulk_kernels.h"

namespace ssse3 {
namespace {

constexpr size_t kCopyLargeFrom = 0x100000;  // the copy's large path: 1 MB or more
constexpr size_t kStreamBlock = 0x40000;     // the streaming copy's touch-ahead block
constexpr size_t kTouchStride = 64;

#include "bulk_simd_ops.h"

inline __m128i loadu(const byte* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }

// Fewer than 64 bytes: 32, 16, 8 and 4 bytes from the front as the count has them
// (the larger pieces as 8-byte moves), then the last 1 to 3 bytes from the back.
void small_copy(const byte* s, byte* d, size_t n) {
  size_t i = 0;
  if (n & 32) {
    move8(s, d), move8(s + 8, d + 8), move8(s + 16, d + 16), move8(s + 24, d + 24);
    i = 32;
  }
  if (n & 16) move8(s + i, d + i), move8(s + i + 8, d + i + 8), i += 16;
  if (n & 8) move8(s + i, d + i), i += 8;
  if (n & 4) move4(s + i, d + i), i += 4;
  for (size_t k = n; k > i;) --k, move1(s + k, d + k);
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
bool goes_forward(const byte* s, byte* d) {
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
  if (goes_forward(s, d))
    aligned_forward(s, d, n);
  else
    aligned_backward(s, d, n);
}

// Unaligned loads, aligned stores, 64 bytes a step; the rest by the small copy.
void unaligned_steps(const byte* s, byte* d, size_t n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = loadu(s), b = loadu(s + 16), c = loadu(s + 32), e = loadu(s + 48);
    store(d, a);
    store(d + 16, b);
    store(d + 32, c);
    store(d + 48, e);
  }
  small_copy(s, d, n);
}

// Source Shift bytes past a 16-byte boundary (4, 8 or 12), destination aligned, at
// least 64 bytes. The aligned loads start at the source rounded down only after the
// first 16 bytes are copied, so they never reach before the source; the step's
// fifth vector reads 16 bytes ahead, so the steps run while 80 bytes remain.
template <int Shift>
void shifted_copy(const byte* s, byte* d, size_t n) {
  store(d, loadu(s));
  s += 16, d += 16, n -= 16;
  const byte* a = s - Shift;
  __m128i v0 = load(a);
  for (; n >= 80; n -= 64, s += 64, a += 64, d += 64) {
    const __m128i v1 = load(a + 16), v2 = load(a + 32), v3 = load(a + 48), v4 = load(a + 64);
    store(d, _mm_alignr_epi8(v1, v0, Shift));
    store(d + 16, _mm_alignr_epi8(v2, v1, Shift));
    store(d + 32, _mm_alignr_epi8(v3, v2, Shift));
    store(d + 48, _mm_alignr_epi8(v4, v3, Shift));
    v0 = v4;
  }
  unaligned_steps(s, d, n);
}

// Destination 16-byte aligned, source not.
void misaligned_copy(const byte* s, byte* d, size_t n) {
  switch (misalign16(s)) {
    case 4: shifted_copy<4>(s, d, n); return;
    case 8: shifted_copy<8>(s, d, n); return;
    case 12: shifted_copy<12>(s, d, n); return;
    default: unaligned_steps(s, d, n); return;
  }
}

// Destination 16-byte aligned, 1 MB or more: streams from half the cache up.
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
}  // namespace ssse3

void* dsp_copy_bytes_ssse3(const void* src, void* dst, int32_t bytes) {
  using namespace ssse3;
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

// Level 4 runs the level-3 code.
void* dsp_copy_bytes_sse41(const void* src, void* dst, int32_t bytes) { return dsp_copy_bytes_ssse3(src, dst, bytes); }

namespace {
dsp_status vec_zero(float* dst, int32_t len) {
  if (!dst) return DSP_ERR_NULL;
  if (len <= 0) return DSP_ERR_LENGTH;
  // len * 4 overflows the kernel's byte count past 512 Mi floats: zero such
  // lengths in pieces of 1 GB (a multiple of 16, so alignment is kept).
  constexpr int64_t piece = int64_t{1} << 30;
  auto* p = reinterpret_cast<unsigned char*>(dst);
  for (int64_t left = int64_t{len} * 4; left > 0;) {
    const int32_t n = static_cast<int32_t>(left < piece ? left : piece);
    dsp_zero_bytes_sse2(p, n);  // these levels' zero kernel is the level-1 one
    left -= n;
    p += n;
  }
  return DSP_OK;
}
}  // namespace

dsp_status dsp_vec_zero_ssse3(float* dst, int32_t len) { return vec_zero(dst, len); }
dsp_status dsp_vec_zero_sse41(float* dst, int32_t len) { return vec_zero(dst, len); }
