// Aligned memory: the allocator's hooks and the single-level allocation rows.
#pragma once

#include <cstddef>

#include "dsp.h"

// The heap behind dsp_mem_alloc: the C runtime's malloc, calloc, realloc and free.
// Only allocate and release are used. The library never changes them; tests swap them
// (and put them back) to watch which heap blocks are taken and given back.
struct dsp_allocator_hooks_t {
  void* (*allocate)(size_t);
  void* (*allocate_zeroed)(size_t, size_t);
  void* (*reallocate)(void*, size_t);
  void (*release)(void*);
};
extern dsp_allocator_hooks_t dsp_allocator_hooks;

float* dsp_alloc_floats_generic(int32_t count);
void dsp_free_generic(void* block);
