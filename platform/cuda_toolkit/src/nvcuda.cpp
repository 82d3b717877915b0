// The CUDA build's driver library (nvcuda.dll), over the installed driver's libcuda.so.1: the five calls of the
// device-memory query, each passed to the driver's current form of it.
#include "cuda.h"
#include "library_handle.h"

namespace {

const library_handle& driver() {
  static const library_handle library(TESSARY_DRIVER_LIBRARY);
  return library;
}

}  // namespace

#define PASS_THROUGH(name, real_name, params, args) \
  TESSARY_FORWARD(driver, CUresult, name, real_name, params, args, CUDA_ERROR_NOT_INITIALIZED)

PASS_THROUGH(cuInit, "cuInit", (unsigned int flags), (flags))
PASS_THROUGH(cuDeviceGet, "cuDeviceGet", (CUdevice* device, int ordinal), (device, ordinal))
PASS_THROUGH(cuCtxCreate, "cuCtxCreate_v2", (CUcontext* pctx, unsigned int flags, CUdevice dev), (pctx, flags, dev))
PASS_THROUGH(cuMemGetInfo, "cuMemGetInfo_v2", (size_t* free_bytes, size_t* total_bytes), (free_bytes, total_bytes))
// The context was made by cuCtxCreate, which holds its only reference: detaching it destroys it.
PASS_THROUGH(cuCtxDetach, "cuCtxDestroy_v2", (CUcontext ctx), (ctx))
