// Device-side vocabulary for compiling a .cu file as C++ for the CPU device.
//
// Force-included (g++ -x c++ -include cuda_device.h, see tessary_cuda_kernels() in
// platform/cuda/CMakeLists.txt) so that the .cu file itself stays plain CUDA C. A kernel is an
// ordinary C++ function; because float2 is a plain struct, its symbol carries the same mangled
// name that the toolkit would register for it.
//
// Launch model: cudaLaunch runs the blocks one after another on the calling thread, and the
// threads of a block one after another. A barrier splits a block's run into two phases: in the
// first every thread runs up to its __syncthreads(), in the second every thread runs again from
// the start, passes the barrier and finishes. So the code before the barrier runs twice per
// thread and must only stage global memory that the block does not write into __shared__
// arrays (stage, synchronise once, compute). A thread that reaches a second barrier makes the
// launch fail with cudaErrorLaunchFailure.
//
// Registration (inside #ifndef __CUDACC__ in the .cu file, at namespace scope):
//   static const __tessary_cpu_entry entries[] = {
//       TESSARY_CPU_KERNEL(my_kernel, "_Z9my_kernelPfi"), ...};
//   static const __tessary_cpu_module module(image_text, entries);
// registers the image (__cudaRegisterFatBinary) and each kernel's host stub under its
// mangled name (__cudaRegisterFunction) while the library loads, and unregisters on unload.
// Register a kernel only in the file that defines it: the built-in indices below are per file.
#pragma once

#include <stddef.h>
#include <string.h>

#include <array>
#include <tuple>
#include <utility>

#include "cuda_runtime.h"

#define __global__
#define __device__
#define __host__
#define __forceinline__ inline
// Shared arrays are per host thread: two engines may run the same kernel on two threads.
#define __shared__ static thread_local

// Where a thread is in its launch; filled in by the runtime before each thread runs.
struct __tessary_thread_context {
  uint3 block;
  dim3 block_dim;
  dim3 grid_dim;
  unsigned int current;  // linear index in the block of the thread running (set by the entry)
};

// Per module (internal linkage per library): the kernel's own copies of the built-in indices.
namespace {
[[maybe_unused]] thread_local uint3 threadIdx;
[[maybe_unused]] thread_local uint3 blockIdx;
[[maybe_unused]] thread_local dim3 blockDim;
[[maybe_unused]] thread_local dim3 gridDim;
}  // namespace

extern "C" TESSARY_CUDART_API void __tessary_syncthreads(void);
inline void __syncthreads() { __tessary_syncthreads(); }

// One kernel of a CPU image: its registered name, the host stub it is registered under, the
// bytes its parameters take (naturally aligned, pointer-sized pointers) and its entry, which
// unpacks the parameters from the launch's argument bytes and runs threads [first, end) of the
// block in ctx, one after another, recording in ctx->current which one is running.
struct __tessary_cpu_entry {
  const char* name;
  const void* host_fun;
  size_t arg_bytes;
  void (*run)(__tessary_thread_context* ctx, const unsigned char* args, unsigned int first, unsigned int end);
};

// What the CPU build hands to __cudaRegisterFatBinary.
struct __tessary_cpu_fatbin {
  unsigned int magic;  // TESSARY_CPU_FATBIN_MAGIC
  unsigned int version;
  const char* image;   // the module's device code text (informational)
  const __tessary_cpu_entry* entries;
  size_t count;
};
#define TESSARY_CPU_FATBIN_MAGIC 0x54435055u

template <auto Kernel>
struct __tessary_kernel_thunk;

template <class... A, void (*Kernel)(A...)>
struct __tessary_kernel_thunk<Kernel> {
  static constexpr std::array<size_t, sizeof...(A) + 1> layout() {
    std::array<size_t, sizeof...(A) + 1> at{};
    size_t off = 0, i = 0;
    ((off = (off + alignof(A) - 1) / alignof(A) * alignof(A), at[i++] = off, off += sizeof(A)), ...);
    at[i] = off;
    return at;
  }
  static constexpr std::array<size_t, sizeof...(A) + 1> offsets = layout();

  template <class T>
  static T load(const unsigned char* p) {
    T v;
    memcpy(static_cast<void*>(&v), p, sizeof(T));
    return v;
  }
  template <size_t... I>
  static void run_threads(__tessary_thread_context* ctx, const unsigned char* args, unsigned int first,
                          unsigned int end, std::index_sequence<I...>) {
    // Unpacked once: a kernel takes its parameters by value, so every thread may get the same.
    const std::tuple<A...> params(load<A>(args + offsets[I])...);
    blockIdx = ctx->block;
    blockDim = ctx->block_dim;
    gridDim = ctx->grid_dim;
    const unsigned int bx = ctx->block_dim.x, by = ctx->block_dim.y;
    uint3 t{first % bx, (first / bx) % by, first / (bx * by)};
    for (unsigned int linear = first; linear < end; ++linear) {
      ctx->current = linear;
      threadIdx = t;
      Kernel(std::get<I>(params)...);
      if (++t.x == bx) {
        t.x = 0;
        if (++t.y == by) {
          t.y = 0;
          ++t.z;
        }
      }
    }
  }
  static void run(__tessary_thread_context* ctx, const unsigned char* args, unsigned int first, unsigned int end) {
    run_threads(ctx, args, first, end, std::index_sequence_for<A...>{});
  }
};

#define TESSARY_CPU_KERNEL(fn, mangled)                                                         \
  __tessary_cpu_entry {                                                                         \
    mangled, reinterpret_cast<const void*>(&fn), __tessary_kernel_thunk<&fn>::offsets.back(), \
        &__tessary_kernel_thunk<&fn>::run                                                       \
  }

// Registers an image's kernels for the lifetime of the object (a static of the kernels' file).
class __tessary_cpu_module {
 public:
  template <size_t N>
  __tessary_cpu_module(const char* image, const __tessary_cpu_entry (&entries)[N])
      : fatbin_{TESSARY_CPU_FATBIN_MAGIC, 1, image, entries, N} {
    handle_ = __cudaRegisterFatBinary(&fatbin_);
    for (size_t i = 0; i < N; ++i) {
      __cudaRegisterFunction(handle_, static_cast<const char*>(entries[i].host_fun),
                             const_cast<char*>(entries[i].name), entries[i].name, -1, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
    }
  }
  ~__tessary_cpu_module() { __cudaUnregisterFatBinary(handle_); }
  __tessary_cpu_module(const __tessary_cpu_module&) = delete;
  __tessary_cpu_module& operator=(const __tessary_cpu_module&) = delete;

 private:
  __tessary_cpu_fatbin fatbin_;
  void** handle_ = nullptr;
};
