// Complex FFT core at levels 3 and 4 (SSSE3; the SSE4.1 slot runs this code):
// the first stages run in blocks of 2048 points.
#define TESSARY_LEVEL_NS ssse3
#define TESSARY_BLOCK_POINTS 2048
#include "cfft_simd_impl.h"

DSP_CFFT_RADIX4_LEVEL(ssse3)
