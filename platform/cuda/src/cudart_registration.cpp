// The CPU device's module registration: a kernels' library registers its image and each kernel's host stub while
// it loads, and unregisters the image when it unloads.
#include <string.h>

#include <mutex>

#include "cuda_device.h"
#include "cuda_runtime.h"
#include "cudart_internal.h"

using namespace cudart;

API void** __cudaRegisterFatBinary(void* fatCubin) {
  Module* m = new Module;
  const auto* image = static_cast<const __tessary_cpu_fatbin*>(fatCubin);
  if (image && image->magic == TESSARY_CPU_FATBIN_MAGIC && image->version == 1) m->image = image;
  Device& d = device();
  std::lock_guard<std::mutex> g(d.lock);
  d.modules.insert(m);
  return reinterpret_cast<void**>(m);
}

API void __cudaUnregisterFatBinary(void** fatCubinHandle) {
  Module* m = reinterpret_cast<Module*>(fatCubinHandle);
  Device& d = device();
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (d.modules.erase(m) == 0) return;
    d.generation.fetch_add(1, std::memory_order_release);
    for (auto it = d.functions.begin(); it != d.functions.end();) {
      if (it->second.module == m) {
        it = d.functions.erase(it);
      } else {
        ++it;
      }
    }
  }
  delete m;
}

API void __cudaRegisterFunction(void** fatCubinHandle, const char* hostFun, char* deviceFun, const char* deviceName,
                                int thread_limit, uint3* tid, uint3* bid, dim3* bDim, dim3* gDim, int* wSize) {
  (void)deviceFun;
  (void)thread_limit;
  (void)tid;
  (void)bid;
  (void)bDim;
  (void)gDim;
  (void)wSize;
  Module* m = reinterpret_cast<Module*>(fatCubinHandle);
  if (!hostFun || !deviceName) return;
  Device& d = device();
  std::lock_guard<std::mutex> g(d.lock);
  if (d.modules.count(m) == 0) return;
  // The device code is found by its name in the image, as a device finds it in its module.
  const __tessary_cpu_entry* found = nullptr;
  if (m->image) {
    for (size_t i = 0; i < m->image->count; ++i) {
      if (m->image->entries[i].name && strcmp(m->image->entries[i].name, deviceName) == 0) {
        found = &m->image->entries[i];
        break;
      }
    }
  }
  d.functions[hostFun] = Function{m, found};
  d.generation.fetch_add(1, std::memory_order_release);
}
