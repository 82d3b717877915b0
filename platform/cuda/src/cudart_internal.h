// What the runtime's files share: the device's limits, its process-wide tables, the failure return and the grid
// runner. Nothing outside platform/cuda/src includes this; everything here is hidden in the library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "cuda_runtime.h"

// Defined in cuda_device.h, which only the files that look into images and kernels include.
struct __tessary_cpu_entry;
struct __tessary_cpu_fatbin;

#define API extern "C" TESSARY_CUDART_API

namespace cudart {

constexpr size_t kMaxArgumentBytes = 256;
constexpr unsigned kMaxThreadsPerBlock = 512;
constexpr size_t kSharedBytesPerBlock = 16384;

// Live allocations by base address, so that a range can be checked against its block.
class BlockTable {
 public:
  void add(void* p, size_t size) {
    blocks_.emplace(reinterpret_cast<uintptr_t>(p), size);
    bytes_ += size;
  }
  // Removes the block that starts at p; false when there is none.
  bool remove(void* p) {
    auto it = blocks_.find(reinterpret_cast<uintptr_t>(p));
    if (it == blocks_.end()) return false;
    bytes_ -= it->second;
    blocks_.erase(it);
    return true;
  }
  // The live block that holds [p, p + count), as (base, size); false when no one block holds it.
  bool find(const void* p, size_t count, uintptr_t* base, size_t* size) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    auto it = blocks_.upper_bound(a);
    if (it == blocks_.begin()) return false;
    --it;
    const uintptr_t offset = a - it->first;
    if (offset > it->second || count > it->second - offset) return false;
    *base = it->first;
    *size = it->second;
    return true;
  }
  size_t bytes() const { return bytes_; }
  size_t count() const { return blocks_.size(); }

 private:
  std::map<uintptr_t, size_t> blocks_;
  size_t bytes_ = 0;
};

struct Module {
  const __tessary_cpu_fatbin* image = nullptr;  // null: not an image of this device
};

struct Function {
  Module* module;
  const __tessary_cpu_entry* entry;  // null: the module has no kernel of that name
};

// The machine's physical memory, which the device offers as its own.
size_t machine_memory();

// Process-wide state, made at the first call. The kernels' libraries register while they load,
// after this library, so their modules are unregistered before this is destroyed.
struct Device {
  std::mutex lock;
  BlockTable device_blocks;
  BlockTable host_blocks;
  std::set<cudaStream_t> streams;
  std::set<Module*> modules;
  std::unordered_map<const void*, Function> functions;
  const size_t memory = machine_memory();
  std::atomic<size_t> launches{0};
  // Changes (under lock) whenever a kernel's registration changes or a stream is destroyed, so that what a thread
  // found in the tables under one generation is known to hold while it lasts.
  std::atomic<uint64_t> generation{1};
  // Changes (under lock) whenever a device block is freed, the same for the blocks a thread found live.
  std::atomic<uint64_t> frees{1};

  ~Device() {
    for (Module* m : modules) delete m;
  }
};

// Inline so that every call finds the device without a call of its own; one object for the whole library.
inline Device& device() {
  static Device d;
  return d;
}

// What `read(Device&)` finds in the device's tables under its lock, for the test controls.
template <class Read>
size_t under_lock(Read read) {
  Device& d = device();
  std::lock_guard<std::mutex> g(d.lock);
  return read(d);
}

// Records `e` as the calling thread's last error and returns it.
cudaError_t fail(cudaError_t e);

// The calling thread's instance of a thread-local object, looked up once and kept for the call: left to itself,
// the compiler looks a thread-local object of a shared library up again (a call into the dynamic linker) at every
// use after a call. Thread-local objects are constant-initialised, so that no use goes through an initialisation
// check.
template <class T>
T& looked_up_once(T& object) {
  T* instance = &object;
  asm("" : "+r"(instance));
  return *instance;
}

// Runs a launch of `kernel` over the whole grid on the calling thread, barriers included; `args` holds its
// parameters. The configuration has been checked and the grid is not empty. False when a thread stopped at a
// second barrier, which fails the launch.
bool run_kernel(const __tessary_cpu_entry* kernel, dim3 grid, dim3 block, const unsigned char* args);

}  // namespace cudart
