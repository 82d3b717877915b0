// The CUDA build with a stand-in driver that finds no device: the toolkit's runtime gives its own "no device"
// answer, which reaches the plug-in's start-up checks, and nvapi.dll reports the driver's version, which the
// plug-in's version check applies to.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cuda_runtime.h>

#include <string>

#include "cuda.h"
#include "hosted_plugin.h"
#include "library_handle.h"
#include "nvapi.h"

namespace {

// The stand-in driver's two libraries, loaded while the program starts, before anything asks for the driver: the
// loader then hands them out by their sonames (libcuda.so.1, libnvidia-ml.so.1) to the toolkit's runtime and the
// driver layers, as it would hand out the installed driver's.
const library_handle standin_driver[] = {
    library_handle(TESSARY_STANDIN_DRIVER_DIR "/libcuda.so.1", RTLD_NOW | RTLD_LOCAL),
    library_handle(TESSARY_STANDIN_DRIVER_DIR "/libnvidia-ml.so.1", RTLD_NOW | RTLD_LOCAL),
};

// One of the build's driver libraries, loaded by path as the plug-in loads it.
library_handle driver_library(const char* file) {
  return library_handle((std::string(TESSARY_BUILD_DIR "/windows/system32/") + file).c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Sets the stand-in's version text while it lives.
class driver_version_text {
 public:
  explicit driver_version_text(const char* text) { setenv("TESSARY_STANDIN_DRIVER_VERSION", text, 1); }
  ~driver_version_text() { unsetenv("TESSARY_STANDIN_DRIVER_VERSION"); }
};

TEST(WithStandInDriver, TheRuntimeFindsNoDevice) {
  ASSERT_NE(standin_driver[0].entry<void (*)()>("cuInit"), nullptr);
  ASSERT_NE(standin_driver[1].entry<void (*)()>("nvmlInit_v2"), nullptr);
  int count = 0;
  EXPECT_EQ(cudaGetDeviceCount(&count), cudaErrorNoDevice);
}

TEST(WithStandInDriver, NvcudaPassesItsCallsToTheDriver) {
  const library_handle nvcuda = driver_library("nvcuda.dll");
  auto init = nvcuda.entry<cuInit_t>("cuInit");
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(static_cast<int>(init(0)), 100);  // the stand-in's CUDA_ERROR_NO_DEVICE
}

TEST(WithStandInDriver, NvapiReportsTheDriversVersion) {
  const library_handle nvapi = driver_library("nvapi.dll");
  auto initialize = nvapi.entry<NvAPI_Initialize_t>("NvAPI_Initialize");
  auto driver_version = nvapi.entry<NvAPI_GetDisplayDriverVersion_t>("NvAPI_GetDisplayDriverVersion");
  ASSERT_NE(initialize, nullptr);
  ASSERT_NE(driver_version, nullptr);
  ASSERT_EQ(initialize(), NVAPI_OK);

  const struct {
    const char* text;
    NvAPI_Status status;
    uint32_t word;
  } versions[] = {{"565.57", NVAPI_OK, 56557}, {"535.104.05", NVAPI_OK, 53510}, {"unknown", NVAPI_ERROR, 0}};
  for (const auto& v : versions) {
    driver_version_text text(v.text);
    NV_DISPLAY_DRIVER_VERSION version{};
    version.version = NV_DISPLAY_DRIVER_VERSION_VER;
    EXPECT_EQ(driver_version(nullptr, &version), v.status) << v.text;
    EXPECT_EQ(version.drvVersion, v.word) << v.text;
    if (v.status == NVAPI_OK) {
      EXPECT_STREQ(version.szBuildBranchString, v.text);
    }
  }

  NV_DISPLAY_DRIVER_VERSION version{};
  EXPECT_EQ(driver_version(nullptr, &version), NVAPI_INCOMPATIBLE_STRUCT_VERSION);
  version.version = NV_DISPLAY_DRIVER_VERSION_VER;
  EXPECT_EQ(driver_version(reinterpret_cast<NvDisplayHandle>(1), &version), NVAPI_INVALID_ARGUMENT);
  EXPECT_EQ(driver_version(nullptr, nullptr), NVAPI_INVALID_ARGUMENT);
}

struct start_up_case {
  const char* driver_version;
  const char* message;
};

class PluginWithStandInDriver : public ::testing::TestWithParam<start_up_case> {};

TEST_P(PluginWithStandInDriver, ReportsItOnceAndStaysLoadedAndSilent) {
  driver_version_text text(GetParam().driver_version);
  expect_start_up_failure(GetParam().message);
}

constexpr const char* kNoDevice = "No Cuda devices available (Cuda device count of 0)";

INSTANTIATE_TEST_SUITE_P(
    Each, PluginWithStandInDriver,
    ::testing::Values(start_up_case{"565.57", kNoDevice}, start_up_case{"185.85", kNoDevice},
                      start_up_case{"185.84",
                                    "Quorbel Tessary requires at least NVIDIA driver version 185.85 (found 185.84). "
                                    "Refer to user manual for further instructions"}),
    [](const auto& info) { return "version_" + std::to_string(info.index); });

}  // namespace
