// Test queries of the CPU device's FFT library.
#pragma once

#include <stddef.h>

#include "cufft.h"

#ifdef __cplusplus
extern "C" {
#endif

// Plans created and not yet destroyed.
TESSARY_CUFFT_API size_t tessary_cufft_live_plans(void);
// Lengths and directions whose measured plans the planner thread is still making (0 once every plan made so far
// runs at FFTW's best for its placement).
TESSARY_CUFFT_API size_t tessary_cufft_planning_pending(void);

#ifdef __cplusplus
}
#endif
