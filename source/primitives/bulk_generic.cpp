// Level 0 bulk kernels: plain word loops, no SIMD and no streaming.
#include <cstring>

#include "bulk_kernels.h"

// One flag per thread, starting at 0; the loops below leave it alone because none of them streams.
thread_local constinit int dsp_bulk_last_streamed = 0;

// Bytes until the destination is 4-byte aligned, then 32-byte blocks, then the rest: 40 bytes to
// an address ending in 1 go as 3 + 32 + 5.
void* dsp_copy_bytes_generic(const void* src, void* dst, int32_t bytes) {
  const auto* s = static_cast<const unsigned char*>(src);
  auto* d = static_cast<unsigned char*>(dst);
  int32_t n = bytes;
  while (n > 0 && (reinterpret_cast<uintptr_t>(d) & 3)) *d++ = *s++, --n;
  for (; n >= 32; n -= 32, s += 32, d += 32) {
    uint32_t w[8];
    // memcpy through w lets the source have any alignment.
    std::memcpy(w, s, 32);
    std::memcpy(d, w, 32);
  }
  while (n > 0) *d++ = *s++, --n;
  return dst;
}

// A count of 19 takes two rounds of 8 words, then 3 singles.
void* dsp_vec_fill_kernel_generic(uint32_t value, void* dst, int32_t count) {
  auto* d = static_cast<unsigned char*>(dst);
  int32_t n = count;
  for (; n >= 8; n -= 8, d += 32)
    for (int i = 0; i < 8; ++i) std::memcpy(d + 4 * i, &value, 4);
  for (; n > 0; --n, d += 4) std::memcpy(d, &value, 4);
  return dst;
}

void* dsp_zero_bytes_generic(void* dst, int32_t bytes) {
  auto* d = static_cast<unsigned char*>(dst);
  int32_t n = bytes;
  while (n > 0 && (reinterpret_cast<uintptr_t>(d) & 3)) *d++ = 0, --n;
  const uint32_t zero[8] = {};
  for (; n >= 32; n -= 32, d += 32) std::memcpy(d, zero, 32);
  while (n > 0) *d++ = 0, --n;
  return dst;
}
