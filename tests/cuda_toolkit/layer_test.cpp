// What the layers do without a device or a driver: the launch sequence of the older interface and its argument
// list, the FFT library's calls as the plug-in binds them, and the driver version word of nvapi.dll.
#include <gtest/gtest.h>

#include <cuda_runtime.h>
#include <cufft.h>
#include <stdint.h>

#include <cstring>
#include <thread>
#include <vector>

#include "driver_version.h"
#include "launch_arguments.h"
#include "library_handle.h"

namespace {

template <class T>
T value_at(void* pointer) {
  T value;
  std::memcpy(&value, pointer, sizeof value);
  return value;
}

TEST(LaunchArguments, OnePointerPerArgumentInTheOrderOfTheirOffsets) {
  launch_arguments arguments;
  const void* address = reinterpret_cast<void*>(0x1234);
  const float scale = 0.5f;
  const int size = 33;
  ASSERT_TRUE(arguments.set(&size, sizeof size, 16));  // set out of order: the offsets decide
  ASSERT_TRUE(arguments.set(&address, sizeof address, 0));
  ASSERT_TRUE(arguments.set(&scale, sizeof scale, 8));
  ASSERT_EQ(arguments.count(), 3u);
  void** list = arguments.pointers();
  EXPECT_EQ(value_at<const void*>(list[0]), address);
  EXPECT_EQ(value_at<float>(list[1]), scale);
  EXPECT_EQ(value_at<int>(list[2]), size);

  const int replaced = 7;
  ASSERT_TRUE(arguments.set(&replaced, sizeof replaced, 16));
  EXPECT_EQ(arguments.count(), 3u);
  EXPECT_EQ(value_at<int>(list[2]), replaced);

  // Past the last argument, a kernel with more parameters reads zeros.
  const std::vector<unsigned char> zeros(launch_arguments::kBytes, 0);
  for (size_t i = 3; i < launch_arguments::kMaxArguments; ++i)
    ASSERT_EQ(std::memcmp(list[i], zeros.data(), zeros.size()), 0) << i;

  arguments.clear();
  EXPECT_EQ(arguments.count(), 0u);
  EXPECT_EQ(std::memcmp(list[0], zeros.data(), zeros.size()), 0);
}

TEST(LaunchArguments, RefusesWhatDoesNotFitTheParameterSpace) {
  constexpr size_t kBytes = launch_arguments::kBytes;
  const std::vector<unsigned char> value(kBytes + 1, 1);
  const struct {
    size_t offset, size;
    bool fits;
  } cases[] = {
      {0, kBytes, true},      {kBytes - 4, 4, true}, {kBytes - 3, 4, false}, {0, kBytes + 1, false},
      {kBytes, 1, false},     {0, 0, false},         {SIZE_MAX, 8, false},    {8, SIZE_MAX, false},
  };
  for (const auto& c : cases) {
    launch_arguments arguments;
    EXPECT_EQ(arguments.set(value.data(), c.size, c.offset), c.fits) << c.offset << " " << c.size;
  }
  launch_arguments arguments;
  EXPECT_FALSE(arguments.set(nullptr, 4, 0));
  for (size_t i = 0; i < launch_arguments::kMaxArguments; ++i) ASSERT_TRUE(arguments.set(value.data(), 1, i));
  EXPECT_FALSE(arguments.set(value.data(), 1, launch_arguments::kMaxArguments));
  EXPECT_TRUE(arguments.set(value.data(), 1, 0));  // replacing one still fits
}

// Needs no device: an empty grid never reaches today's runtime.
TEST(LaunchSequence, ALaunchTakesTheCallingThreadsConfigurationOnce) {
  const char* entry = "no kernel";
  const int n = 1;
  EXPECT_EQ(cudaSetupArgument(&n, sizeof n, 0), cudaErrorMissingConfiguration);
  EXPECT_EQ(cudaLaunch(entry), cudaErrorMissingConfiguration);

  ASSERT_EQ(cudaConfigureCall(dim3(0), dim3(32), 0, nullptr), cudaSuccess);
  EXPECT_EQ(cudaSetupArgument(&n, sizeof n, 0), cudaSuccess);
  EXPECT_EQ(cudaSetupArgument(&n, sizeof n, launch_arguments::kBytes - 2), cudaErrorInvalidValue);
  std::thread([&] { EXPECT_EQ(cudaLaunch(entry), cudaErrorMissingConfiguration); }).join();
  EXPECT_EQ(cudaLaunch(entry), cudaSuccess);  // a grid of no blocks launches nothing
  EXPECT_EQ(cudaLaunch(entry), cudaErrorMissingConfiguration);
}

// The plug-in loads the FFT library by path at its first call and looks up these four calls by name. An unknown
// plan is refused by cuFFT itself (the layer's own failure would be an internal error).
TEST(FftLibrary, ExportsTheCallsThePlugInBindsByName) {
  const library_handle fft(TESSARY_BUILD_DIR "/Resources/cufft32_30_14.dll", RTLD_NOW | RTLD_LOCAL);
  for (const char* name : {"cufftPlan1d", "cufftDestroy", "cufftExecR2C", "cufftExecC2R"})
    EXPECT_NE(fft.entry<void (*)()>(name), nullptr) << name;
  const auto destroy = fft.entry<decltype(&cufftDestroy)>("cufftDestroy");
  ASSERT_NE(destroy, nullptr);
  EXPECT_EQ(destroy(12345), CUFFT_INVALID_PLAN);
}

TEST(DriverVersionWord, IsTheVersionTimesAHundred) {
  const struct {
    const char* text;
    uint32_t word;
  } versions[] = {
      {"565.57", 56557},    {"565.57.01", 56557}, {"535.104.05", 53510},         {"185.85", 18585},
      {"185.84", 18584},    {"96.5", 9650},       {"0.01", 1},                   {"42949672.95", 4294967295u},
  };
  for (const auto& v : versions) {
    uint32_t word = 0;
    EXPECT_TRUE(driver_version_word(v.text, &word)) << v.text;
    EXPECT_EQ(word, v.word) << v.text;
  }
  const char* const not_versions[] = {"", "565", "565.", ".57", "v565.57", "565.57 ", "565,57", "565.5a",
                                      "42949673.00", "99999999999999999999.00"};
  for (const char* text : not_versions) {
    uint32_t word = 7;
    EXPECT_FALSE(driver_version_word(text, &word)) << text;
    EXPECT_EQ(word, 7u) << text;
  }
  uint32_t word = 0;
  EXPECT_FALSE(driver_version_word(nullptr, &word));
}

}  // namespace
