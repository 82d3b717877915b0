// The byte-moving vocabulary of the SIMD bulk kernels. Included inside each level's
// own anonymous namespace after its intrinsics header and its kTouchStride, so every
// level compiles its own copy with its own flags and no inline helper can be merged
// across levels by the linker. Each level defines its own unaligned load (loadu).
//
// No #pragma once and no includes: this file is a fragment, not a header.

using byte = unsigned char;

inline uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline size_t misalign16(const void* p) { return addr(p) & 15; }

inline void move1(const byte* s, byte* d) { *d = *s; }
inline void move2(const byte* s, byte* d) { std::memcpy(d, s, 2); }
inline void move4(const byte* s, byte* d) {
  uint32_t w;
  std::memcpy(&w, s, 4);
  std::memcpy(d, &w, 4);
}
inline void move8(const byte* s, byte* d) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)));
}
inline __m128i load(const byte* s) { return _mm_load_si128(reinterpret_cast<const __m128i*>(s)); }
inline void storeu(byte* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }
inline void store(byte* d, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(d), v); }
inline void stream(byte* d, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(d), v); }

// Reads one byte every kTouchStride bytes so a block is in the cache before it is copied.
inline void touch_up(const byte* s, size_t n) {
  const volatile byte* v = s;
  for (size_t i = 0; i < n; i += kTouchStride) (void)v[i];
}
// The same from the block's end down.
inline void touch_down(const byte* s, size_t n) {
  const volatile byte* v = s;
  for (ptrdiff_t i = static_cast<ptrdiff_t>(n) - 1; i >= 0; i -= kTouchStride) (void)v[i];
}
