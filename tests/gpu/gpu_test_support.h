// Shared pieces of the engine's tests: the device's live resources and a test that checks them, a check that
// nobody holds the engine's lock, the engine's start and stop, and a double-precision model of the engine's
// output. The installation the engine thread needs (InstallDir in the HKLM hive, the stand-in libraries in
// <InstallDir>/Resources) comes from tests/support/installation.h.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "gpu_convolution_engine.h"
#include "installation.h"
#include "message_boxes.h"
#include "tessary_cuda_test.h"
#include "cufft_test.h"
#include "wait_for.h"
#include "win32.h"

// Live memory, streams and plans of the CPU device, to show that an engine leaves nothing behind.
struct device_usage {
  size_t device_bytes, device_blocks, host_bytes, host_blocks, streams, plans;
  static device_usage now() {
    return {tessary_cuda_live_device_bytes(), tessary_cuda_live_device_blocks(), tessary_cuda_live_host_bytes(),
            tessary_cuda_live_host_blocks(),  tessary_cuda_live_streams(),      tessary_cufft_live_plans()};
  }
  bool operator==(const device_usage&) const = default;
};

// A test on the CPU device with the failure switch off and the plug-in installed (the FFT library is bound from
// its Resources folder), which fails when it leaves device memory, streams or plans behind.
class LeavesTheDeviceAsFound : public ::testing::Test {
 protected:
  void SetUp() override {
    tessary_cuda_reset_faults();
    before = device_usage::now();
  }
  void TearDown() override {
    tessary_cuda_reset_faults();
    EXPECT_EQ(device_usage::now(), before) << "device memory, streams or plans were left behind";
  }
  installation install;
  device_usage before{};
};

// True when another thread can take the engine's lock, i.e. nobody holds it.
inline bool lock_is_free(gpu_convolution_engine& engine) {
  auto taken = std::async(std::launch::async, [&] {
    EnterCriticalSection(&engine.lock);
    LeaveCriticalSection(&engine.lock);
  });
  return taken.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

// An engine with its thread, stopped and deleted as the plug-in's destructor does.
class running_engine {
 public:
  running_engine(int channels, int block_length) {
    if (!create_gpu_convolution_engine(&engine, &thread, &thread_id, channels, block_length))
      throw std::runtime_error("create_gpu_convolution_engine failed");
  }
  ~running_engine() { stop(); }
  running_engine(const running_engine&) = delete;
  running_engine& operator=(const running_engine&) = delete;

  // True once the allocation phase has succeeded.
  bool wait_serving() {
    return wait_for([&] { return !engine->disabled.load() || thread_ended(); }) && !engine->disabled.load();
  }
  bool thread_ended() { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }
  bool wait_ended() { return WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0; }
  // The engine has finished the block handed over last.
  bool wait_idle() {
    return wait_for([&] { return !engine->busy.load() || thread_ended(); });
  }
  void stop() {
    if (engine == nullptr) return;
    engine->trigger_kill();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    delete engine;
    engine = nullptr;
  }

  gpu_convolution_engine* engine = nullptr;
  HANDLE thread = nullptr;
  DWORD thread_id = 0;
};

// The engine's output for one channel, block by block: block k is convolved with the response in effect at
// block k (`response_at[k]`), its first half overlap-added to the second half of block k-1's product; input
// blocks before the latest restart at or before k count as zero. The result is delayed by two blocks.
inline std::vector<double> engine_model(const std::vector<float>& x, int b,
                                        const std::vector<const std::vector<float>*>& response_at,
                                        const std::vector<int>& restart_at) {
  const int blocks = static_cast<int>(x.size()) / b;
  std::vector<double> y(x.size(), 0.0);
  // Samples [half * b, half * b + b) of input block m convolved with partition j of h.
  auto product = [&](int m, const std::vector<float>& h, int j, int half, int restart, double* into) {
    if (m < restart || m < 0) return;
    for (int i = 0; i < b; ++i) {
      double sum = 0.0;
      const int t = half * b + i;
      for (int n = 0; n < b; ++n) {
        const int tap = t - n;
        const size_t at = static_cast<size_t>(j) * b + tap;
        if (tap >= 0 && tap < b && at < h.size()) sum += static_cast<double>(x[m * b + n]) * h[at];
      }
      into[i] += sum;
    }
  };
  auto partitions = [&](const std::vector<float>& h) { return static_cast<int>((h.size() + b - 1) / b); };
  for (int k = 0; k + 2 < blocks; ++k) {
    double* out = y.data() + static_cast<size_t>(k + 2) * b;
    const int restart = restart_at[k];
    if (const auto* h = response_at[k])
      for (int j = 0; j < partitions(*h); ++j) product(k - j, *h, j, 0, restart, out);
    if (k > 0)
      if (const auto* h = response_at[k - 1])
        for (int j = 0; j < partitions(*h); ++j) product(k - 1 - j, *h, j, 1, restart, out);
  }
  return y;
}
