// The CPU device's display-driver interface: the driver version the plug-in checks.
#include "nvapi.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace {

constexpr uint32_t kDefaultVersion = 19562;  // 195.62

std::atomic<bool> initialised{false};

// Read at every query so that a test can change the variable between instances.
bool driver_version(uint32_t* out) {
  // The variable holds the version as one whole number, as 19562 for 195.62; unset or empty gives
  // the default.
  const char* text = getenv("TESSARY_DRIVER_VERSION");
  if (!text || !*text) {
    *out = kDefaultVersion;
    return true;
  }
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would make a
  // good number fail.
  errno = 0;
  const unsigned long long v = strtoull(text, &end, 10);
  // Text left after the digits fails, so "195.62" is refused at its dot. strtoull would accept a
  // leading minus and wrap the value round.
  if (errno != 0 || *end != '\0' || text[0] == '-' || v > 0xffffffffull) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

void copy_text(char (&field)[64], const char* text) {
  // strncpy writes no terminator when the text fills its 63 characters, so the last byte is set
  // separately.
  strncpy(field, text, sizeof field - 1);
  field[sizeof field - 1] = '\0';
}

}  // namespace

extern "C" TESSARY_NVAPI_API NvAPI_Status NvAPI_Initialize(void) {
  initialised.store(true);
  return NVAPI_OK;
}

extern "C" TESSARY_NVAPI_API NvAPI_Status NvAPI_GetDisplayDriverVersion(NvDisplayHandle display,
                                                                        NV_DISPLAY_DRIVER_VERSION* version) {
  if (!initialised.load()) return NVAPI_API_NOT_INITIALIZED;
  if (display != nullptr || !version) return NVAPI_INVALID_ARGUMENT;
  // The caller must set this field before the call.
  if (version->version != NV_DISPLAY_DRIVER_VERSION_VER) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  uint32_t word = 0;
  // The record is filled only after this succeeds, so a failed query leaves it untouched.
  if (!driver_version(&word)) return NVAPI_ERROR;
  version->drvVersion = word;
  version->bldChangeListNum = 0;
  copy_text(version->szBuildBranchString, "tessary_cpu_device");
  copy_text(version->szAdapterString, "Tessary CPU device");
  return NVAPI_OK;
}

static_assert(sizeof(NV_DISPLAY_DRIVER_VERSION) == 140, "the caller passes a 140-byte record");
