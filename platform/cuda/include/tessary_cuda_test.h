// Test controls of the CPU device: live-memory queries and a failure switch.
//
// The switch makes the n-th call of one kind (counted from the moment it is armed, 1 = the next
// call) fail as an exhausted device would, once. It can also be armed from the environment
// before the libraries load: TESSARY_CUDA_FAIL="device_alloc:3,plan:1" (kinds: device_alloc,
// memset, host_alloc, plan).
#pragma once

#include <stddef.h>

#include "cuda_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum tessary_cuda_fault {
  TESSARY_FAULT_DEVICE_ALLOC = 0,  // cudaMalloc: cudaErrorMemoryAllocation
  TESSARY_FAULT_MEMSET = 1,        // cudaMemset: cudaErrorInvalidValue
  TESSARY_FAULT_HOST_ALLOC = 2,    // cudaMallocHost, cudaHostAlloc: cudaErrorMemoryAllocation
  TESSARY_FAULT_PLAN = 3,          // cufftPlan1d: CUFFT_ALLOC_FAILED
  TESSARY_FAULT_KINDS = 4
} tessary_cuda_fault;

// n = 0 disarms the kind.
TESSARY_CUDART_API void tessary_cuda_fail_nth(tessary_cuda_fault kind, unsigned int n);
TESSARY_CUDART_API void tessary_cuda_reset_faults(void);
// Counts one call of the kind; true when this call is the one that must fail.
TESSARY_CUDART_API int tessary_cuda_take_fault(tessary_cuda_fault kind);

// Bytes and blocks currently allocated with cudaMalloc / cudaMallocHost+cudaHostAlloc.
TESSARY_CUDART_API size_t tessary_cuda_live_device_bytes(void);
TESSARY_CUDART_API size_t tessary_cuda_live_device_blocks(void);
TESSARY_CUDART_API size_t tessary_cuda_live_host_bytes(void);
TESSARY_CUDART_API size_t tessary_cuda_live_host_blocks(void);
TESSARY_CUDART_API size_t tessary_cuda_live_streams(void);
// Number of launches run since the library loaded (kernels with at least one block).
TESSARY_CUDART_API size_t tessary_cuda_launch_count(void);

#ifdef __cplusplus
}
#endif
