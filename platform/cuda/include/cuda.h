// Driver interface of the CPU device (nvcuda.dll): the few calls of the device-memory query.
// One device (0) whose memory is the machine's; contexts are tokens.
#pragma once

#include <stddef.h>

#if defined(TESSARY_NVCUDA_BUILD)
#define TESSARY_NVCUDA_API __attribute__((visibility("default")))
#else
#define TESSARY_NVCUDA_API
#endif
#define CUDAAPI

#ifdef __cplusplus
extern "C" {
#endif

typedef enum cudaError_enum {
  CUDA_SUCCESS = 0,
  CUDA_ERROR_INVALID_VALUE = 1,
  CUDA_ERROR_NOT_INITIALIZED = 3,
  CUDA_ERROR_INVALID_DEVICE = 101,
  CUDA_ERROR_INVALID_CONTEXT = 201
} CUresult;

typedef int CUdevice;
typedef struct CUctx_st* CUcontext;

TESSARY_NVCUDA_API CUresult CUDAAPI cuInit(unsigned int flags);
TESSARY_NVCUDA_API CUresult CUDAAPI cuDeviceGet(CUdevice* device, int ordinal);
TESSARY_NVCUDA_API CUresult CUDAAPI cuCtxCreate(CUcontext* pctx, unsigned int flags, CUdevice dev);
// Free and total memory in bytes (pointer-sized on 64-bit).
TESSARY_NVCUDA_API CUresult CUDAAPI cuMemGetInfo(size_t* free, size_t* total);
TESSARY_NVCUDA_API CUresult CUDAAPI cuCtxDetach(CUcontext ctx);

typedef CUresult (*cuInit_t)(unsigned int);
typedef CUresult (*cuDeviceGet_t)(CUdevice*, int);
typedef CUresult (*cuCtxCreate_t)(CUcontext*, unsigned int, CUdevice);
typedef CUresult (*cuMemGetInfo_t)(size_t*, size_t*);
typedef CUresult (*cuCtxDetach_t)(CUcontext);

#ifdef __cplusplus
}
#endif
