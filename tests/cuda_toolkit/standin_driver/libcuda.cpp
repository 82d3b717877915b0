// A driver on a machine without a device, as the toolkit's runtime sees it: it answers its version and hands out
// its entries by name, and cuInit, the first call the runtime makes, finds no device. Every other entry is
// missing, so nothing else can be called.
#include <string.h>

namespace {

constexpr int kSuccess = 0;
constexpr int kNoDevice = 100;  // CUDA_ERROR_NO_DEVICE
constexpr int kNotFound = 500;  // CUDA_ERROR_NOT_FOUND
constexpr int kSymbolNotFound = 1;  // the entry lookup's own status for a name it does not have

}  // namespace

extern "C" {

int cuInit(unsigned int) { return kNoDevice; }

int cuDriverGetVersion(int* version) {
  if (version == nullptr) return 1;
  *version = TESSARY_TOOLKIT_CUDA_VERSION;
  return kSuccess;
}

// The entry lookup of current drivers; it hands out itself for the lookup's own current form only.
int cuGetProcAddress_v2(const char* symbol, void** function, int cuda_version, unsigned long long, int* status) {
  void* found = nullptr;
  if (strcmp(symbol, "cuInit") == 0) {
    found = reinterpret_cast<void*>(&cuInit);
  } else if (strcmp(symbol, "cuDriverGetVersion") == 0) {
    found = reinterpret_cast<void*>(&cuDriverGetVersion);
  } else if (strcmp(symbol, "cuGetProcAddress") == 0 && cuda_version >= 12000) {
    found = reinterpret_cast<void*>(&cuGetProcAddress_v2);
  }
  *function = found;
  if (status != nullptr) *status = found != nullptr ? kSuccess : kSymbolNotFound;
  return found != nullptr ? kSuccess : kNotFound;
}

}  // extern "C"
