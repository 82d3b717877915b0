// Runtime interface of the CPU device (cudart32_30_14.dll).
//
// The device is the host processor: device and page-locked memory are aligned host memory,
// every stream runs in order on the calling thread, and a kernel launch runs the registered
// kernel as a loop over blocks and threads before cudaLaunch returns. So a copy is complete
// on return, and the default stream trivially waits for (and is waited for by) every other.
// All functions may be called from any thread; the launch configuration is per thread.
#pragma once

#include <stddef.h>

#if defined(TESSARY_CUDART_BUILD)
#define TESSARY_CUDART_API __attribute__((visibility("default")))
#else
#define TESSARY_CUDART_API
#endif
#define CUDARTAPI

#ifdef __cplusplus
extern "C" {
#endif

typedef enum cudaError {
  cudaSuccess = 0,
  cudaErrorMissingConfiguration = 1,
  cudaErrorMemoryAllocation = 2,
  cudaErrorInitializationError = 3,
  cudaErrorLaunchFailure = 4,
  cudaErrorInvalidDeviceFunction = 8,
  cudaErrorInvalidConfiguration = 9,
  cudaErrorInvalidDevice = 10,
  cudaErrorInvalidValue = 11,
  cudaErrorInvalidHostPointer = 16,
  cudaErrorInvalidDevicePointer = 17,
  cudaErrorInvalidMemcpyDirection = 21,
  cudaErrorUnknown = 30,
  cudaErrorInvalidResourceHandle = 33,
  cudaErrorNoDevice = 38
} cudaError_t;

typedef enum cudaMemcpyKind {
  cudaMemcpyHostToHost = 0,
  cudaMemcpyHostToDevice = 1,
  cudaMemcpyDeviceToHost = 2,
  cudaMemcpyDeviceToDevice = 3
} cudaMemcpyKind;

enum {
  cudaDeviceScheduleAuto = 0,
  cudaDeviceScheduleSpin = 1,
  cudaDeviceScheduleYield = 2,
  cudaDeviceBlockingSync = 4,
  cudaDeviceMapHost = 8,
  cudaDeviceFlagsMask = 0x0f
};

enum {
  cudaHostAllocDefault = 0,
  cudaHostAllocPortable = 1,
  cudaHostAllocMapped = 2,
  cudaHostAllocWriteCombined = 4
};

typedef struct CUstream_st* cudaStream_t;

typedef struct cudaDeviceProp {
  char name[256];
  size_t totalGlobalMem;     // bytes
  size_t sharedMemPerBlock;  // bytes
  int regsPerBlock;
  int warpSize;
  size_t memPitch;
  int maxThreadsPerBlock;
  int maxThreadsDim[3];
  int maxGridSize[3];
  int clockRate;  // kHz
  size_t totalConstMem;
  int major;
  int minor;
  size_t textureAlignment;
  int deviceOverlap;
  int multiProcessorCount;
  int kernelExecTimeoutEnabled;
  int integrated;
  int canMapHostMemory;
  int computeMode;
  int reserved[36];
} cudaDeviceProp;

#ifdef __cplusplus
}  // extern "C"
#endif

// Vector types of the device, laid out as on the device (float2: 8 bytes, aligned to 8).
#ifdef __cplusplus
struct alignas(8) float2 {
  float x, y;
};
struct uint3 {
  unsigned int x, y, z;
};
struct dim3 {
  unsigned int x, y, z;
  constexpr dim3(unsigned int vx = 1, unsigned int vy = 1, unsigned int vz = 1) : x(vx), y(vy), z(vz) {}
};
inline float2 make_float2(float x, float y) {
  float2 v;
  v.x = x;
  v.y = y;
  return v;
}
#else
typedef struct float2 {
  float x, y;
} __attribute__((aligned(8))) float2;
typedef struct uint3 {
  unsigned int x, y, z;
} uint3;
typedef struct dim3 {
  unsigned int x, y, z;
} dim3;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Device management.
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaGetDeviceCount(int* count);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaGetDeviceProperties(cudaDeviceProp* prop, int device);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaSetDeviceFlags(unsigned int flags);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaThreadSynchronize(void);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaGetLastError(void);

// Memory. A failed allocation stores null and returns cudaErrorMemoryAllocation.
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaMallocHost(void** ptr, size_t size);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaHostAlloc(void** ptr, size_t size, unsigned int flags);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaFreeHost(void* ptr);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaMalloc(void** devPtr, size_t size);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaFree(void* devPtr);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaMemset(void* devPtr, int value, size_t count);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaMemcpy(void* dst, const void* src, size_t count, enum cudaMemcpyKind kind);

// Streams.
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaStreamCreate(cudaStream_t* stream);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaStreamDestroy(cudaStream_t stream);

// Launch: configure, set up each argument at its naturally aligned offset, launch by host stub.
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaConfigureCall(dim3 gridDim, dim3 blockDim, size_t sharedMem,
                                                           cudaStream_t stream);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaSetupArgument(const void* arg, size_t size, size_t offset);
TESSARY_CUDART_API cudaError_t CUDARTAPI cudaLaunch(const char* entry);

// Module registration, called from the kernels' translation unit while it loads.
TESSARY_CUDART_API void** CUDARTAPI __cudaRegisterFatBinary(void* fatCubin);
TESSARY_CUDART_API void CUDARTAPI __cudaUnregisterFatBinary(void** fatCubinHandle);
TESSARY_CUDART_API void CUDARTAPI __cudaRegisterFunction(void** fatCubinHandle, const char* hostFun,
                                                         char* deviceFun, const char* deviceName,
                                                         int thread_limit, uint3* tid, uint3* bid,
                                                         dim3* bDim, dim3* gDim, int* wSize);

#ifdef __cplusplus
}  // extern "C"

// Lets callers pass the kernel itself as the entry, as the toolkit's C++ interface does.
template <class T>
inline cudaError_t cudaLaunch(T* entry) {
  return cudaLaunch(reinterpret_cast<const char*>(entry));
}
#endif
