// Complex FFT core at level 2 (SSE3): the first stages run in blocks of 1024 points.
#define TESSARY_LEVEL_NS sse3
#define TESSARY_BLOCK_POINTS 1024
#include "cfft_simd_impl.h"

void dsp_cfft_bitrev_copy_sse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const int32_t* table) {
  sse3::bitrev_copy(src, dst, n, table, 65536);
}

DSP_CFFT_RADIX4_LEVEL(sse3)
