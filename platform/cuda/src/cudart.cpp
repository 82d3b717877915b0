// The CPU device's runtime: memory, streams, module registration and kernel launches.
#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unordered_map>

#include "cuda_device.h"
#include "cuda_runtime.h"
#include "tessary_cuda_test.h"

namespace {

constexpr size_t kDeviceAlignment = 256;  // what the toolkit guarantees for cudaMalloc
constexpr size_t kHostAlignment = 4096;   // page-locked blocks are whole pages
constexpr size_t kMaxArgumentBytes = 256;
constexpr unsigned kMaxThreadsPerBlock = 512;
constexpr size_t kSharedBytesPerBlock = 16384;

const char kDeviceName[] = "Tessary CPU device";

size_t machine_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return size_t{1} << 30;
  return static_cast<size_t>(pages) * static_cast<size_t>(page);
}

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

Device& device() {
  static Device d;
  return d;
}

// Failure switch: the n-th call of a kind, counted from arming, fails once.
struct Faults {
  std::mutex lock;
  unsigned target[TESSARY_FAULT_KINDS] = {};
  unsigned seen[TESSARY_FAULT_KINDS] = {};
  // Whether any kind is armed, so that a call of a device never armed takes no lock.
  std::atomic<bool> armed{false};

  Faults() {
    arm_from_environment();
    note_armed();
  }
  // Under lock, after the targets changed.
  void note_armed() {
    bool any = false;
    for (unsigned t : target) any = any || t != 0;
    armed.store(any, std::memory_order_release);
  }

  void arm_from_environment() {
    const char* armed = getenv("TESSARY_CUDA_FAIL");
    if (!armed) return;
    static const char* const names[TESSARY_FAULT_KINDS] = {"device_alloc", "memset", "host_alloc", "plan"};
    std::string s(armed);
    size_t pos = 0;
    while (pos < s.size()) {
      size_t end = s.find(',', pos);
      if (end == std::string::npos) end = s.size();
      const std::string item = s.substr(pos, end - pos);
      const size_t colon = item.find(':');
      if (colon != std::string::npos) {
        const std::string name = item.substr(0, colon);
        char* stop = nullptr;
        const unsigned long n = strtoul(item.c_str() + colon + 1, &stop, 10);
        for (int k = 0; k < TESSARY_FAULT_KINDS; ++k) {
          if (name == names[k] && stop && *stop == '\0' && n <= 0xffffffffu) {
            target[k] = static_cast<unsigned>(n);
            seen[k] = 0;
          }
        }
      }
      pos = end + 1;
    }
  }
};

Faults& faults() {
  static Faults f;
  return f;
}

// Thread-local objects are constant-initialised, so that no use goes through an initialisation check.
constinit thread_local cudaError_t last_error = cudaSuccess;

// The calling thread's instance of a thread-local object, looked up once and kept for the call: left to itself,
// the compiler looks a thread-local object of a shared library up again (a call into the dynamic linker) at every
// use after a call.
template <class T>
T& looked_up_once(T& object) {
  T* instance = &object;
  asm("" : "+r"(instance));
  return *instance;
}

cudaError_t fail(cudaError_t e) {
  last_error = e;
  return e;
}

// The device blocks this thread's last copies and clears found live, and the frees they were found after: the
// engine's copies and clears of a block check the same few blocks again and again.
struct FoundBlocks {
  uint64_t frees = 0;
  uintptr_t base[2] = {};
  size_t size[2] = {};  // 0: no block
  unsigned next = 0;    // the entry the next block found replaces
};
constinit thread_local FoundBlocks found_blocks;

// True when [p, p + count) lies inside one live device block.
bool device_range_is_live(Device& d, const void* p, size_t count) {
  FoundBlocks& f = looked_up_once(found_blocks);
  const uint64_t frees = d.frees.load(std::memory_order_acquire);
  if (f.frees != frees) f = FoundBlocks{frees, {}, {}, 0};
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  for (int k = 0; k < 2; ++k) {
    const uintptr_t offset = a - f.base[k];
    if (f.size[k] != 0 && a >= f.base[k] && offset <= f.size[k] && count <= f.size[k] - offset) return true;
  }
  uintptr_t base = 0;
  size_t size = 0;
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.device_blocks.find(p, count, &base, &size)) return false;
  }
  f.base[f.next] = base;
  f.size[f.next] = size;
  f.next ^= 1;
  return true;
}

// Aligned allocation of at least `size` bytes; null when it cannot be had.
void* aligned_block(size_t size, size_t alignment) {
  if (size > SIZE_MAX - alignment) return nullptr;
  const size_t rounded = (size + alignment - 1) / alignment * alignment;
  return aligned_alloc(alignment, rounded);
}

cudaError_t host_alloc(void** ptr, size_t size) {
  if (!ptr) return fail(cudaErrorInvalidValue);
  *ptr = nullptr;
  if (tessary_cuda_take_fault(TESSARY_FAULT_HOST_ALLOC)) return fail(cudaErrorMemoryAllocation);
  if (size == 0) return cudaSuccess;
  Device& d = device();
  if (size > d.memory) return fail(cudaErrorMemoryAllocation);
  void* p = aligned_block(size, kHostAlignment);
  if (!p) return fail(cudaErrorMemoryAllocation);
  std::lock_guard<std::mutex> g(d.lock);
  d.host_blocks.add(p, size);
  *ptr = p;
  return cudaSuccess;
}

// What this thread's last launches found in the device's tables, and the generation they were found under: a
// thread that launches the same kernel on the same stream again takes no lock.
struct LookupCache {
  uint64_t generation = 0;
  const void* host_fun = nullptr;
  const __tessary_cpu_entry* kernel = nullptr;
  cudaStream_t stream = nullptr;  // a live stream, or null
};

// The cache as of the device's current generation: emptied when the tables changed since it was filled.
LookupCache& current(Device& d, LookupCache& found) {
  const uint64_t generation = d.generation.load(std::memory_order_acquire);
  if (found.generation != generation) found = LookupCache{generation, nullptr, nullptr, nullptr};
  return found;
}

// Null when no kernel is registered under the host stub. A result found under the lock is kept under the
// generation read before it, so a change made meanwhile only empties the cache once more.
const __tessary_cpu_entry* find_kernel(Device& d, LookupCache& found, const void* host_fun) {
  LookupCache& c = current(d, found);
  if (c.kernel != nullptr && c.host_fun == host_fun) return c.kernel;
  std::lock_guard<std::mutex> g(d.lock);
  auto it = d.functions.find(host_fun);
  if (it == d.functions.end() || it->second.entry == nullptr) return nullptr;
  c.host_fun = host_fun;
  c.kernel = it->second.entry;
  return c.kernel;
}

bool stream_is_live(Device& d, LookupCache& found, cudaStream_t s) {
  if (!s) return true;
  LookupCache& c = current(d, found);
  if (c.stream == s) return true;
  std::lock_guard<std::mutex> g(d.lock);
  if (d.streams.count(s) == 0) return false;
  c.stream = s;
  return true;
}

// The launch being configured on this thread.
struct PendingLaunch {
  bool configured = false;
  dim3 grid;
  dim3 block;
  size_t shared = 0;
  cudaStream_t stream = nullptr;
  size_t arg_end = 0;
  alignas(16) unsigned char args[kMaxArgumentBytes] = {};
};

// A host thread's launch state, one thread-local object so that each call of the sequence looks it up once.
struct LaunchThread {
  PendingLaunch pending;
  LookupCache found;
};
constinit thread_local LaunchThread launch_thread;

// Barrier state of the thread being run. A thread parks at a barrier by a non-local exit back
// to the runtime, naming its block and its thread. The thread sanitizer loses track of its
// shadow stack across longjmp out of deep frames, so its builds park by exception (slower, same
// behaviour).
#if defined(__SANITIZE_THREAD__)
#define TESSARY_PARK_BY_EXCEPTION 1
struct Parked {};
#endif

struct BarrierState {
  bool active = false;
  int allowed = 0;  // barriers this run may pass
  int passed = 0;
  unsigned block = 0;   // linear block index of the thread that parked
  unsigned thread = 0;  // and its linear index in the block
#if !defined(TESSARY_PARK_BY_EXCEPTION)
  jmp_buf park = {};
#endif
};
constinit thread_local BarrierState barrier;

// The rest of a block in which thread `first_parked` stopped at its barrier, every thread before
// it having run to its end. First the threads after it run up to their barriers (parking there)
// or to their ends; then the parked threads run again, pass the barrier and must finish: a
// thread that stops at a second barrier fails the launch. A park leaves the entry's loop, so the
// loop is resumed after the parked thread.
bool finish_block(const __tessary_cpu_entry* entry, __tessary_thread_context& ctx, const unsigned char* args,
                  bool* parked, unsigned first_parked) {
  const dim3 b = ctx.block_dim;
  const unsigned threads = b.x * b.y * b.z;
  BarrierState& bs = barrier;
  for (unsigned t = 0; t < threads; ++t) parked[t] = false;
  parked[first_parked] = true;
  bs.allowed = 0;
  bs.passed = 0;
#if defined(TESSARY_PARK_BY_EXCEPTION)
  unsigned next = first_parked + 1;
  while (next < threads) {
    try {
      entry->run(&ctx, args, next, threads);
      next = threads;
    } catch (const Parked&) {
      parked[bs.thread] = true;
      next = bs.thread + 1;
    }
  }
  bs.allowed = 1;
  for (unsigned t = 0; t < threads; ++t) {
    if (!parked[t]) continue;
    bs.passed = 0;
    try {
      entry->run(&ctx, args, t, t + 1);
    } catch (const Parked&) {
      return false;
    }
  }
  return true;
#else
  // Locals that change between _setjmp and a return to it must be volatile.
  volatile unsigned next = first_parked + 1;
  if (_setjmp(bs.park) != 0) {
    parked[bs.thread] = true;
    next = bs.thread + 1;
  }
  while (next < threads) {
    const unsigned first = next;
    next = threads;
    entry->run(&ctx, args, first, threads);
  }
  bs.allowed = 1;
  volatile unsigned t = 0;
  volatile bool failed = false;
  if (_setjmp(bs.park) != 0) {
    failed = true;
  }
  while (t < threads && !failed) {
    const unsigned u = t;
    t = u + 1;
    if (!parked[u]) continue;
    bs.passed = 0;
    entry->run(&ctx, args, u, u + 1);
  }
  return !failed;
#endif
}

// Every block of the grid in order. The blocks run as one loop until a thread stops at a
// barrier; its block is finished in two phases and the loop goes on from the next block.
bool run_grid(const __tessary_cpu_entry* entry, __tessary_thread_context& ctx, const unsigned char* args,
              bool* parked) {
  const dim3 grid = ctx.grid_dim;
  const unsigned blocks = grid.x * grid.y;
  barrier.allowed = 0;
  barrier.passed = 0;
#if defined(TESSARY_PARK_BY_EXCEPTION)
  unsigned next = 0;
  while (next < blocks) {
    try {
      entry->run_grid(&ctx, args, next);
      return true;
    } catch (const Parked&) {
    }
    const unsigned block = barrier.block;
    ctx.block = uint3{block % grid.x, block / grid.x, 0};
    if (!finish_block(entry, ctx, args, parked, barrier.thread)) return false;
    barrier.allowed = 0;
    barrier.passed = 0;
    next = block + 1;
  }
  return true;
#else
  volatile unsigned next = 0;
  while (next < blocks) {
    if (_setjmp(barrier.park) == 0) {
      entry->run_grid(&ctx, args, next);
      return true;
    }
    const unsigned block = barrier.block;
    ctx.block = uint3{block % grid.x, block / grid.x, 0};
    if (!finish_block(entry, ctx, args, parked, barrier.thread)) return false;
    barrier.allowed = 0;
    barrier.passed = 0;
    next = block + 1;
  }
  return true;
#endif
}

bool valid_configuration(const dim3& grid, const dim3& block, size_t shared) {
  if (block.x == 0 || block.y == 0 || block.z == 0) return false;
  if (block.x > kMaxThreadsPerBlock || block.y > kMaxThreadsPerBlock || block.z > 64) return false;
  if (static_cast<uint64_t>(block.x) * block.y * block.z > kMaxThreadsPerBlock) return false;
  if (grid.x > 65535 || grid.y > 65535 || grid.z > 1) return false;
  return shared <= kSharedBytesPerBlock;
}

}  // namespace

#define API extern "C" TESSARY_CUDART_API

// ---- test controls ------------------------------------------------------------------------

API void tessary_cuda_fail_nth(tessary_cuda_fault kind, unsigned int n) {
  if (kind < 0 || kind >= TESSARY_FAULT_KINDS) return;
  Faults& f = faults();
  std::lock_guard<std::mutex> g(f.lock);
  f.target[kind] = n;
  f.seen[kind] = 0;
  f.note_armed();
}

API void tessary_cuda_reset_faults(void) {
  Faults& f = faults();
  std::lock_guard<std::mutex> g(f.lock);
  for (int k = 0; k < TESSARY_FAULT_KINDS; ++k) f.target[k] = f.seen[k] = 0;
  f.note_armed();
}

API int tessary_cuda_take_fault(tessary_cuda_fault kind) {
  if (kind < 0 || kind >= TESSARY_FAULT_KINDS) return 0;
  Faults& f = faults();
  if (!f.armed.load(std::memory_order_acquire)) return 0;
  std::lock_guard<std::mutex> g(f.lock);
  if (f.target[kind] == 0) return 0;
  if (++f.seen[kind] != f.target[kind]) return 0;
  f.target[kind] = f.seen[kind] = 0;
  f.note_armed();
  return 1;
}

API size_t tessary_cuda_live_device_bytes(void) {
  std::lock_guard<std::mutex> g(device().lock);
  return device().device_blocks.bytes();
}
API size_t tessary_cuda_live_device_blocks(void) {
  std::lock_guard<std::mutex> g(device().lock);
  return device().device_blocks.count();
}
API size_t tessary_cuda_live_host_bytes(void) {
  std::lock_guard<std::mutex> g(device().lock);
  return device().host_blocks.bytes();
}
API size_t tessary_cuda_live_host_blocks(void) {
  std::lock_guard<std::mutex> g(device().lock);
  return device().host_blocks.count();
}
API size_t tessary_cuda_live_streams(void) {
  std::lock_guard<std::mutex> g(device().lock);
  return device().streams.size();
}
API size_t tessary_cuda_launch_count(void) { return device().launches.load(); }

// ---- device management --------------------------------------------------------------------

API cudaError_t cudaGetDeviceCount(int* count) {
  if (!count) return fail(cudaErrorInvalidValue);
  *count = 1;
  return cudaSuccess;
}

API cudaError_t cudaGetDeviceProperties(cudaDeviceProp* prop, int dev) {
  if (!prop) return fail(cudaErrorInvalidValue);
  if (dev != 0) return fail(cudaErrorInvalidDevice);
  memset(prop, 0, sizeof *prop);
  memcpy(prop->name, kDeviceName, sizeof kDeviceName);
  prop->totalGlobalMem = device().memory;
  prop->sharedMemPerBlock = kSharedBytesPerBlock;
  prop->regsPerBlock = 8192;
  prop->warpSize = 32;
  prop->memPitch = 262144;
  prop->maxThreadsPerBlock = kMaxThreadsPerBlock;
  prop->maxThreadsDim[0] = 512;
  prop->maxThreadsDim[1] = 512;
  prop->maxThreadsDim[2] = 64;
  prop->maxGridSize[0] = 65535;
  prop->maxGridSize[1] = 65535;
  prop->maxGridSize[2] = 1;
  prop->clockRate = 1000000;
  prop->totalConstMem = 65536;
  prop->major = 1;
  prop->minor = 0;
  prop->textureAlignment = 256;
  prop->deviceOverlap = 0;
  prop->multiProcessorCount = 1;
  prop->kernelExecTimeoutEnabled = 0;
  prop->integrated = 1;
  prop->canMapHostMemory = 0;
  prop->computeMode = 0;
  return cudaSuccess;
}

API cudaError_t cudaSetDeviceFlags(unsigned int flags) {
  const unsigned schedule = flags & 0x07;
  if ((flags & ~static_cast<unsigned>(cudaDeviceFlagsMask)) != 0) return fail(cudaErrorInvalidValue);
  if (schedule != 0 && schedule != 1 && schedule != 2 && schedule != 4) return fail(cudaErrorInvalidValue);
  return cudaSuccess;
}

// Every operation has finished when it returns, so there is never anything to wait for.
API cudaError_t cudaThreadSynchronize(void) { return cudaSuccess; }

API cudaError_t cudaGetLastError(void) {
  const cudaError_t e = last_error;
  last_error = cudaSuccess;
  return e;
}

// ---- memory -------------------------------------------------------------------------------

API cudaError_t cudaMallocHost(void** ptr, size_t size) { return host_alloc(ptr, size); }

API cudaError_t cudaHostAlloc(void** ptr, size_t size, unsigned int flags) {
  if (flags & ~0x07u) {
    if (ptr) *ptr = nullptr;
    return fail(cudaErrorInvalidValue);
  }
  // Write-combining only changes how the processor caches the pages; plain memory serves.
  return host_alloc(ptr, size);
}

API cudaError_t cudaFreeHost(void* ptr) {
  if (!ptr) return cudaSuccess;
  Device& d = device();
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.host_blocks.remove(ptr)) return fail(cudaErrorInvalidValue);
  }
  free(ptr);
  return cudaSuccess;
}

API cudaError_t cudaMalloc(void** devPtr, size_t size) {
  if (!devPtr) return fail(cudaErrorInvalidValue);
  *devPtr = nullptr;
  if (tessary_cuda_take_fault(TESSARY_FAULT_DEVICE_ALLOC)) return fail(cudaErrorMemoryAllocation);
  if (size == 0) return cudaSuccess;
  Device& d = device();
  {
    // The device has the machine's memory and no more, as a card has its own.
    std::lock_guard<std::mutex> g(d.lock);
    if (size > d.memory - d.device_blocks.bytes()) return fail(cudaErrorMemoryAllocation);
  }
  void* p = aligned_block(size, kDeviceAlignment);
  if (!p) return fail(cudaErrorMemoryAllocation);
  std::lock_guard<std::mutex> g(d.lock);
  d.device_blocks.add(p, size);
  *devPtr = p;
  return cudaSuccess;
}

API cudaError_t cudaFree(void* devPtr) {
  if (!devPtr) return cudaSuccess;
  Device& d = device();
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.device_blocks.remove(devPtr)) return fail(cudaErrorInvalidDevicePointer);
    d.frees.fetch_add(1, std::memory_order_release);
  }
  free(devPtr);
  return cudaSuccess;
}

API cudaError_t cudaMemset(void* devPtr, int value, size_t count) {
  if (tessary_cuda_take_fault(TESSARY_FAULT_MEMSET)) return fail(cudaErrorInvalidValue);
  if (count == 0) return cudaSuccess;
  if (!device_range_is_live(device(), devPtr, count)) return fail(cudaErrorInvalidValue);
  memset(devPtr, value, count);
  return cudaSuccess;
}

API cudaError_t cudaMemcpy(void* dst, const void* src, size_t count, enum cudaMemcpyKind kind) {
  if (kind < cudaMemcpyHostToHost || kind > cudaMemcpyDeviceToDevice) return fail(cudaErrorInvalidMemcpyDirection);
  if (count == 0) return cudaSuccess;
  if (!dst || !src) return fail(cudaErrorInvalidValue);
  const bool dst_on_device = kind == cudaMemcpyHostToDevice || kind == cudaMemcpyDeviceToDevice;
  const bool src_on_device = kind == cudaMemcpyDeviceToHost || kind == cudaMemcpyDeviceToDevice;
  Device& d = device();
  if (dst_on_device && !device_range_is_live(d, dst, count)) return fail(cudaErrorInvalidDevicePointer);
  if (src_on_device && !device_range_is_live(d, src, count)) return fail(cudaErrorInvalidDevicePointer);
  memmove(dst, src, count);
  return cudaSuccess;
}

// ---- streams ------------------------------------------------------------------------------

struct CUstream_st {
  int unused;
};

API cudaError_t cudaStreamCreate(cudaStream_t* stream) {
  if (!stream) return fail(cudaErrorInvalidValue);
  cudaStream_t s = new (std::nothrow) CUstream_st{};
  if (!s) {
    *stream = nullptr;
    return fail(cudaErrorMemoryAllocation);
  }
  std::lock_guard<std::mutex> g(device().lock);
  device().streams.insert(s);
  *stream = s;
  return cudaSuccess;
}

API cudaError_t cudaStreamDestroy(cudaStream_t stream) {
  Device& d = device();
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (!stream || d.streams.erase(stream) == 0) return fail(cudaErrorInvalidResourceHandle);
    d.generation.fetch_add(1, std::memory_order_release);
  }
  delete stream;
  return cudaSuccess;
}

// ---- launches -----------------------------------------------------------------------------

API cudaError_t cudaConfigureCall(dim3 gridDim, dim3 blockDim, size_t sharedMem, cudaStream_t stream) {
  PendingLaunch& pending = looked_up_once(launch_thread).pending;
  pending.configured = true;
  pending.grid = gridDim;
  pending.block = blockDim;
  pending.shared = sharedMem;
  pending.stream = stream;
  pending.arg_end = 0;
  return cudaSuccess;
}

API cudaError_t cudaSetupArgument(const void* arg, size_t size, size_t offset) {
  PendingLaunch& pending = looked_up_once(launch_thread).pending;
  if (!pending.configured) return fail(cudaErrorMissingConfiguration);
  if (!arg || offset > kMaxArgumentBytes || size > kMaxArgumentBytes - offset) return fail(cudaErrorInvalidValue);
  // Arguments are pointers and 4-byte values: copies of a size known here need no call.
  if (size == sizeof(void*))
    memcpy(pending.args + offset, arg, sizeof(void*));
  else if (size == 4)
    memcpy(pending.args + offset, arg, 4);
  else
    memcpy(pending.args + offset, arg, size);
  if (offset + size > pending.arg_end) pending.arg_end = offset + size;
  return cudaSuccess;
}

API cudaError_t cudaLaunch(const char* entry) {
  LaunchThread& t = looked_up_once(launch_thread);
  PendingLaunch& pending = t.pending;
  if (!pending.configured) return fail(cudaErrorMissingConfiguration);
  pending.configured = false;
  const dim3 grid = pending.grid;
  const dim3 block = pending.block;

  Device& d = device();
  const __tessary_cpu_entry* kernel = find_kernel(d, t.found, entry);
  if (!kernel) return fail(cudaErrorInvalidDeviceFunction);
  if (!valid_configuration(grid, block, pending.shared)) return fail(cudaErrorInvalidConfiguration);
  if (!stream_is_live(d, t.found, pending.stream)) return fail(cudaErrorInvalidResourceHandle);
  // The kernel would read parameters that were never set up.
  if (pending.arg_end < kernel->arg_bytes) return fail(cudaErrorLaunchFailure);
  // An empty grid has nothing to run.
  if (grid.x == 0 || grid.y == 0 || grid.z == 0) return cudaSuccess;

  // A kernel is plain C++ on this device and could reach the runtime: it reads a copy of its arguments, which
  // nothing it configures can change while it runs.
  alignas(16) unsigned char args[kMaxArgumentBytes];
  memcpy(args, pending.args, pending.arg_end);
  bool parked[kMaxThreadsPerBlock];
  __tessary_thread_context ctx{};
  ctx.block_dim = block;
  ctx.grid_dim = grid;

  barrier.active = true;
  const bool ok = run_grid(kernel, ctx, args, parked);
  barrier.active = false;
  d.launches.fetch_add(1, std::memory_order_relaxed);
  return ok ? cudaSuccess : fail(cudaErrorLaunchFailure);
}

API void __tessary_syncthreads_at(unsigned int block, unsigned int thread) {
  if (!barrier.active) return;
  if (barrier.passed < barrier.allowed) {
    ++barrier.passed;
    return;
  }
  barrier.block = block;
  barrier.thread = thread;
#if defined(TESSARY_PARK_BY_EXCEPTION)
  throw Parked{};
#else
  _longjmp(barrier.park, 1);
#endif
}

// ---- registration -------------------------------------------------------------------------

API void** __cudaRegisterFatBinary(void* fatCubin) {
  Module* m = new Module;
  const auto* image = static_cast<const __tessary_cpu_fatbin*>(fatCubin);
  if (image && image->magic == TESSARY_CPU_FATBIN_MAGIC && image->version == 1) m->image = image;
  Device& d = device();
  std::lock_guard<std::mutex> g(d.lock);
  d.modules.insert(m);
  return reinterpret_cast<void**>(m);
}

API void __cudaUnregisterFatBinary(void** fatCubinHandle) {
  Module* m = reinterpret_cast<Module*>(fatCubinHandle);
  Device& d = device();
  {
    std::lock_guard<std::mutex> g(d.lock);
    if (d.modules.erase(m) == 0) return;
    d.generation.fetch_add(1, std::memory_order_release);
    for (auto it = d.functions.begin(); it != d.functions.end();) {
      if (it->second.module == m) {
        it = d.functions.erase(it);
      } else {
        ++it;
      }
    }
  }
  delete m;
}

API void __cudaRegisterFunction(void** fatCubinHandle, const char* hostFun, char* deviceFun, const char* deviceName,
                                int thread_limit, uint3* tid, uint3* bid, dim3* bDim, dim3* gDim, int* wSize) {
  (void)deviceFun;
  (void)thread_limit;
  (void)tid;
  (void)bid;
  (void)bDim;
  (void)gDim;
  (void)wSize;
  Module* m = reinterpret_cast<Module*>(fatCubinHandle);
  if (!hostFun || !deviceName) return;
  Device& d = device();
  std::lock_guard<std::mutex> g(d.lock);
  if (d.modules.count(m) == 0) return;
  // The device code is found by its name in the image, as a device finds it in its module.
  const __tessary_cpu_entry* found = nullptr;
  if (m->image) {
    for (size_t i = 0; i < m->image->count; ++i) {
      if (m->image->entries[i].name && strcmp(m->image->entries[i].name, deviceName) == 0) {
        found = &m->image->entries[i];
        break;
      }
    }
  }
  d.functions[hostFun] = Function{m, found};
  d.generation.fetch_add(1, std::memory_order_release);
}
