// The CPU device's driver interface: one device whose memory is the machine's.
#include <sys/sysinfo.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>

#include "cuda.h"

// A context has no state here: its address serves as the handle, and each live one is a separate
// allocation.
struct CUctx_st {
  int unused;
};

namespace {

std::atomic<bool> initialised{false};

// The contexts created and not yet detached; `lock` guards every access to the set.
struct Contexts {
  std::mutex lock;
  std::set<CUcontext> live;
};
Contexts& contexts() {
  static Contexts c;
  return c;
}

}  // namespace

#define API extern "C" TESSARY_NVCUDA_API

API CUresult cuInit(unsigned int flags) {
  if (flags != 0) return CUDA_ERROR_INVALID_VALUE;
  initialised.store(true);
  return CUDA_SUCCESS;
}

API CUresult cuDeviceGet(CUdevice* device, int ordinal) {
  if (!initialised.load()) return CUDA_ERROR_NOT_INITIALIZED;
  if (!device) return CUDA_ERROR_INVALID_VALUE;
  if (ordinal != 0) return CUDA_ERROR_INVALID_DEVICE;
  *device = 0;
  return CUDA_SUCCESS;
}

API CUresult cuCtxCreate(CUcontext* pctx, unsigned int flags, CUdevice dev) {
  if (!initialised.load()) return CUDA_ERROR_NOT_INITIALIZED;
  // Only the low five flag bits are accepted, so 0x20 is refused; accepted flags have no effect.
  if (!pctx || (flags & ~0x1fu) != 0) return CUDA_ERROR_INVALID_VALUE;
  if (dev != 0) return CUDA_ERROR_INVALID_DEVICE;
  CUcontext c = new (std::nothrow) CUctx_st{};
  if (!c) return CUDA_ERROR_INVALID_VALUE;
  std::lock_guard<std::mutex> g(contexts().lock);
  contexts().live.insert(c);
  *pctx = c;
  return CUDA_SUCCESS;
}

API CUresult cuMemGetInfo(size_t* free_bytes, size_t* total_bytes) {
  if (!initialised.load()) return CUDA_ERROR_NOT_INITIALIZED;
  if (!free_bytes || !total_bytes) return CUDA_ERROR_INVALID_VALUE;
  struct sysinfo info;
  if (sysinfo(&info) != 0) return CUDA_ERROR_INVALID_VALUE;
  // sysinfo counts memory in units of mem_unit bytes: 4194304 units of 4096 make 16 GiB. A zero
  // unit is taken as one byte.
  const size_t unit = info.mem_unit ? info.mem_unit : 1;
  *total_bytes = static_cast<size_t>(info.totalram) * unit;
  *free_bytes = static_cast<size_t>(info.freeram + info.bufferram) * unit;
  // Keeps the reported free memory from exceeding the total.
  if (*free_bytes > *total_bytes) *free_bytes = *total_bytes;
  return CUDA_SUCCESS;
}

API CUresult cuCtxDetach(CUcontext ctx) {
  if (!initialised.load()) return CUDA_ERROR_NOT_INITIALIZED;
  {
    std::lock_guard<std::mutex> g(contexts().lock);
    // Erasing is both the check and the claim: a second detach of the same handle finds nothing,
    // and of two racing threads only one goes on to delete.
    if (!ctx || contexts().live.erase(ctx) == 0) return CUDA_ERROR_INVALID_CONTEXT;
  }
  delete ctx;
  return CUDA_SUCCESS;
}
