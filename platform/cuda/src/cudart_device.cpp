// The CPU device's runtime: the device, its properties and the calling thread's last error.
#include <string.h>
#include <unistd.h>

#include "cuda_runtime.h"
#include "cudart_internal.h"

namespace cudart {

// Answers queries about a single device, numbered 0, and keeps one error slot per thread. Failing
// calls go through fail(), which stores the code; successful ones leave the slot alone, so an
// earlier failure stays readable until cudaGetLastError takes it.
size_t machine_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  // Tested before the casts: sysconf's -1 would turn into a huge size_t. The fallback is 1 GiB.
  if (pages <= 0 || page <= 0) return size_t{1} << 30;
  return static_cast<size_t>(pages) * static_cast<size_t>(page);
}

namespace {
constinit thread_local cudaError_t last_error = cudaSuccess;
}  // namespace

cudaError_t fail(cudaError_t e) {
  last_error = e;
  return e;
}

}  // namespace cudart

namespace {
const char kDeviceName[] = "Tessary CPU device";
}  // namespace

using namespace cudart;

API cudaError_t cudaGetDeviceCount(int* count) {
  if (!count) return fail(cudaErrorInvalidValue);
  *count = 1;
  return cudaSuccess;
}

API cudaError_t cudaGetDeviceProperties(cudaDeviceProp* prop, int dev) {
  if (!prop) return fail(cudaErrorInvalidValue);
  if (dev != 0) return fail(cudaErrorInvalidDevice);
  memset(prop, 0, sizeof *prop);
  // The array's size counts its terminating null, so the copied name ends properly.
  memcpy(prop->name, kDeviceName, sizeof kDeviceName);
  prop->totalGlobalMem = device().memory;
  prop->sharedMemPerBlock = kSharedBytesPerBlock;
  prop->regsPerBlock = 8192;
  prop->warpSize = 32;
  prop->memPitch = 262144;
  // These limits mirror valid_configuration, so change both together. The total binds as well as
  // each axis: 32 x 32 x 1 fits every axis but makes 1024 threads, and its launch is refused.
  prop->maxThreadsPerBlock = kMaxThreadsPerBlock;
  prop->maxThreadsDim[0] = 512;
  prop->maxThreadsDim[1] = 512;
  prop->maxThreadsDim[2] = 64;
  prop->maxGridSize[0] = 65535;
  prop->maxGridSize[1] = 65535;
  prop->maxGridSize[2] = 1;
  prop->clockRate = 1000000;
  prop->totalConstMem = 65536;
  prop->major = 1;
  prop->minor = 0;
  prop->textureAlignment = 256;
  prop->deviceOverlap = 0;
  prop->multiProcessorCount = 1;
  prop->kernelExecTimeoutEnabled = 0;
  prop->integrated = 1;
  prop->canMapHostMemory = 0;
  prop->computeMode = 0;
  return cudaSuccess;
}

API cudaError_t cudaSetDeviceFlags(unsigned int flags) {
  const unsigned schedule = flags & 0x07;
  if ((flags & ~static_cast<unsigned>(cudaDeviceFlagsMask)) != 0) return fail(cudaErrorInvalidValue);
  // The low three bits carry one choice, not a combination: flags 0x03 gives schedule 3 and is
  // refused. Accepted flags are not stored.
  if (schedule != 0 && schedule != 1 && schedule != 2 && schedule != 4) return fail(cudaErrorInvalidValue);
  return cudaSuccess;
}

// Every operation has finished when it returns, so there is never anything to wait for.
API cudaError_t cudaThreadSynchronize(void) { return cudaSuccess; }

API cudaError_t cudaGetLastError(void) {
  const cudaError_t e = last_error;
  // Reading clears the slot, so a second call in a row returns cudaSuccess.
  last_error = cudaSuccess;
  return e;
}
