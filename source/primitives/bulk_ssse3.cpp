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
constexpr size_t kTouchStride = 64;
constexpr bool kSmallCopyInPieces = true;
constexpr bool kAlignedBothWays = true;
constexpr size_t kAlwaysBackwardBelow = 0;
constexpr bool kAlignedAfterHead = true;

#include "bulk_simd_ops.h"

inline __m128i loadu(const byte* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }

#include "bulk_copy_body.h"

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
  load_steps<loadu>(s, d, n);
}

void misaligned_copy(const byte* s, byte* d, size_t n) {
  switch (misalign16(s)) {
    case 4: shifted_copy<4>(s, d, n); return;
    case 8: shifted_copy<8>(s, d, n); return;
    case 12: shifted_copy<12>(s, d, n); return;
    default: load_steps<loadu>(s, d, n); return;
  }
}

}  // namespace
}  // namespace ssse3

void* dsp_copy_bytes_ssse3(const void* src, void* dst, int32_t bytes) { return ssse3::copy_bytes(src, dst, bytes); }

// Level 4 runs the level-3 code.
void* dsp_copy_bytes_sse41(const void* src, void* dst, int32_t bytes) { return dsp_copy_bytes_ssse3(src, dst, bytes); }
