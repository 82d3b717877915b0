// Medium complex FFTs at level 2 (SSE3): the stages run in blocks of 1024 points.
#define TESSARY_LEVEL_NS sse3
#define TESSARY_BLOCK_POINTS 1024
#include "cfft_medium_body.h"
#include "cfft_medium_routines.h"

DSP_CFFT_MEDIUM_LEVEL(sse3)
