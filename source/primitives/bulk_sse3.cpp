// Level 2 bulk kernels (SSE3): the copy, with lddqu for misaligned sources. The
// fill and zero kernels of this level are the level-1 ones.
#include <pmmintrin.h>

#include <cstddef>
#include <cstring>

#include "bulk_kernels.h"

namespace sse3 {
namespace {

constexpr size_t kCopyLargeFrom = 0x80000;  // the copy's large path: 512 KB or more
constexpr size_t kTouchStride = 64;
constexpr bool kSmallCopyInPieces = false;  // words from the back
constexpr bool kAlignedBothWays = true;
constexpr size_t kAlwaysBackwardBelow = 512;
constexpr bool kAlignedAfterHead = true;

#include "bulk_simd_ops.h"

inline __m128i loadu(const byte* s) { return _mm_lddqu_si128(reinterpret_cast<const __m128i*>(s)); }

#include "bulk_copy_body.h"

void misaligned_copy(const byte* s, byte* d, size_t n) { load_steps<loadu>(s, d, n); }

}  // namespace
}  // namespace sse3

void* dsp_copy_bytes_sse3(const void* src, void* dst, int32_t bytes) { return sse3::copy_bytes(src, dst, bytes); }
