// The CUDA build on a machine without the driver: the driver libraries cannot load, the toolkit's runtime answers
// through the layer, and the plug-in reports the missing driver at its start-up.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cuda_runtime.h>

#include <string>

#include "hosted_plugin.h"

namespace {

bool driver_installed() {
  for (const char* library : {"libcuda.so.1", "libnvidia-ml.so.1"}) {
    if (void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL)) {
      dlclose(handle);
      return true;
    }
  }
  return false;
}

class WithoutDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (driver_installed()) GTEST_SKIP() << "this machine has the driver";
  }
};

TEST_F(WithoutDriver, TheDriverLibrariesCannotLoad) {
  const struct {
    const char* file;
    const char* needs;
  } libraries[] = {{"nvapi.dll", "libnvidia-ml.so.1"}, {"nvcuda.dll", "libcuda.so.1"}};
  for (const auto& l : libraries) {
    const std::string path = std::string(TESSARY_BUILD_DIR "/windows/system32/") + l.file;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ(handle, nullptr) << l.file;
    if (handle != nullptr) {
      dlclose(handle);
      continue;
    }
    EXPECT_NE(std::string(dlerror()).find(l.needs), std::string::npos) << l.file;
  }
}

// The answers are the toolkit's own, not the layer's (which would be an initialisation error).
TEST_F(WithoutDriver, TheToolkitAnswersThroughTheLayer) {
  int count = 0;
  EXPECT_EQ(cudaGetDeviceCount(&count), cudaErrorInsufficientDriver);
  EXPECT_EQ(cudaThreadSynchronize(), cudaErrorInsufficientDriver);
  const int n = 1;
  ASSERT_EQ(cudaConfigureCall(dim3(1), dim3(32), 0, nullptr), cudaSuccess);
  ASSERT_EQ(cudaSetupArgument(&n, sizeof n, 0), cudaSuccess);
  EXPECT_EQ(cudaLaunch("no kernel"), cudaErrorInsufficientDriver);
}

struct start_up_case {
  const char* name;
  const char* missing_file;  // from the installation, or null
  const char* message;
};

class PluginWithoutDriver : public WithoutDriver, public ::testing::WithParamInterface<start_up_case> {};

TEST_P(PluginWithoutDriver, ReportsItOnceAndStaysLoadedAndSilent) {
  const start_up_case& c = GetParam();
  expect_start_up_failure(c.message, [&](installation& install) {
    if (c.missing_file != nullptr) install.remove(c.missing_file);
  });
}

const start_up_case kStartUps[] = {
    {"driver", nullptr,
     "Cannot load standard NVIDIA resources (nvapi.dll), check Nvidia driver installation"},
    {"fft_library", "vst/Resources/cufft32_30_14.dll",
     "Cannot find Cuda resources (cufft32_30_14.dll), check Tessary and CUDA installation"},
};

INSTANTIATE_TEST_SUITE_P(Each, PluginWithoutDriver, ::testing::ValuesIn(kStartUps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
