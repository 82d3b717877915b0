// The engine's memory operations, called directly on the test's thread, and the partition tree.
#include <gtest/gtest.h>

#include "gpu_test_support.h"
#include "partition_tree.h"

namespace {

using EngineMemory = LeavesTheDeviceAsFound;

TEST_F(EngineMemory, TwoChannelsOfBlock2048WithFourPartitions) {
  gpu_convolution_engine engine(2, 2048);
  EXPECT_EQ(engine.fft_length, 4096);
  EXPECT_EQ(engine.bin_count, 2049);
  EXPECT_EQ(engine.partition_count, 4);
  EXPECT_TRUE(engine.disabled);
  EXPECT_TRUE(engine.running);
  EXPECT_FALSE(engine.busy);

  engine.allocate_host_device_transfer_memory();
  engine.allocate_convolution_memory();
  EXPECT_EQ(engine.device_bytes, 458944);
  EXPECT_EQ(engine.get_device_memory_requirement(), 458944 + 31457280);
  // The five per-channel blocks, device_io and hn; the exchange blocks, two pairs per channel, and staging.
  EXPECT_EQ(tessary_cuda_live_device_bytes() - before.device_bytes,
            size_t{458944} + 2 * 2048 * sizeof(float) + 4096 * sizeof(float));
  EXPECT_EQ(tessary_cuda_live_host_bytes() - before.host_bytes, size_t{2 * 2 * 2 * 2048 + 2 * 2048} * sizeof(float));
  EXPECT_EQ(tessary_cuda_live_streams() - before.streams, 2u);
  EXPECT_EQ(tessary_cufft_live_plans() - before.plans, 2u);
  EXPECT_EQ(engine.ring_slot, 0);
  EXPECT_TRUE(lock_is_free(engine));

  engine.free_convolution_memory();
  engine.free_host_device_transfer_memory();
  EXPECT_EQ(engine.device_bytes, 0);
  EXPECT_EQ(engine.ir_spectra, nullptr);
  EXPECT_EQ(engine.staging, nullptr);
  EXPECT_TRUE(lock_is_free(engine));
}

struct memory_failure {
  tessary_cuda_fault kind;
  unsigned int nth;
  bool transfer;  // in allocate_host_device_transfer_memory, else allocate_convolution_memory
  const char* message;
};

class EngineMemoryFailure : public EngineMemory, public ::testing::WithParamInterface<memory_failure> {};

// Each failing step gives its numbered message, leaves the lock free, and the matching free operations release
// whatever was allocated before it.
TEST_P(EngineMemoryFailure, ReportsTheStepAndReleasesWhatWasAllocated) {
  const memory_failure& failure = GetParam();
  gpu_convolution_engine engine(2, 256);
  if (!failure.transfer) engine.allocate_host_device_transfer_memory();
  tessary_cuda_fail_nth(failure.kind, failure.nth);
  try {
    if (failure.transfer)
      engine.allocate_host_device_transfer_memory();
    else
      engine.allocate_convolution_memory();
    ADD_FAILURE() << "no failure reported";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), failure.message);
  }
  EXPECT_TRUE(lock_is_free(engine));
  engine.free_convolution_memory();
  engine.free_host_device_transfer_memory();
}

INSTANTIATE_TEST_SUITE_P(
    EveryNumberedStep, EngineMemoryFailure,
    ::testing::Values(
        memory_failure{TESSARY_FAULT_HOST_ALLOC, 1, true, "Cuda malloc error in allocate_host_device_transfer_memory #0"},
        memory_failure{TESSARY_FAULT_HOST_ALLOC, 2, true, "Cuda malloc error in allocate_host_device_transfer_memory #1a"},
        memory_failure{TESSARY_FAULT_HOST_ALLOC, 3, true, "Cuda malloc error in allocate_host_device_transfer_memory #2a"},
        memory_failure{TESSARY_FAULT_HOST_ALLOC, 8, true, "Cuda malloc error in allocate_host_device_transfer_memory #1a"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 1, false, "Cuda allocation error in allocate_convolution_memory #0"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 2, false, "Cuda allocation error in allocate_convolution_memory #1"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 3, false, "Cuda allocation error in allocate_convolution_memory #8"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 4, false, "Cuda allocation error in allocate_convolution_memory #9"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 5, false, "Cuda allocation error in allocate_convolution_memory #10"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 6, false, "Cuda allocation error in allocate_convolution_memory #14"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 7, false, "Cuda allocation error in allocate_convolution_memory #15"},
        memory_failure{TESSARY_FAULT_DEVICE_ALLOC, 10, false, "Cuda allocation error in allocate_convolution_memory #10"},
        memory_failure{TESSARY_FAULT_MEMSET, 1, false, "Cuda memset error in allocate_convolution_memory #11"},
        memory_failure{TESSARY_FAULT_MEMSET, 2, false, "Cuda memset error in allocate_convolution_memory #12"},
        memory_failure{TESSARY_FAULT_MEMSET, 3, false, "Cuda memset error in allocate_convolution_memory #13"},
        memory_failure{TESSARY_FAULT_MEMSET, 4, false, "Cuda memset error in allocate_convolution_memory #16"},
        memory_failure{TESSARY_FAULT_MEMSET, 5, false, "Cuda memset error in allocate_convolution_memory #17"},
        memory_failure{TESSARY_FAULT_PLAN, 1, false, "Cuda FFT init error #1"},
        memory_failure{TESSARY_FAULT_PLAN, 2, false, "Cuda FFT init error #2"}));

TEST_F(EngineMemory, ASecondAllocationFailureKeepsTheFirstUntilFreed) {
  gpu_convolution_engine engine(2, 256);
  tessary_cuda_fail_nth(TESSARY_FAULT_DEVICE_ALLOC, 4);  // channel 0's input_spectra: #9
  EXPECT_THROW(engine.allocate_convolution_memory(), std::runtime_error);
  ASSERT_NE(engine.ir_spectra, nullptr);
  EXPECT_NE(engine.ir_spectra[0], nullptr);
  EXPECT_EQ(engine.input_spectra[0], nullptr);
  EXPECT_EQ(engine.accumulator[0], nullptr);
  EXPECT_TRUE(lock_is_free(engine));
  engine.free_convolution_memory();
  EXPECT_EQ(engine.ir_spectra, nullptr);
}

TEST(PartitionTree, SumsEveryPartitionIntoTheFirst) {
  struct step_case {
    int partitions;
    std::vector<std::pair<int, int>> steps;  // (first partition added, count)
  };
  const step_case cases[] = {
      {1, {}},
      {2, {{1, 1}}},
      {3, {{2, 1}, {1, 1}}},
      {4, {{2, 2}, {1, 1}}},
      {5, {{4, 1}, {2, 2}, {1, 1}}},
      {7, {{4, 3}, {2, 2}, {1, 1}}},
      {8, {{4, 4}, {2, 2}, {1, 1}}},
  };
  for (const step_case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const partition_sum_step& step : partition_sum_steps(c.partitions)) got.emplace_back(step.from, step.count);
    EXPECT_EQ(got, c.steps) << "P = " << c.partitions;
  }
}

TEST(EngineObject, EachEngineHasItsOwnEvent) {
  gpu_convolution_engine first(2, 64), second(2, 64);
  EXPECT_NE(first.event, nullptr);
  EXPECT_NE(first.event, second.event);
  first.trigger_event();
  EXPECT_EQ(WaitForSingleObject(second.event, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(first.event, 0), WAIT_OBJECT_0);
  first.trigger_kill();
  EXPECT_FALSE(first.running);
}

TEST(EngineObject, NoEngineWithoutChannelsOrSamples) {
  for (const auto& [channels, block] : {std::pair{0, 64}, std::pair{2, 0}, std::pair{2, -64}}) {
    gpu_convolution_engine* engine = reinterpret_cast<gpu_convolution_engine*>(1);
    HANDLE thread = reinterpret_cast<HANDLE>(1);
    DWORD id = 0;
    EXPECT_FALSE(create_gpu_convolution_engine(&engine, &thread, &id, channels, block));
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(thread, nullptr);
  }
}

}  // namespace
