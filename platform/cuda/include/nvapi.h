// Display-driver interface of the CPU device (nvapi.dll). The plug-in loads the library at run
// time and finds these entries by name, so the pointer types are given beside the functions.
#pragma once

#include <stdint.h>

#if defined(TESSARY_NVAPI_BUILD)
#define TESSARY_NVAPI_API __attribute__((visibility("default")))
#else
#define TESSARY_NVAPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t NvAPI_Status;
enum {
  NVAPI_OK = 0,
  NVAPI_ERROR = -1,
  NVAPI_API_NOT_INITIALIZED = -4,
  NVAPI_INVALID_ARGUMENT = -5,
  NVAPI_INCOMPATIBLE_STRUCT_VERSION = -9
};

typedef struct NvDisplayHandle__* NvDisplayHandle;  // 0 is the default display

// 140 bytes: the version tag, then the driver version times 100 (18585 is 185.85).
typedef struct NV_DISPLAY_DRIVER_VERSION {
  uint32_t version;
  uint32_t drvVersion;
  uint32_t bldChangeListNum;
  char szBuildBranchString[64];
  char szAdapterString[64];
} NV_DISPLAY_DRIVER_VERSION;

#define NV_DISPLAY_DRIVER_VERSION_VER 0x0001008Cu  // size 140, structure version 1

// The version word comes from $TESSARY_DRIVER_VERSION (decimal), 19562 when it is unset or
// empty; a value that is not a number makes the query fail with NVAPI_ERROR.
TESSARY_NVAPI_API NvAPI_Status NvAPI_Initialize(void);
TESSARY_NVAPI_API NvAPI_Status NvAPI_GetDisplayDriverVersion(NvDisplayHandle display,
                                                             NV_DISPLAY_DRIVER_VERSION* version);

typedef NvAPI_Status (*NvAPI_Initialize_t)(void);
typedef NvAPI_Status (*NvAPI_GetDisplayDriverVersion_t)(NvDisplayHandle, NV_DISPLAY_DRIVER_VERSION*);

#ifdef __cplusplus
}
#endif
