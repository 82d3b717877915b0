/*
 * Asks the driver library itself how much memory device 0 has, free and in total. One call loads
 * the library, looks up five entry points, opens a context, reads the figures, closes the context
 * and unloads the library, so nothing is kept between calls. The shorter query wraps the full one
 * and turns a failure into 0.
 */
#include "device_memory_query.h"

#include <string>

#include "cuda.h"
#include "win32.h"

namespace {

struct driver_calls {
  cuInit_t init = nullptr;
  cuDeviceGet_t device_get = nullptr;
  cuCtxCreate_t context_create = nullptr;
  cuMemGetInfo_t memory_info = nullptr;
  cuCtxDetach_t context_detach = nullptr;
};

template <class F>
F resolve(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool get_device_memory_info(size_t* free_bytes, size_t* total_bytes) {
  if (free_bytes == nullptr || total_bytes == nullptr) return false;
  *free_bytes = 0;
  *total_bytes = 0;

  char windows_dir[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(windows_dir, MAX_PATH);
  // The function returns 0 on failure and the size it needs when the buffer is too short, so both
  // cases end here.
  if (length == 0 || length >= MAX_PATH) return false;
  const std::string path = std::string(windows_dir) + WIN32_SEPARATOR "system32" WIN32_SEPARATOR "nvcuda.dll";
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) return false;

  driver_calls calls;
  calls.init = resolve<cuInit_t>(module, "cuInit");
  calls.device_get = resolve<cuDeviceGet_t>(module, "cuDeviceGet");
  calls.context_create = resolve<cuCtxCreate_t>(module, "cuCtxCreate");
  calls.memory_info = resolve<cuMemGetInfo_t>(module, "cuMemGetInfo");
  calls.context_detach = resolve<cuCtxDetach_t>(module, "cuCtxDetach");
  bool ok = calls.init && calls.device_get && calls.context_create && calls.memory_info && calls.context_detach;

  CUdevice device = 0;
  CUcontext context = nullptr;
  // Initialisation must precede the other driver calls, and the memory query needs the current
  // context that context_create sets up; a failed step skips the rest.
  ok = ok && calls.init(0) == CUDA_SUCCESS;
  ok = ok && calls.device_get(&device, 0) == CUDA_SUCCESS;
  ok = ok && calls.context_create(&context, 0, device) == CUDA_SUCCESS;
  if (ok) {
    ok = calls.memory_info(free_bytes, total_bytes) == CUDA_SUCCESS;
    // The detach stands before ok in the condition, so the context is released even when the query
    // failed.
    ok = calls.context_detach(context) == CUDA_SUCCESS && ok;
  }
  FreeLibrary(module);
  return ok;
}

size_t get_free_device_memory() {
  size_t free_bytes = 0, total_bytes = 0;
  return get_device_memory_info(&free_bytes, &total_bytes) ? free_bytes : 0;
}
