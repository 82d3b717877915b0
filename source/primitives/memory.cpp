// The 32-byte-aligned allocator and the two allocation rows of the dispatch table.
#include "memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dispatch.h"

// The heap address is kept in the pointer-sized word just before the block.
namespace {
constexpr uintptr_t kAlign = 32;
constexpr uintptr_t kSlack = kAlign + sizeof(void*);
}  // namespace

dsp_allocator_hooks_t dsp_allocator_hooks{std::malloc, std::calloc, std::realloc, std::free};

void* dsp_mem_alloc(int32_t bytes) {
  if (bytes <= 0) return nullptr;
  void* heap = dsp_allocator_hooks.allocate(static_cast<size_t>(bytes) + kSlack);
  if (!heap) return nullptr;
  const uintptr_t block = (reinterpret_cast<uintptr_t>(heap) + kSlack - 1) & ~(kAlign - 1);
  std::memcpy(reinterpret_cast<void*>(block - sizeof(void*)), &heap, sizeof heap);
  return reinterpret_cast<void*>(block);
}

void dsp_mem_free(void* block) {
  if (!block) return;
  void* heap;
  std::memcpy(&heap, static_cast<char*>(block) - sizeof(void*), sizeof heap);
  dsp_allocator_hooks.release(heap);
}

// dsp_mem_alloc already yields null for a size of 0 or less.
void* dsp_alloc_bytes(int32_t bytes) { return dsp_mem_alloc(bytes); }

float* dsp_alloc_floats_generic(int32_t count) {
  if (count <= 0 || count > INT32_MAX / 4) return nullptr;
  return static_cast<float*>(dsp_mem_alloc(count * 4));
}

void dsp_free_generic(void* block) { dsp_mem_free(block); }

dsp_dispatch_row<dsp_alloc_floats_fn> dsp_row_alloc_floats = {
    dsp_alloc_floats_generic, dsp_alloc_floats_generic, dsp_alloc_floats_generic,
    dsp_alloc_floats_generic, dsp_alloc_floats_generic};
dsp_dispatch_row<dsp_free_fn> dsp_row_free = {dsp_free_generic, dsp_free_generic, dsp_free_generic,
                                              dsp_free_generic, dsp_free_generic};

DSP_ENTRY_POINT(float*, alloc_floats, (int32_t count), (count))
DSP_ENTRY_POINT(void, free, (void* block), (block))
