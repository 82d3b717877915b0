// The driver's management library of the stand-in driver: it reports the version text in
// $TESSARY_STANDIN_DRIVER_VERSION, "565.57" when that is unset, read at every call.
#include <stdlib.h>
#include <string.h>

extern "C" {

int nvmlInit_v2(void) { return 0; }

int nvmlSystemGetDriverVersion(char* version, unsigned int length) {
  const char* text = getenv("TESSARY_STANDIN_DRIVER_VERSION");
  if (text == nullptr) text = "565.57";
  if (version == nullptr) return 2;              // NVML_ERROR_INVALID_ARGUMENT
  if (strlen(text) >= length) return 7;           // NVML_ERROR_INSUFFICIENT_SIZE
  memcpy(version, text, strlen(text) + 1);
  return 0;
}

}  // extern "C"
