// The CUDA build's display-driver interface (nvapi.dll): the version of the installed driver, from the version
// text of the driver's management library (NVML, libnvidia-ml.so.1), so the plug-in's version check applies to it.
#include "nvapi.h"

#include <string.h>

#include <mutex>

#include "driver_version.h"

// The management library's calls this layer makes (0 is success).
extern "C" {
int nvmlInit_v2(void);
int nvmlSystemGetDriverVersion(char* version, unsigned int length);
}

namespace {

constexpr int kNvmlSuccess = 0;
constexpr unsigned int kVersionTextBytes = 80;  // what the management library fills at most

std::mutex initialisation;
bool initialised = false;

// As much of the text as the field holds, always terminated.
void copy_text(char (&field)[64], const char* text) {
  const size_t length = strnlen(text, sizeof field - 1);
  memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace

// Every plug-in instance initialises; the library is initialised once, and again only after a failure.
extern "C" TESSARY_NVAPI_API NvAPI_Status NvAPI_Initialize(void) {
  std::lock_guard<std::mutex> guard(initialisation);
  if (!initialised) initialised = nvmlInit_v2() == kNvmlSuccess;
  return initialised ? NVAPI_OK : NVAPI_ERROR;
}

extern "C" TESSARY_NVAPI_API NvAPI_Status NvAPI_GetDisplayDriverVersion(NvDisplayHandle display,
                                                                        NV_DISPLAY_DRIVER_VERSION* version) {
  {
    std::lock_guard<std::mutex> guard(initialisation);
    if (!initialised) return NVAPI_API_NOT_INITIALIZED;
  }
  if (display != nullptr || !version) return NVAPI_INVALID_ARGUMENT;
  if (version->version != NV_DISPLAY_DRIVER_VERSION_VER) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  char text[kVersionTextBytes] = {};
  uint32_t word = 0;
  if (nvmlSystemGetDriverVersion(text, sizeof text) != kNvmlSuccess) return NVAPI_ERROR;
  text[sizeof text - 1] = '\0';
  if (!driver_version_word(text, &word)) return NVAPI_ERROR;
  version->drvVersion = word;
  version->bldChangeListNum = 0;
  copy_text(version->szBuildBranchString, text);
  version->szAdapterString[0] = '\0';
  return NVAPI_OK;
}
