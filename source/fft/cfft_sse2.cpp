// Complex FFT core at level 1 (SSE2): no blocks; odd orders open with a radix-8 pass.
#define TESSARY_LEVEL_NS sse2
#define TESSARY_BLOCK_POINTS 0
#include "cfft_simd_impl.h"

alignas(16) const float dsp_cfft_constant_pool[20] = {
    1.0f, 0x1.6a09e8p-1f, 0.0f, -0x1.6a09e8p-1f,    // Re W_8^j; c = 0.70710683 (0x3F3504F4)
    0.0f, -0x1.6a09e8p-1f, -1.0f, -0x1.6a09e8p-1f,  // Im W_8^j
    0.0f, 0.0f, -0.0f, 0.0f,                        // sign of lane 2
    0.0f, 0.0f, 0.0f, -0.0f,                        // sign of lane 3
    -0.0f, 0.0f, -0.0f, 0.0f,                       // signs of lanes 0 and 2
};

void dsp_cfft_bitrev_inplace_sse2(dsp_complex* data, int32_t n, const int32_t* table) {
  if (n == 8) {
    sse2::bitrev8_inplace(data);
    return;
  }
  if (sse2::aligned16(data))
    sse2::bitrev_inplace_blocks<true>(data, n, table);
  else
    sse2::bitrev_inplace_blocks<false>(data, n, table);
}

void dsp_cfft_bitrev_copy_sse2(const dsp_complex* src, dsp_complex* dst, int32_t n, const int32_t* table) {
  sse2::bitrev_copy(src, dst, n, table, 32768);
}

DSP_CFFT_RADIX4_LEVEL(sse2)
