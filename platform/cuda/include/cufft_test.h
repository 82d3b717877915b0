// Test query of the CPU device's FFT library.
#pragma once

#include <stddef.h>

#include "cufft.h"

#ifdef __cplusplus
extern "C" {
#endif

// Plans created and not yet destroyed.
TESSARY_CUFFT_API size_t tessary_cufft_live_plans(void);

#ifdef __cplusplus
}
#endif
