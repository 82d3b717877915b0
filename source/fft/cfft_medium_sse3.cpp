// Medium complex FFTs at level 2 (SSE3): the stages run in blocks of 1024 points.
#define TESSARY_LEVEL_NS sse3
#define TESSARY_BLOCK_POINTS 1024
#include "cfft_medium_body.h"
#include "cfft_medium_routines.h"

void dsp_cfft_medium_fwd_sse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                          const int32_t* table, dsp_complex* work) {
  sse3::medium<false>(src, dst, n, twiddles, table, work);
}
void dsp_cfft_medium_inv_sse3(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                          const int32_t* table, dsp_complex* work) {
  sse3::medium<true>(src, dst, n, twiddles, table, work);
}
