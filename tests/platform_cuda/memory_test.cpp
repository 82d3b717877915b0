// Device, memory and streams of the CPU device, and the failure switch.
#include <gtest/gtest.h>

#include <cuda_runtime.h>
#include <tessary_cuda_test.h>

#include <cufft.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every test starts and ends with nothing allocated and no fault armed.
class Memory : public ::testing::Test {
 protected:
  // Takes the byte counts as baselines, so tests compare against what was live at their start
  // rather than against zero.
  void SetUp() override {
    tessary_cuda_reset_faults();
    // Reading the last error also clears it, so an error left by an earlier test can't be mistaken
    // for one of this test.
    cudaGetLastError();
    device0_ = tessary_cuda_live_device_bytes();
    host0_ = tessary_cuda_live_host_bytes();
  }
  // Runs even when an ASSERT ended the test body early, so a block leaked on that path is reported
  // too. Streams are not checked here. The final reset keeps a fault that never fired from hitting
  // a later test.
  void TearDown() override {
    EXPECT_EQ(tessary_cuda_live_device_bytes(), device0_);
    EXPECT_EQ(tessary_cuda_live_host_bytes(), host0_);
    tessary_cuda_reset_faults();
  }
  size_t device0_ = 0, host0_ = 0;
};

TEST_F(Memory, OneComputeCapability10Device) {
  int count = 0;
  ASSERT_EQ(cudaGetDeviceCount(&count), cudaSuccess);
  EXPECT_EQ(count, 1);
  cudaDeviceProp prop;
  ASSERT_EQ(cudaGetDeviceProperties(&prop, 0), cudaSuccess);
  EXPECT_STREQ(prop.name, "Tessary CPU device");
  EXPECT_EQ(prop.major, 1);
  EXPECT_EQ(prop.minor, 0);
  // 1 << 26 is 67,108,864 bytes, or 64 MiB.
  EXPECT_GT(prop.totalGlobalMem, size_t{1} << 26);
  EXPECT_GE(prop.maxThreadsPerBlock, 32);
  // With one device only index 0 is valid, so 1 is the first index out of range. The error is both
  // returned and kept: the first cudaGetLastError reports it and resets it, the second finds
  // success.
  EXPECT_EQ(cudaGetDeviceProperties(&prop, 1), cudaErrorInvalidDevice);
  EXPECT_EQ(cudaGetLastError(), cudaErrorInvalidDevice);
  EXPECT_EQ(cudaGetLastError(), cudaSuccess);
  EXPECT_EQ(cudaSetDeviceFlags(cudaDeviceBlockingSync), cudaSuccess);
  // The two flags select different ways of waiting for the device, so the combination is refused
  // although each is a known flag.
  EXPECT_EQ(cudaSetDeviceFlags(cudaDeviceBlockingSync | cudaDeviceScheduleSpin), cudaErrorInvalidValue);
  EXPECT_EQ(cudaThreadSynchronize(), cudaSuccess);
}

TEST_F(Memory, AllocationsAreAlignedTrackedAndReleased) {
  void* dev = nullptr;
  void* pinned = nullptr;
  void* wc = nullptr;
  ASSERT_EQ(cudaMalloc(&dev, 1000), cudaSuccess);
  ASSERT_EQ(cudaMallocHost(&pinned, 333), cudaSuccess);
  ASSERT_EQ(cudaHostAlloc(&wc, 64, cudaHostAllocWriteCombined), cudaSuccess);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(dev) % 256, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pinned) % 4096, 0u);
  // The counters hold the sizes asked for, without alignment padding: 1000 rather than 1024 here,
  // and 333 + 64 = 397 for the two host blocks, which share one counter.
  EXPECT_EQ(tessary_cuda_live_device_bytes(), device0_ + 1000);
  EXPECT_EQ(tessary_cuda_live_host_bytes(), host0_ + 333 + 64);
  // Freeing the wrong kind, a pointer inside a block, or twice is refused and frees nothing.
  EXPECT_EQ(cudaFree(pinned), cudaErrorInvalidDevicePointer);
  EXPECT_EQ(cudaFree(static_cast<char*>(dev) + 4), cudaErrorInvalidDevicePointer);
  EXPECT_EQ(cudaFreeHost(dev), cudaErrorInvalidValue);
  EXPECT_EQ(tessary_cuda_live_device_bytes(), device0_ + 1000);
  EXPECT_EQ(cudaFree(dev), cudaSuccess);
  EXPECT_EQ(cudaFree(dev), cudaErrorInvalidDevicePointer);
  EXPECT_EQ(cudaFreeHost(pinned), cudaSuccess);
  EXPECT_EQ(cudaFreeHost(wc), cudaSuccess);
  // Null is accepted by both free functions, unlike the other pointers that are not the start of a
  // live block.
  EXPECT_EQ(cudaFree(nullptr), cudaSuccess);
  EXPECT_EQ(cudaFreeHost(nullptr), cudaSuccess);
}

TEST_F(Memory, AnAllocationThatCannotBeHadReturnsAnError) {
  // Starts as a non-null dummy, so the null check below proves that the failing call itself
  // cleared the pointer. It is set again before each further attempt for the same reason.
  void* p = reinterpret_cast<void*>(1);
  // A size this close to the top catches overflow in size arithmetic: adding 255 to round it up to
  // a multiple of 256 would wrap to 246, and the request would look tiny.
  EXPECT_EQ(cudaMalloc(&p, SIZE_MAX - 8), cudaErrorMemoryAllocation);
  EXPECT_EQ(p, nullptr);
  cudaDeviceProp prop;
  cudaGetDeviceProperties(&prop, 0);
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(cudaMalloc(&p, prop.totalGlobalMem + 1), cudaErrorMemoryAllocation);
  EXPECT_EQ(p, nullptr);
  p = reinterpret_cast<void*>(1);
  EXPECT_EQ(cudaMallocHost(&p, SIZE_MAX / 2), cudaErrorMemoryAllocation);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(cudaGetLastError(), cudaErrorMemoryAllocation);
  EXPECT_EQ(cudaMalloc(nullptr, 16), cudaErrorInvalidValue);
}

TEST_F(Memory, CopiesAndMemsetStayInsideTheirBlocks) {
  float* dev = nullptr;
  ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&dev), 8 * sizeof(float)), cudaSuccess);
  std::vector<float> host = {1, 2, 3, 4, 5, 6, 7, 8}, back(8, -1.0f);
  ASSERT_EQ(cudaMemcpy(dev, host.data(), 32, cudaMemcpyHostToDevice), cudaSuccess);
  // Clears elements 2 to 4, which held 3, 4 and 5; the neighbours 2 and 6 must survive.
  ASSERT_EQ(cudaMemset(dev + 2, 0, 3 * sizeof(float)), cudaSuccess);
  ASSERT_EQ(cudaMemcpy(back.data(), dev, 32, cudaMemcpyDeviceToHost), cudaSuccess);
  EXPECT_EQ(back, (std::vector<float>{1, 2, 0, 0, 0, 6, 7, 8}));
  // Copies elements 4 to 7 (0, 6, 7, 8) onto 0 to 3. The two 16-byte ranges touch but don't
  // overlap. Only the first four floats are read back afterwards.
  ASSERT_EQ(cudaMemcpy(dev, dev + 4, 16, cudaMemcpyDeviceToDevice), cudaSuccess);
  ASSERT_EQ(cudaMemcpy(back.data(), dev, 16, cudaMemcpyDeviceToHost), cudaSuccess);
  EXPECT_EQ(back[0], 0.0f);
  EXPECT_EQ(back[1], 6.0f);

  // The calls are plain function pointers, so the lambdas in the table can't capture and get both
  // buffers as arguments.
  struct Case {
    const char* what;
    cudaError_t (*call)(float* dev, float* host);
    cudaError_t expected;
  };
  // Both buffers hold 8 floats, or 32 bytes. The overruns miss by a single float: 4 + 5 and 1 + 8
  // both end at 9. A bad device range gives a different code by call: cudaMemset reports an
  // invalid value, cudaMemcpy an invalid device pointer.
  const Case cases[] = {
      {"memset past the end", [](float* d, float*) { return cudaMemset(d + 4, 0, 5 * sizeof(float)); },
       cudaErrorInvalidValue},
      {"memset of host memory", [](float*, float* h) { return cudaMemset(h, 0, 4); }, cudaErrorInvalidValue},
      {"copy in past the end", [](float* d, float* h) { return cudaMemcpy(d + 1, h, 32, cudaMemcpyHostToDevice); },
       cudaErrorInvalidDevicePointer},
      {"copy out of host memory", [](float*, float* h) { return cudaMemcpy(h, h + 4, 16, cudaMemcpyDeviceToHost); },
       cudaErrorInvalidDevicePointer},
      {"direction swapped", [](float* d, float* h) { return cudaMemcpy(d, h, 16, cudaMemcpyDeviceToHost); },
       cudaErrorInvalidDevicePointer},
      {"unknown direction",
       [](float* d, float* h) { return cudaMemcpy(d, h, 16, static_cast<cudaMemcpyKind>(7)); },
       cudaErrorInvalidMemcpyDirection},
      {"null host", [](float* d, float*) { return cudaMemcpy(d, nullptr, 16, cudaMemcpyHostToDevice); },
       cudaErrorInvalidValue},
  };
  for (const Case& c : cases) {
    // A fresh buffer of nines for each case shows whether a refused call wrote to host memory
    // before it failed.
    std::vector<float> scratch(8, 9.0f);
    EXPECT_EQ(c.call(dev, scratch.data()), c.expected) << c.what;
    EXPECT_EQ(scratch, std::vector<float>(8, 9.0f)) << c.what;
  }
  // A copy of zero bytes succeeds even with null pointers, whereas the 16-byte copy from null
  // above is refused.
  EXPECT_EQ(cudaMemcpy(nullptr, nullptr, 0, cudaMemcpyHostToDevice), cudaSuccess);
  EXPECT_EQ(cudaFree(dev), cudaSuccess);
}

// A block that was just copied into and cleared, then freed (here or by another thread), is refused at once:
// what a thread found live before is not trusted after a free.
TEST_F(Memory, AFreedBlockIsRefusedRightAfterUse) {
  for (const bool freed_elsewhere : {false, true}) {
    float* dev = nullptr;
    ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&dev), 8 * sizeof(float)), cudaSuccess);
    std::vector<float> host(8, 1.0f);
    ASSERT_EQ(cudaMemcpy(dev, host.data(), 32, cudaMemcpyHostToDevice), cudaSuccess);
    // The copy and this memset make the calling thread a recent, successful user of the block,
    // which is the state the test needs before the free.
    ASSERT_EQ(cudaMemset(dev, 0, 32), cudaSuccess);
    if (freed_elsewhere) {
      // Joining at once guarantees that the free is complete before the calls below.
      std::thread([dev] { EXPECT_EQ(cudaFree(dev), cudaSuccess); }).join();
    } else {
      ASSERT_EQ(cudaFree(dev), cudaSuccess);
    }
    // Nothing may be allocated between the free and these calls: the allocator could hand out the
    // same address again, and the stale pointer would then be valid.
    EXPECT_EQ(cudaMemset(dev, 0, 32), cudaErrorInvalidValue);
    EXPECT_EQ(cudaMemcpy(dev, host.data(), 32, cudaMemcpyHostToDevice), cudaErrorInvalidDevicePointer);
    EXPECT_EQ(cudaMemcpy(host.data(), dev, 32, cudaMemcpyDeviceToHost), cudaErrorInvalidDevicePointer);
  }
  cudaGetLastError();
}

TEST_F(Memory, StreamsAreHandles) {
  const size_t before = tessary_cuda_live_streams();
  cudaStream_t a = nullptr, b = nullptr;
  ASSERT_EQ(cudaStreamCreate(&a), cudaSuccess);
  ASSERT_EQ(cudaStreamCreate(&b), cudaSuccess);
  EXPECT_NE(a, b);
  EXPECT_EQ(tessary_cuda_live_streams(), before + 2);
  EXPECT_EQ(cudaStreamDestroy(a), cudaSuccess);
  EXPECT_EQ(cudaStreamDestroy(a), cudaErrorInvalidResourceHandle);
  EXPECT_EQ(cudaStreamDestroy(b), cudaSuccess);
  // The fixture doesn't compare stream counts, so the test checks its own balance.
  EXPECT_EQ(tessary_cuda_live_streams(), before);
}

// The n-th call of a kind fails once, counted from arming; other kinds are untouched.
TEST_F(Memory, FailureSwitchFailsTheNthCallOnce) {
  // Pairs an allocator with its matching release, since device and host blocks can't be freed by
  // each other's function.
  struct Case {
    tessary_cuda_fault kind;
    cudaError_t (*call)(void** p);
    cudaError_t (*release)(void* p);
    cudaError_t expected;
  };
  const Case cases[] = {
      {TESSARY_FAULT_DEVICE_ALLOC, [](void** p) { return cudaMalloc(p, 64); }, cudaFree, cudaErrorMemoryAllocation},
      {TESSARY_FAULT_HOST_ALLOC, [](void** p) { return cudaMallocHost(p, 64); }, cudaFreeHost,
       cudaErrorMemoryAllocation},
      {TESSARY_FAULT_HOST_ALLOC, [](void** p) { return cudaHostAlloc(p, 64, cudaHostAllocWriteCombined); },
       cudaFreeHost, cudaErrorMemoryAllocation},
  };
  for (const Case& c : cases) {
    // Armed anew for each case. With 3, the calls at i = 0 and 1 succeed, i = 2 fails, and i = 3
    // and 4 succeed again because the switch has fired. Both host allocators answer to the same
    // kind.
    tessary_cuda_fail_nth(c.kind, 3);
    std::vector<cudaError_t> results;
    for (int i = 0; i < 5; ++i) {
      void* p = nullptr;
      results.push_back(c.call(&p));
      if (results.back() == cudaSuccess) {
        EXPECT_NE(p, nullptr);
        c.release(p);
      } else {
        EXPECT_EQ(p, nullptr);
      }
    }
    EXPECT_EQ(results, (std::vector<cudaError_t>{cudaSuccess, cudaSuccess, c.expected, cudaSuccess, cudaSuccess}));
  }
  void* dev = nullptr;
  ASSERT_EQ(cudaMalloc(&dev, 16), cudaSuccess);
  tessary_cuda_fail_nth(TESSARY_FAULT_MEMSET, 1);
  EXPECT_EQ(cudaMemset(dev, 0, 16), cudaErrorInvalidValue);
  EXPECT_EQ(cudaMemset(dev, 0, 16), cudaSuccess);
  // Arming with 0 disarms the kind. Without the second call, the latter of the two memsets below
  // would fail.
  tessary_cuda_fail_nth(TESSARY_FAULT_MEMSET, 2);
  tessary_cuda_fail_nth(TESSARY_FAULT_MEMSET, 0);
  EXPECT_EQ(cudaMemset(dev, 0, 16), cudaSuccess);
  EXPECT_EQ(cudaMemset(dev, 0, 16), cudaSuccess);
  cudaFree(dev);
}

// The switch armed from the environment before the first call: the suite runs itself again
// with the variable set and only this test selected.
TEST(FailureSwitchEnvironment, ArmsFromTessaryCudaFail) {
  // This branch runs in the child process only; the variable also stops the child from starting a
  // child of its own.
  if (getenv("TESSARY_CUDA_FAIL_CHILD")) {
    void* a = nullptr;
    void* b = nullptr;
    EXPECT_EQ(cudaMalloc(&a, 16), cudaSuccess);
    // Matches device_alloc:2. The next call succeeds because the fault fires once, and plan:1 then
    // fails the first plan, which shows that the unknown name between the two entries doesn't stop
    // the parsing.
    EXPECT_EQ(cudaMalloc(&b, 16), cudaErrorMemoryAllocation);
    EXPECT_EQ(cudaMalloc(&b, 16), cudaSuccess);
    cufftHandle plan = 0;
    EXPECT_EQ(cufftPlan1d(&plan, 128, CUFFT_R2C, 1), CUFFT_ALLOC_FAILED);
    EXPECT_EQ(cufftPlan1d(&plan, 128, CUFFT_R2C, 1), CUFFT_SUCCESS);
    cufftDestroy(plan);
    cudaFree(a);
    cudaFree(b);
    return;
  }
  char self[4096];
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  self[len] = '\0';
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Set after the fork, so the parent's environment stays as it was. The exec then gives a fresh
    // process, in which no runtime call has been made yet.
    setenv("TESSARY_CUDA_FAIL", "device_alloc:2,bogus:1,plan:1", 1);
    setenv("TESSARY_CUDA_FAIL_CHILD", "1", 1);
    execl(self, self, "--gtest_filter=FailureSwitchEnvironment.*", static_cast<char*>(nullptr));
    // Reached only when execl fails. The status 127 makes the parent's check fail, and _exit skips
    // the exit handlers inherited from the parent.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The real check is in TearDown: after 6000 device and 6000 host pairs, one lost counter update
// would leave the totals off the baseline. Device sizes vary from 100 to 106, so releasing with
// the wrong size would show as well.
TEST_F(Memory, ConcurrentAllocationsAreCountedExactly) {
  auto churn = [] {
    for (int i = 0; i < 2000; ++i) {
      void* d = nullptr;
      void* h = nullptr;
      if (cudaMalloc(&d, 100 + i % 7) == cudaSuccess) cudaFree(d);
      if (cudaMallocHost(&h, 10) == cudaSuccess) cudaFreeHost(h);
    }
  };
  std::thread a(churn), b(churn), c(churn);
  a.join();
  b.join();
  c.join();
}

}  // namespace
