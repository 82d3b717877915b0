// The CPU device's streams: every stream runs in order on the calling thread, so a stream is only a handle the
// device knows as live.
#include <mutex>
#include <new>

#include "cuda_runtime.h"
#include "cudart_internal.h"
#include "tessary_cuda_test.h"

using namespace cudart;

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

API size_t tessary_cuda_live_streams(void) { return under_lock([](auto& d) { return d.streams.size(); }); }
