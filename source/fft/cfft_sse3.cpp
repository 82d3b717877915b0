// Complex FFT core at level 2 (SSE3): the first stages run in blocks of 1024 points.
#define TESSARY_LEVEL_NS sse3
#define TESSARY_BLOCK_POINTS 1024
#include "cfft_simd_impl.h"

void dsp_cfft_bitrev_copy_sse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const int32_t* table) {
  sse3::bitrev_copy(src, dst, n, table, 65536);
}

void dsp_cfft_radix4_fwd_sse3(dsp_complex* data, int32_t n, const float* tw, dsp_complex* work,
                              int32_t interleaved_output) {
  sse3::radix4<false>(data, n, tw, work, interleaved_output);
}
void dsp_cfft_radix4_inv_sse3(dsp_complex* data, int32_t n, const float* tw, dsp_complex* work,
                              int32_t interleaved_output) {
  sse3::radix4<true>(data, n, tw, work, interleaved_output);
}
