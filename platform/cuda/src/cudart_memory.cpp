// The CPU device's memory: device and page-locked blocks as aligned host memory, their bookkeeping, copies and
// clears checked against the live blocks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "cuda_runtime.h"
#include "cudart_internal.h"
#include "tessary_cuda_test.h"

using namespace cudart;

namespace {

constexpr size_t kDeviceAlignment = 256;  // what the toolkit guarantees for cudaMalloc
constexpr size_t kHostAlignment = 4096;   // page-locked blocks are whole pages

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

}  // namespace

API size_t tessary_cuda_live_device_bytes(void) { return under_lock([](auto& d) { return d.device_blocks.bytes(); }); }
API size_t tessary_cuda_live_device_blocks(void) { return under_lock([](auto& d) { return d.device_blocks.count(); }); }
API size_t tessary_cuda_live_host_bytes(void) { return under_lock([](auto& d) { return d.host_blocks.bytes(); }); }
API size_t tessary_cuda_live_host_blocks(void) { return under_lock([](auto& d) { return d.host_blocks.count(); }); }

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
