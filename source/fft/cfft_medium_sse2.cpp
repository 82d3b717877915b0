// Medium complex FFTs at level 1 (SSE2): no blocks; radix-8 first pass for odd orders, fused radix-16 pass for even orders from 16384 points.
#define TESSARY_LEVEL_NS sse2
#define TESSARY_BLOCK_POINTS 0
#include "cfft_medium_body.h"
#include "cfft_medium_routines.h"

DSP_CFFT_MEDIUM_LEVEL(sse2)
