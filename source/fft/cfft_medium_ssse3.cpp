// Medium complex FFTs at levels 3 and 4 (SSSE3; the SSE4.1 slot runs this code): blocks of 2048 points.
#define TESSARY_LEVEL_NS ssse3
#define TESSARY_BLOCK_POINTS 2048
#include "cfft_medium_body.h"
#include "cfft_medium_routines.h"

void dsp_cfft_medium_fwd_ssse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                          const int32_t* table, dsp_complex* work) {
  ssse3::medium<false>(src, dst, n, twiddles, table, work);
}
void dsp_cfft_medium_inv_ssse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                          const int32_t* table, dsp_complex* work) {
  ssse3::medium<true>(src, dst, n, twiddles, table, work);
}
