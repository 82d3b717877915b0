// The CPU device's grid: a launch runs as a loop over its blocks and threads on the calling thread, and
// __syncthreads parks a thread at its barrier until the rest of its block has reached it.
#include <setjmp.h>

#include "cuda_device.h"
#include "cuda_runtime.h"
#include "cudart_internal.h"

using namespace cudart;

namespace {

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

// The block of the thread that parked, finished; the barrier is then ready for the blocks after it. False when
// a thread stopped at a second barrier.
bool finish_parked_block(const __tessary_cpu_entry* entry, __tessary_thread_context& ctx, const unsigned char* args,
                         bool* parked) {
  const unsigned block = barrier.block;
  const unsigned grid_x = ctx.grid_dim.x;
  ctx.block = uint3{block % grid_x, block / grid_x, 0};
  if (!finish_block(entry, ctx, args, parked, barrier.thread)) return false;
  barrier.allowed = 0;
  barrier.passed = 0;
  return true;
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
    if (!finish_parked_block(entry, ctx, args, parked)) return false;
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
    if (!finish_parked_block(entry, ctx, args, parked)) return false;
    next = block + 1;
  }
  return true;
#endif
}

}  // namespace

bool cudart::run_kernel(const __tessary_cpu_entry* kernel, dim3 grid, dim3 block, const unsigned char* args) {
  bool parked[kMaxThreadsPerBlock];
  __tessary_thread_context ctx{};
  ctx.block_dim = block;
  ctx.grid_dim = grid;

  barrier.active = true;
  const bool ok = run_grid(kernel, ctx, args, parked);
  barrier.active = false;
  return ok;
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
