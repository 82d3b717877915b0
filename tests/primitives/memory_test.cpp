// The aligned allocator and its header word.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dsp.h"
#include "levels.h"
#include "memory.h"

namespace {

// Checks that a block from the aligned allocator starts on a 32-byte boundary and keeps its heap
// pointer in the word just before it. Two recording hooks stand in for the allocator's own and log
// into these shared vectors, so the stored pointer can be compared with what was allocated and
// what was later released.
std::vector<void*> handed_out, given_back;

void* recording_allocate(size_t n) {
  void* p = std::malloc(n);
  handed_out.push_back(p);
  return p;
}
void recording_release(void* p) {
  given_back.push_back(p);
  std::free(p);
}

class MemoryTest : public AtEveryLevel {};

TEST_P(MemoryTest, NonPositiveCountsGiveNull) {
  EXPECT_EQ(dsp_alloc_floats(0), nullptr);
  EXPECT_EQ(dsp_alloc_floats(-1), nullptr);
  // INT32_MAX / 4 + 1 is 536870912 floats, or 2147483648 bytes, one more than INT32_MAX.
  EXPECT_EQ(dsp_alloc_floats(INT32_MAX / 4 + 1), nullptr);  // byte size overflows
  EXPECT_EQ(dsp_alloc_bytes(0), nullptr);
  EXPECT_EQ(dsp_mem_alloc(-5), nullptr);
  dsp_free(nullptr);
  dsp_mem_free(nullptr);
}

TEST_P(MemoryTest, BlocksAreAlignedAndRememberTheirHeapBlock) {
  const auto saved = dsp_allocator_hooks;
  dsp_allocator_hooks.allocate = recording_allocate;
  dsp_allocator_hooks.release = recording_release;
  handed_out.clear();
  given_back.clear();
  for (int count = 1; count <= 40; ++count) {
    float* block = dsp_alloc_floats(count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
    void* heap;
    std::memcpy(&heap, reinterpret_cast<char*>(block) - sizeof(void*), sizeof heap);
    EXPECT_EQ(heap, handed_out.back());
    const auto offset = reinterpret_cast<char*>(block) - static_cast<char*>(heap);
    EXPECT_GE(offset, static_cast<ptrdiff_t>(sizeof(void*)));
    // With 8-byte pointers the offset lies in 8 to 39: room for the header word, then at most 31
    // bytes of rounding up.
    EXPECT_LT(offset, static_cast<ptrdiff_t>(sizeof(void*) + 32));
    std::memset(block, 0xA5, count * 4);  // the whole block is usable
    dsp_free(block);
    EXPECT_EQ(given_back.back(), heap);
  }
  dsp_allocator_hooks = saved;
}

TESSARY_AT_EVERY_LEVEL(MemoryTest);

}  // namespace
