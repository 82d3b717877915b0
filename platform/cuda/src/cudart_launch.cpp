// The CPU device's launches: the per-thread configure, set-up and launch sequence, which finds the registered
// kernel and its stream and runs it over its grid before it returns.
#include <stdint.h>
#include <string.h>

#include <mutex>

#include "cuda_device.h"
#include "cuda_runtime.h"
#include "cudart_internal.h"
#include "tessary_cuda_test.h"

using namespace cudart;

namespace {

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

bool valid_configuration(const dim3& grid, const dim3& block, size_t shared) {
  if (block.x == 0 || block.y == 0 || block.z == 0) return false;
  if (block.x > kMaxThreadsPerBlock || block.y > kMaxThreadsPerBlock || block.z > 64) return false;
  if (static_cast<uint64_t>(block.x) * block.y * block.z > kMaxThreadsPerBlock) return false;
  if (grid.x > 65535 || grid.y > 65535 || grid.z > 1) return false;
  return shared <= kSharedBytesPerBlock;
}

}  // namespace

API size_t tessary_cuda_launch_count(void) { return device().launches.load(); }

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
  const bool ok = run_kernel(kernel, grid, block, args);
  d.launches.fetch_add(1, std::memory_order_relaxed);
  return ok ? cudaSuccess : fail(cudaErrorLaunchFailure);
}
