// The CUDA build's runtime (cudart32_30_14.dll), over the toolkit's runtime. The calls that today's runtime
// still has pass straight through to it, and so do the entries through which the code nvcc generates registers
// its kernels. The launch sequence and the whole-device synchronisation of the older interface, which today's
// runtime no longer has, are mapped onto their current forms.
#include <cuda_runtime.h>

#include "launch_arguments.h"
#include "library_handle.h"

namespace {

const library_handle& runtime() {
  static const library_handle library(TESSARY_TOOLKIT_RUNTIME);
  return library;
}

// The calling thread's launch, from its configuration to the launch.
struct pending_launch {
  bool configured = false;
  dim3 grid, block;
  size_t shared = 0;
  cudaStream_t stream = nullptr;
  launch_arguments arguments;
};
thread_local pending_launch pending;

}  // namespace

#define API TESSARY_LAYER_EXPORT
#define PASS_THROUGH(result, name, params, args, failure) \
  TESSARY_FORWARD(runtime, result, name, #name, params, args, failure)
#define PASS_THROUGH_CALL(name, params, args) \
  PASS_THROUGH(cudaError_t, name, params, args, cudaErrorInitializationError)

PASS_THROUGH_CALL(cudaGetDeviceCount, (int* count), (count))
PASS_THROUGH_CALL(cudaGetDeviceProperties, (cudaDeviceProp* prop, int device), (prop, device))
PASS_THROUGH_CALL(cudaSetDeviceFlags, (unsigned int flags), (flags))
PASS_THROUGH_CALL(cudaGetLastError, (void), ())
PASS_THROUGH_CALL(cudaMallocHost, (void** ptr, size_t size), (ptr, size))
PASS_THROUGH_CALL(cudaHostAlloc, (void** ptr, size_t size, unsigned int flags), (ptr, size, flags))
PASS_THROUGH_CALL(cudaFreeHost, (void* ptr), (ptr))
PASS_THROUGH_CALL(cudaMalloc, (void** devPtr, size_t size), (devPtr, size))
PASS_THROUGH_CALL(cudaFree, (void* devPtr), (devPtr))
PASS_THROUGH_CALL(cudaMemset, (void* devPtr, int value, size_t count), (devPtr, value, count))
PASS_THROUGH_CALL(cudaMemcpy, (void* dst, const void* src, size_t count, cudaMemcpyKind kind),
                  (dst, src, count, kind))
PASS_THROUGH_CALL(cudaStreamCreate, (cudaStream_t* stream), (stream))
PASS_THROUGH_CALL(cudaStreamDestroy, (cudaStream_t stream), (stream))

// The entries the code nvcc generates for a module calls: its registration while the library loads, and the
// launch in its kernels' stubs. The toolkit's public headers do not declare them.
PASS_THROUGH(void**, __cudaRegisterFatBinary, (void* fatCubin), (fatCubin), nullptr)
PASS_THROUGH(void, __cudaRegisterFatBinaryEnd, (void** fatCubinHandle), (fatCubinHandle), void())
PASS_THROUGH(void, __cudaUnregisterFatBinary, (void** fatCubinHandle), (fatCubinHandle), void())
PASS_THROUGH(void, __cudaRegisterFunction,
             (void** fatCubinHandle, const char* hostFun, char* deviceFun, const char* deviceName, int thread_limit,
              uint3* tid, uint3* bid, dim3* bDim, dim3* gDim, int* wSize),
             (fatCubinHandle, hostFun, deviceFun, deviceName, thread_limit, tid, bid, bDim, gDim, wSize), void())
PASS_THROUGH(char, __cudaInitModule, (void** fatCubinHandle), (fatCubinHandle), 0)
PASS_THROUGH_CALL(__cudaPopCallConfiguration, (dim3* gridDim, dim3* blockDim, size_t* sharedMem, void* stream),
                  (gridDim, blockDim, sharedMem, stream))
PASS_THROUGH_CALL(__cudaGetKernel, (cudaKernel_t* kernel, const void* hostFun), (kernel, hostFun))
PASS_THROUGH_CALL(__cudaLaunchKernel,
                  (cudaKernel_t kernel, dim3 gridDim, dim3 blockDim, void** args, size_t sharedMem,
                   cudaStream_t stream),
                  (kernel, gridDim, blockDim, args, sharedMem, stream))

// ---- the older interface ------------------------------------------------------------------------------------

API cudaError_t cudaThreadSynchronize(void) { return cudaDeviceSynchronize(); }

API cudaError_t cudaConfigureCall(dim3 gridDim, dim3 blockDim, size_t sharedMem, cudaStream_t stream) {
  pending.configured = true;
  pending.grid = gridDim;
  pending.block = blockDim;
  pending.shared = sharedMem;
  pending.stream = stream;
  pending.arguments.clear();
  return cudaSuccess;
}

API cudaError_t cudaSetupArgument(const void* arg, size_t size, size_t offset) {
  if (!pending.configured) return cudaErrorMissingConfiguration;
  return pending.arguments.set(arg, size, offset) ? cudaSuccess : cudaErrorInvalidValue;
}

API cudaError_t cudaLaunch(const char* entry) {
  if (!pending.configured) return cudaErrorMissingConfiguration;
  pending.configured = false;
  // An empty grid has nothing to run, as on the CPU device; today's launch would refuse it as a configuration.
  if (pending.grid.x == 0 || pending.grid.y == 0 || pending.grid.z == 0) return cudaSuccess;
  return cudaLaunchKernel(static_cast<const void*>(entry), pending.grid, pending.block, pending.arguments.pointers(),
                          pending.shared, pending.stream);
}
