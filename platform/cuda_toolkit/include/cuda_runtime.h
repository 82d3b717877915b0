// Runtime interface of the CUDA build (cudart32_30_14.dll): the toolkit's own, and the calls of the older
// interface that the toolkit's runtime no longer has, which the layer maps onto their current forms. So code
// written for the older interface builds unchanged, with g++ and with nvcc.
#pragma once

#include_next <cuda_runtime.h>

#ifdef __cplusplus
extern "C" {
#endif

// The launch sequence: the calling thread's next launch is configured, each argument is copied in at its offset
// in the kernel's parameters, and the kernel is launched by its host function. An empty grid launches nothing.
cudaError_t CUDARTAPI cudaConfigureCall(dim3 gridDim, dim3 blockDim, size_t sharedMem, cudaStream_t stream);
cudaError_t CUDARTAPI cudaSetupArgument(const void* arg, size_t size, size_t offset);
cudaError_t CUDARTAPI cudaLaunch(const char* entry);
// Waits for all work of the device, as cudaDeviceSynchronize does.
cudaError_t CUDARTAPI cudaThreadSynchronize(void);

#ifdef __cplusplus
}  // extern "C"

// Lets callers pass the kernel itself as the entry.
template <class T>
inline cudaError_t cudaLaunch(T* entry) {
  return cudaLaunch(reinterpret_cast<const char*>(entry));
}
#endif
