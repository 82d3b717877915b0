// Medium complex FFTs at levels 3 and 4 (SSSE3; the SSE4.1 slot runs this code): blocks of 2048 points.
#define TESSARY_LEVEL_NS ssse3
#define TESSARY_BLOCK_POINTS 2048
#include "cfft_medium_body.h"
#include "cfft_medium_routines.h"

DSP_CFFT_MEDIUM_LEVEL(ssse3)
