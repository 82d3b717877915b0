#include "recording_runtime.h"

#include <string.h>

#include <mutex>
#include <utility>

namespace {

struct recording {
  std::mutex lock;
  std::map<const void*, std::string> kernels;
  std::vector<recorded_launch> launches;
  bool configured = false;
  recorded_launch pending{};
};

recording& record() {
  static recording r;
  return r;
}

int module_token;

}  // namespace

const std::map<const void*, std::string>& registered_kernels() { return record().kernels; }

std::vector<recorded_launch> take_launches() {
  std::lock_guard<std::mutex> guard(record().lock);
  return std::exchange(record().launches, {});
}

extern "C" {

cudaError_t cudaConfigureCall(dim3 gridDim, dim3 blockDim, size_t sharedMem, cudaStream_t stream) {
  std::lock_guard<std::mutex> guard(record().lock);
  record().configured = true;
  record().pending = recorded_launch{gridDim, blockDim, sharedMem, stream, nullptr, {}};
  return cudaSuccess;
}

cudaError_t cudaSetupArgument(const void* arg, size_t size, size_t offset) {
  std::lock_guard<std::mutex> guard(record().lock);
  if (!record().configured) return cudaErrorMissingConfiguration;
  const auto* bytes = static_cast<const unsigned char*>(arg);
  record().pending.arguments.push_back({offset, std::vector<unsigned char>(bytes, bytes + size)});
  return cudaSuccess;
}

cudaError_t cudaLaunch(const char* entry) {
  std::lock_guard<std::mutex> guard(record().lock);
  if (!record().configured) return cudaErrorMissingConfiguration;
  record().configured = false;
  record().pending.entry = entry;
  record().launches.push_back(record().pending);
  return cudaSuccess;
}

// The module's registration while the program loads.
void** __cudaRegisterFatBinary(void*) { return reinterpret_cast<void**>(&module_token); }
void __cudaRegisterFatBinaryEnd(void**) {}
void __cudaUnregisterFatBinary(void**) {}
void __cudaRegisterFunction(void**, const char* hostFun, char*, const char* deviceName, int, uint3*, uint3*, dim3*,
                            dim3*, int*) {
  record().kernels[hostFun] = deviceName;
}
char __cudaInitModule(void**) { return 0; }

// The kernel stubs' own launch path, which the module never takes: it launches through the sequence above.
cudaError_t __cudaPopCallConfiguration(dim3*, dim3*, size_t*, void*) { return cudaErrorMissingConfiguration; }
cudaError_t __cudaGetKernel(cudaKernel_t*, const void*) { return cudaErrorInvalidDeviceFunction; }
cudaError_t __cudaLaunchKernel(cudaKernel_t, dim3, dim3, void**, size_t, cudaStream_t) {
  return cudaErrorInvalidDeviceFunction;
}

}  // extern "C"
