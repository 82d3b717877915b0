// Complex FFT core at levels 3 and 4 (SSSE3; the SSE4.1 slot runs this code):
// the first stages run in blocks of 2048 points.
#define TESSARY_LEVEL_NS ssse3
#define TESSARY_BLOCK_POINTS 2048
#include "cfft_simd_impl.h"

void dsp_cfft_radix4_fwd_ssse3(dsp_complex* data, int32_t n, const float* tw, dsp_complex* work,
                               int32_t interleaved_output) {
  ssse3::radix4<false>(data, n, tw, work, interleaved_output);
}
void dsp_cfft_radix4_inv_ssse3(dsp_complex* data, int32_t n, const float* tw, dsp_complex* work,
                               int32_t interleaved_output) {
  ssse3::radix4<true>(data, n, tw, work, interleaved_output);
}
