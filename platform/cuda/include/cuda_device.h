// Device-side vocabulary for compiling a .cu file as C++ for the CPU device.
//
// Force-included (g++ -x c++ -include cuda_device.h, see tessary_cuda_kernels() in
// platform/cuda/CMakeLists.txt) so that the .cu file itself stays plain CUDA C. A kernel is an
// ordinary C++ function; because float2 is a plain struct, its symbol carries the same mangled
// name that the toolkit would register for it.
//
// Launch model: cudaLaunch runs the blocks one after another on the calling thread, and the
// threads of a block one after another: the whole grid as one loop of the inlined kernel, with
// the built-in indices forwarded from the loop's own counters, so a kernel without a barrier
// runs as a plain (vectorisable) loop; with blocks of one warp, a row of the grid is a single
// loop over its elements. A barrier splits a block's run into two phases: in the
// first every thread runs up to its __syncthreads(), in the second every thread runs again from
// the start, passes the barrier and finishes. So the code before the barrier runs twice per
// thread and must only stage global memory that the block does not write into __shared__
// arrays (stage, synchronise once, compute). A thread that reaches a second barrier makes the
// launch fail with cudaErrorLaunchFailure. A thread reaching a barrier leaves the grid loop
// (naming its block and thread); the runtime finishes that block in two phases and then goes on
// with the grid loop from the next block, so the order of the threads is the same either way.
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

// Where a launch is: its dimensions and the block that the barrier model runs.
struct __tessary_thread_context {
  uint3 block;
  dim3 block_dim;
  dim3 grid_dim;
};

// Per module (internal linkage per library): the kernel's own copies of the built-in indices.
// The launch loops write them and the inlined kernel reads them back, so in a loop without a
// call out the compiler keeps them in registers.
namespace {
[[maybe_unused]] thread_local uint3 threadIdx;
[[maybe_unused]] thread_local uint3 blockIdx;
[[maybe_unused]] thread_local dim3 blockDim;
[[maybe_unused]] thread_local dim3 gridDim;
}  // namespace

// Parks the thread (linear block index in the grid, linear thread index in the block) at a
// barrier, or lets it pass in the second phase.
extern "C" TESSARY_CUDART_API void __tessary_syncthreads_at(unsigned int block, unsigned int thread);
inline void __syncthreads() {
  __tessary_syncthreads_at(blockIdx.y * gridDim.x + blockIdx.x,
                           (threadIdx.z * blockDim.y + threadIdx.y) * blockDim.x + threadIdx.x);
}

// One kernel of a CPU image: its registered name, the host stub it is registered under, the
// bytes its parameters take (naturally aligned, pointer-sized pointers) and its two entries,
// which unpack the parameters from the launch's argument bytes: `run` runs threads [first, end)
// of the block ctx->block one after another (the barrier model), `run_grid` every thread of
// the blocks from `first_block` (linear, x fastest) to the end of the grid.
struct __tessary_cpu_entry {
  const char* name;
  const void* host_fun;
  size_t arg_bytes;
  void (*run)(const __tessary_thread_context* ctx, const unsigned char* args, unsigned int first, unsigned int end);
  void (*run_grid)(const __tessary_thread_context* ctx, const unsigned char* args, unsigned int first_block);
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

// Threads per warp, the block size the engine's launchers use.
constexpr unsigned int __tessary_warp_size = 32;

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
  // The kernel is inlined into both loops (flatten), so that the stores of the indices meet
  // their loads and a barrier-free kernel becomes a straight loop over its elements.
  template <size_t... I>
  __attribute__((flatten)) static void run_threads(const __tessary_thread_context* ctx, const unsigned char* args,
                                                   unsigned int first, unsigned int end, std::index_sequence<I...>) {
    // Unpacked once: a kernel takes its parameters by value, so every thread may get the same.
    const std::tuple<A...> params(load<A>(args + offsets[I])...);
    blockIdx = ctx->block;
    blockDim = ctx->block_dim;
    gridDim = ctx->grid_dim;
    const unsigned int bx = ctx->block_dim.x, by = ctx->block_dim.y;
    uint3 t{first % bx, (first / bx) % by, first / (bx * by)};
    for (unsigned int linear = first; linear < end; ++linear) {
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
  // The innermost loop counts the block's first dimension from blockIdx.x * blockDim.x, so that
  // a kernel computing that element index (and testing it against its size) gets the loop's own
  // counter back: the compiler then splits off the tail and vectorises the rest. The bounds are
  // the runtime's limits (it refuses larger launches); stated here, they let the 16-bit products
  // of the kernels fold.
  template <size_t... I>
  __attribute__((flatten)) static void run_blocks(const __tessary_thread_context* ctx, const unsigned char* args,
                                                  unsigned int first_block, std::index_sequence<I...>) {
    const std::tuple<A...> params(load<A>(args + offsets[I])...);
    const dim3 block = ctx->block_dim, grid = ctx->grid_dim;
    if (block.x > 512 || grid.x > 65535) return;
    gridDim = grid;
    unsigned int gx = first_block % grid.x;
    if (block.x == __tessary_warp_size && block.y == 1 && block.z == 1) {
      // Blocks of one warp, the launchers' shape: a row of blocks is one loop over its elements. The block index
      // is taken from the element counter and the thread index is what remains of it, so that blockIdx.x *
      // blockDim.x + threadIdx.x folds back to the counter even through 16-bit products, and the row is a
      // single vectorised loop rather than one short loop per block.
      blockDim = dim3(__tessary_warp_size, 1, 1);
      for (unsigned int gy = first_block / grid.x; gy < grid.y; ++gy, gx = 0) {
        const int end = static_cast<int>(grid.x * __tessary_warp_size);
        for (int g = static_cast<int>(gx * __tessary_warp_size); g < end; ++g) {
          const unsigned int bx = static_cast<unsigned short>(static_cast<unsigned int>(g) / __tessary_warp_size);
          blockIdx = uint3{bx, gy, 0};
          threadIdx = uint3{static_cast<unsigned int>(g) - bx * __tessary_warp_size, 0, 0};
          Kernel(std::get<I>(params)...);
        }
      }
      return;
    }
    blockDim = block;
    const int width = static_cast<int>(block.x);
    if (block.y == 1 && block.z == 1) {
      // One-dimensional blocks: no loops over the other two dimensions.
      for (unsigned int gy = first_block / grid.x; gy < grid.y; ++gy, gx = 0) {
        for (; gx < grid.x; ++gx) {
          blockIdx = uint3{gx, gy, 0};
          const int base = static_cast<int>(gx * block.x);
          for (int g = base; g < base + width; ++g) {
            threadIdx = uint3{static_cast<unsigned int>(g - base), 0, 0};
            Kernel(std::get<I>(params)...);
          }
        }
      }
      return;
    }
    for (unsigned int gy = first_block / grid.x; gy < grid.y; ++gy, gx = 0) {
      for (; gx < grid.x; ++gx) {
        blockIdx = uint3{gx, gy, 0};
        const int base = static_cast<int>(gx * block.x);
        for (unsigned int z = 0; z < block.z; ++z) {
          for (unsigned int y = 0; y < block.y; ++y) {
            for (int g = base; g < base + width; ++g) {
              threadIdx = uint3{static_cast<unsigned int>(g - base), y, z};
              Kernel(std::get<I>(params)...);
            }
          }
        }
      }
    }
  }
  static void run(const __tessary_thread_context* ctx, const unsigned char* args, unsigned int first,
                  unsigned int end) {
    run_threads(ctx, args, first, end, std::index_sequence_for<A...>{});
  }
  static void run_grid(const __tessary_thread_context* ctx, const unsigned char* args, unsigned int first_block) {
    run_blocks(ctx, args, first_block, std::index_sequence_for<A...>{});
  }
};

#define TESSARY_CPU_KERNEL(fn, mangled)                                                         \
  __tessary_cpu_entry {                                                                         \
    mangled, reinterpret_cast<const void*>(&fn), __tessary_kernel_thunk<&fn>::offsets.back(), \
        &__tessary_kernel_thunk<&fn>::run, &__tessary_kernel_thunk<&fn>::run_grid                \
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
