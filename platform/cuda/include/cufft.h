// Real FFTs of the CPU device (cufft32_30_14.dll), on single-precision FFTW.
//
// Any length N >= 2. R2C takes N floats and writes N/2 + 1 complex values; C2R takes N/2 + 1
// complex values and writes N floats, N times the inverse transform (no normalisation); its
// input may be overwritten. Input and output may be the same memory (in place) and may have any
// alignment. Plans may be created, used and destroyed from any thread; one plan may not be
// destroyed while another thread executes it.
#pragma once

#include "cuda_runtime.h"

#if defined(TESSARY_CUFFT_BUILD)
#define TESSARY_CUFFT_API __attribute__((visibility("default")))
#else
#define TESSARY_CUFFT_API
#endif
#define CUFFTAPI

#ifdef __cplusplus
extern "C" {
#endif

typedef enum cufftResult_t {
  CUFFT_SUCCESS = 0x0,
  CUFFT_INVALID_PLAN = 0x1,
  CUFFT_ALLOC_FAILED = 0x2,
  CUFFT_INVALID_TYPE = 0x3,
  CUFFT_INVALID_VALUE = 0x4,
  CUFFT_INTERNAL_ERROR = 0x5,
  CUFFT_EXEC_FAILED = 0x6,
  CUFFT_SETUP_FAILED = 0x7,
  CUFFT_INVALID_SIZE = 0x8
} cufftResult;

typedef unsigned int cufftHandle;
typedef float cufftReal;
typedef float2 cufftComplex;

typedef enum cufftType_t {
  CUFFT_R2C = 0x2a,
  CUFFT_C2R = 0x2c,
  CUFFT_C2C = 0x29
} cufftType;

// batch must be 1; CUFFT_C2C is not offered (CUFFT_INVALID_TYPE).
TESSARY_CUFFT_API cufftResult CUFFTAPI cufftPlan1d(cufftHandle* plan, int nx, cufftType type, int batch);
TESSARY_CUFFT_API cufftResult CUFFTAPI cufftDestroy(cufftHandle plan);
TESSARY_CUFFT_API cufftResult CUFFTAPI cufftExecR2C(cufftHandle plan, cufftReal* idata, cufftComplex* odata);
TESSARY_CUFFT_API cufftResult CUFFTAPI cufftExecC2R(cufftHandle plan, cufftComplex* idata, cufftReal* odata);

#ifdef __cplusplus
}
#endif
