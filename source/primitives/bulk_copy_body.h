// The SIMD levels' bulk copy, one body for levels 1 to 3 (level 4 runs level 3's).
// Included inside each level's own anonymous namespace after bulk_simd_ops.h and the
// level's unaligned load (loadu), so every level compiles its own copy with its own
// flags and no inline helper can be merged across levels by the linker.
//
// Before it the level gives what is its own:
//   kCopyLargeFrom        the copy's large path (streaming from half the cache up) from
//                         this many bytes
//   kSmallCopyInPieces    copies below 64 bytes go in pieces of 32, 16, 8 and 4 bytes from
//                         the front; else in 4-byte words from the back
//   kAlignedBothWays      the aligned copy picks its direction by the page offsets of the
//                         two addresses; else it runs forward only
//   kAlwaysBackwardBelow  with kAlignedBothWays, shorter aligned copies run backward (0: none)
//   kAlignedAfterHead     a source that the destination's head store leaves aligned takes
//                         the aligned copy whatever the size; else the misaligned copy, which
//                         then takes any source
// and after it defines misaligned_copy, declared here.
//
// No #pragma once and no includes: this file is a fragment, not a header.

constexpr size_t kStreamBlock = 0x40000;  // the streaming copy's touch-ahead block

// The level's own: destination 16-byte aligned, source not (any source without
// kAlignedAfterHead), at least 64 bytes.
void misaligned_copy(const byte* s, byte* d, size_t n);

// A job streams only when the largest cache is known and the (scaled) job reaches it.
inline bool reaches_cache(uint64_t scaled_bytes, int32_t cache) {
  return cache > 0 && scaled_bytes >= uint64_t(cache);
}

// Fewer than 64 bytes.
void small_copy(const byte* s, byte* d, size_t n) {
  if constexpr (kSmallCopyInPieces) {
    // 32, 16, 8 and 4 bytes from the front as the count has them (the larger pieces as
    // 8-byte moves), then the last 1 to 3 bytes from the back.
    size_t i = 0;
    if (n & 32) {
      move8(s, d), move8(s + 8, d + 8), move8(s + 16, d + 16), move8(s + 24, d + 24);
      i = 32;
    }
    if (n & 16) move8(s + i, d + i), move8(s + i + 8, d + i + 8), i += 16;
    if (n & 8) move8(s + i, d + i), i += 8;
    if (n & 4) move4(s + i, d + i), i += 4;
    for (size_t k = n; k > i;) --k, move1(s + k, d + k);
  } else {
    // From 4 bytes up: the last 4, then words downward at the destination's 4-byte
    // boundaries, then the first 4; below 4, bytes from the back.
    if (n < 4) {
      while (n > 0) --n, move1(s + n, d + n);
      return;
    }
    move4(s + n - 4, d + n - 4);
    ptrdiff_t off = static_cast<ptrdiff_t>(((addr(d) + n - 4) & ~uintptr_t{3}) - addr(d));
    for (; off > 0; off -= 4) move4(s + off, d + off);
    move4(s, d);
  }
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

// Loads through Load, aligned stores, 64 bytes a step, leaving s, d and n at the last
// 0 to 63 bytes.
template <__m128i (*Load)(const byte*)>
[[gnu::always_inline]] inline void steps_of_64(const byte*& s, byte*& d, size_t& n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = Load(s), b = Load(s + 16), c = Load(s + 32), e = Load(s + 48);
    store(d, a);
    store(d + 16, b);
    store(d + 32, c);
    store(d + 48, e);
  }
}

// 64 bytes a step through Load; the rest by the small copy.
template <__m128i (*Load)(const byte*)>
void load_steps(const byte* s, byte* d, size_t n) {
  steps_of_64<Load>(s, d, n);
  small_copy(s, d, n);
}

// Both pointers 16-byte aligned. The direction follows the two addresses' offsets
// within a 4 KB page, so that loads do not falsely alias the stores just made.
bool goes_forward(const byte* s, byte* d, size_t n) {
  if constexpr (kAlwaysBackwardBelow > 0)
    if (n < kAlwaysBackwardBelow) return false;
  const ptrdiff_t delta = static_cast<ptrdiff_t>(addr(s) & 4095) - static_cast<ptrdiff_t>(addr(d) & 4095);
  return (delta > 0 && delta <= 160) || delta < -3936;
}

void aligned_forward(const byte* s, byte* d, size_t n) {
  steps_of_64<load>(s, d, n);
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
  if constexpr (kAlignedBothWays) {
    if (goes_forward(s, d, n))
      aligned_forward(s, d, n);
    else
      aligned_backward(s, d, n);
  } else {
    steps_of_64<load>(s, d, n);
    for (; n >= 16; n -= 16, s += 16, d += 16) store(d, load(s));
    small_copy(s, d, n);
  }
}

// Destination 16-byte aligned, kCopyLargeFrom bytes or more.
void large_copy(const byte* s, byte* d, size_t n) {
  if (reaches_cache(2 * uint64_t{n}, dsp_largest_cache_bytes()))  // half the cache or more
    stream_copy(s, d, n);
  else if (misalign16(s))
    misaligned_copy(s, d, n);
  else
    aligned_copy(s, d, n);
}

void* copy_bytes(const void* src, void* dst, int32_t bytes) {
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
    else if (kAlignedAfterHead && !misalign16(s))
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
