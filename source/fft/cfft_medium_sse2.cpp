// Medium complex FFTs at level 1 (SSE2): no blocks; radix-8 first pass for odd orders, fused radix-16 pass for even orders from 16384 points.
#define TESSARY_LEVEL_NS sse2
#define TESSARY_BLOCK_POINTS 0
#include "cfft_medium_body.h"
#include "cfft_medium_routines.h"

void dsp_cfft_medium_fwd_sse2(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                          const int32_t* table, dsp_complex* work) {
  sse2::medium<false>(src, dst, n, twiddles, table, work);
}
void dsp_cfft_medium_inv_sse2(const dsp_complex* src, dsp_complex* dst, int32_t n, const float* twiddles,
                          const int32_t* table, dsp_complex* work) {
  sse2::medium<true>(src, dst, n, twiddles, table, work);
}
