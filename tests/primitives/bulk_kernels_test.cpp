// The bulk copy, fill and zero kernels at every level, their size and cache
// decisions, and the largest-cache lookup behind those decisions.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bulk_kernels.h"
#include "fake_processor.h"
#include "levels.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under the address sanitizer these make any access to a region an error, which is how the arena
// below catches reads beyond a source. Guard bytes cannot do that, as they reveal writes alone.
#define TESSARY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TESSARY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
// Without the sanitizer the arguments are merely evaluated, so stray reads are then left to the
// test that places an unreadable page beside the source.
#define TESSARY_POISON(p, n) ((void)(p), (void)(n))
#define TESSARY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

using byte = unsigned char;
using copy_fn = void* (*)(const void*, void*, int32_t);
using fill_fn = void* (*)(uint32_t, void*, int32_t);
using zero_fn = void* (*)(void*, int32_t);
using vec_zero_fn = dsp_status (*)(float*, int32_t);

// Each level's member of every family (levels 2 to 4 fill and zero with the level-1 kernel).
constexpr copy_fn kCopy[DSP_LEVEL_COUNT] = {dsp_copy_bytes_generic, dsp_copy_bytes_sse2,
                                            dsp_copy_bytes_sse3, dsp_copy_bytes_ssse3,
                                            dsp_copy_bytes_sse41};
constexpr fill_fn kFill[DSP_LEVEL_COUNT] = {dsp_vec_fill_kernel_generic, dsp_vec_fill_kernel_sse2,
                                            dsp_vec_fill_kernel_sse2, dsp_vec_fill_kernel_sse2,
                                            dsp_vec_fill_kernel_sse2};
constexpr zero_fn kZero[DSP_LEVEL_COUNT] = {dsp_zero_bytes_generic, dsp_zero_bytes_sse2,
                                            dsp_zero_bytes_sse2, dsp_zero_bytes_sse2,
                                            dsp_zero_bytes_sse2};
// Unlike the byte kernels above, this family has an entry of its own at each level, takes a count
// of floats and returns a status instead of the destination.
constexpr vec_zero_fn kVecZero[DSP_LEVEL_COUNT] = {dsp_vec_zero_generic, dsp_vec_zero_sse2,
                                                   dsp_vec_zero_sse3, dsp_vec_zero_ssse3,
                                                   dsp_vec_zero_sse41};

constexpr size_t KB = 1024, MB = 1024 * KB;
// No byte of the fill patterns used here equals this value, nor does zero, so a fill or zero
// kernel that strays into the guard changes it.
constexpr byte kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;
constexpr size_t kPage = 4096;

// Random bytes, the same on every run.
const std::vector<byte>& random_bytes() {
  // Built once, on first use. Its length is the upper limit for the size passed to arena::source,
  // which copies from its start.
  static const std::vector<byte> bytes = [] {
    std::vector<byte> b(4 * MB + 64);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& v : b) {
      // An xorshift step. The state must not be zero, since shifts and XORs would keep it zero for
      // ever; the fixed seed is not.
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      v = static_cast<byte>(x >> 24);
    }
    return b;
  }();
  return bytes;
}

// A page-aligned buffer with a page of slack on each side. at(k) is k bytes past a
// 4 KB boundary. A source placed in it is the only part readable under the address
// sanitizer; a destination placed in it has guard bytes on both sides.
class arena {
 public:
  // Capacity plus three pages, rounded up to whole pages, plus one page. A capacity of 4096 gives
  // 20479 / 4096 = 4 pages and one more, 20480 bytes: one page before at(0) and four from it on,
  // which leaves room for offsets and guards. aligned_alloc wants a size that is a multiple of the
  // alignment.
  explicit arena(size_t capacity) : size_((capacity + 4 * kPage - 1) / kPage * kPage + kPage) {
    base_ = static_cast<byte*>(std::aligned_alloc(kPage, size_));
    std::memset(base_, kGuard, size_);
  }
  ~arena() {
    // The last source() may have left most of the block poisoned; the marks are lifted before the
    // allocator gets it back.
    TESSARY_UNPOISON(base_, size_);
    std::free(base_);
  }
  // The arena owns its block, and a copy would free it a second time.
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;

  byte* at(size_t offset) { return base_ + kPage + offset; }

  // Unpoisons the whole block first, because the region poisoned by the previous call may overlap
  // the new source. The returned bytes stay readable until the next call. An arena used this way
  // cannot then serve as a destination, since destination() writes its guards without lifting the
  // poison.
  const byte* source(size_t offset, size_t n) {
    TESSARY_UNPOISON(base_, size_);
    byte* p = at(offset);
    std::memcpy(p, random_bytes().data(), n);
    TESSARY_POISON(base_, p - base_);
    TESSARY_POISON(p + n, base_ + size_ - (p + n));
    return p;
  }

  // The n bytes themselves are set to the guard value too, so bytes that a kernel skips do not
  // pass for zeros or for the pattern.
  byte* destination(size_t offset, size_t n) {
    byte* p = at(offset);
    std::memset(p - kGuardBytes, kGuard, n + 2 * kGuardBytes);
    return p;
  }

  bool guards_intact(const byte* p, size_t n) const {
    // Checks p[-1] to p[-64] and p[n] to p[n + 63]. With n = 0 the unsigned n - 1 + i wraps back
    // to i - 1, so the second half starts at p[0] as it should. The cast keeps the negative index
    // signed.
    for (size_t i = 1; i <= kGuardBytes; ++i)
      if (p[-static_cast<ptrdiff_t>(i)] != kGuard || p[n - 1 + i] != kGuard) return false;
    return true;
  }

 private:
  size_t size_;
  byte* base_;
};

// Presents a processor whose largest cache is 2 MB (descriptor 0x25), or one of
// another vendor, whose cache is unknown.
enum class cache { unknown, two_mb };
// Leaf 2 returns 0x2501 in EAX: the low byte is the number of calls needed, 1, and the next byte
// is the descriptor. The descriptor is reported for both choices, so it is the vendor that makes
// the cache unknown. Callers hold the returned object while the kernels run.
std::unique_ptr<fake_processor> present(cache c) {
  auto cpu = std::make_unique<fake_processor>();
  if (c == cache::unknown) cpu->vendor("AuthenticAMD");
  cpu->leaf(2, {0x01 | (0x25 << 8), 0, 0, 0});
  cpu->install();
  return cpu;
}

// One fixture per family, so each is instantiated and reported separately; level() picks the
// kernel from the tables above.
class BulkCopy : public AtEveryLevel {};
class BulkFill : public AtEveryLevel {};
class BulkZero : public AtEveryLevel {};

// These kernels take the source first and the destination second, the reverse of memcpy, and
// return the destination. The result is a bool so that each caller can name the size and offsets
// that failed.
bool copies_exactly(copy_fn copy, arena& src_area, arena& dst_area, size_t so, size_t dof, size_t n) {
  const byte* s = src_area.source(so, n);
  byte* d = dst_area.destination(dof, n);
  if (copy(s, d, static_cast<int32_t>(n)) != d) return false;
  return std::memcmp(s, d, n) == 0 && dst_area.guards_intact(d, n);
}

// 208 sizes times 256 offset pairs. The sweep starts at 1 byte, and the longer sizes sit around
// powers of two, where a loop hands over to its tail.
TEST_P(BulkCopy, SmallAndMediumCopiesAtEveryOffset) {
  arena src(4 * KB), dst(4 * KB);
  std::vector<size_t> sizes;
  for (size_t n = 1; n <= 200; ++n) sizes.push_back(n);
  for (size_t n : {255, 256, 257, 511, 512, 513, 1000, 4095}) sizes.push_back(n);
  for (size_t n : sizes)
    for (size_t so = 0; so < 16; ++so)
      for (size_t dof = 0; dof < 16; ++dof)
        if (!copies_exactly(kCopy[level()], src, dst, so, dof, n))
          FAIL() << n << " bytes, source offset " << so << ", destination offset " << dof;
}

// Sources next to an unreadable page: no read-ahead may pass the source's end, no
// rounded-down load its start. At the end the size fixes the source's offset, so
// the sizes run through all sixteen of them.
TEST_P(BulkCopy, NeverReadsOutsideTheSource) {
  void* map = mmap(nullptr, 3 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  byte* area = static_cast<byte*>(map);
  // Of the three pages the middle one holds the data. First the page after it is made unreadable,
  // then the page before it, and a read that strays there ends the test process with a fault.
  byte* fence = area + 2 * kPage;
  std::vector<byte> out(kPage + 32);
  // One loop serves both layouts. Given the fence, the source is the n bytes that end at it, so n
  // = 1 starts 15 past a 16-byte edge and n = 16 starts on one. Given any other address, the
  // source starts there.
  const auto copy_all = [&](const byte* s) {
    for (size_t n = 1; n <= 400; ++n)
      for (size_t dof = 0; dof < 16; ++dof) {
        kCopy[level()](s == fence ? s - n : s, out.data() + dof, static_cast<int32_t>(n));
        if (std::memcmp(s == fence ? s - n : s, out.data() + dof, n) != 0)
          return ::testing::AssertionFailure() << n << " bytes at offset " << dof;
      }
    return ::testing::AssertionSuccess();
  };
  std::memcpy(area + kPage, random_bytes().data(), kPage);
  ASSERT_EQ(mprotect(fence, kPage, PROT_NONE), 0);
  EXPECT_TRUE(copy_all(fence)) << "source ending at an unreadable page";
  // Opened again so that the second run has its barrier on the other side alone.
  ASSERT_EQ(mprotect(fence, kPage, PROT_READ | PROT_WRITE), 0);
  ASSERT_EQ(mprotect(area, kPage, PROT_NONE), 0);
  EXPECT_TRUE(copy_all(area + kPage)) << "source starting after an unreadable page";
  munmap(map, 3 * kPage);
}

// Sizes on both sides of every level's large-path and streaming thresholds, and
// offsets that send the aligned copy forward (0 < d <= 160 or d < -3936, d the
// source's offset in its 4 KB page minus the destination's) or backward (d = 0,
// the two agreeing modulo 4096, d > 160, -3936 <= d < 0).
TEST_P(BulkCopy, LargeCopiesAcrossThresholdsAndDirections) {
  struct offsets {
    size_t source, destination;
  };
  // Differences in order: 0, 16, 160, 176, -16, -3936 and -3952. By the rule above, 16, 160 and
  // -3952 go forward and the other four backward, so both limits are met from either side.
  const offsets aligned_pairs[] = {{0, 0}, {16, 0}, {160, 0}, {176, 0}, {0, 16}, {0, 3936}, {0, 3952}};
  // What counts is the source's offset minus the destination's modulo 16, which is what remains
  // once the destination is aligned: 4, 8, 12, 3, 12, 10, 4 and 0. The last pair starts off an
  // edge, yet both sides reach one together.
  const offsets misaligned_pairs[] = {{4, 0}, {8, 0}, {12, 0}, {3, 0}, {0, 4}, {5, 11}, {12, 8}, {4, 4}};
  const size_t sizes[] = {600,        4 * KB + 48,  128 * KB,     128 * KB + 1, 128 * KB + 21,
                          512 * KB - 1, 512 * KB,   512 * KB + 3, MB - 16,      MB,
                          MB + 1,      MB + 3 * 256 * KB + 77, 2 * MB + 3};
  arena src(2 * MB + 4 * KB + 64), dst(2 * MB + 4 * KB + 64);
  // With an unknown cache no copy streams; with 2 MB the copies of levels 1 to 4 stream from about
  // 1 MB. The bytes must come out the same either way.
  for (cache c : {cache::unknown, cache::two_mb}) {
    auto cpu = present(c);
    for (size_t n : sizes) {
      for (const auto& o : aligned_pairs)
        ASSERT_TRUE(copies_exactly(kCopy[level()], src, dst, o.source, o.destination, n))
            << n << " bytes, offsets " << o.source << "/" << o.destination;
      for (const auto& o : misaligned_pairs)
        ASSERT_TRUE(copies_exactly(kCopy[level()], src, dst, o.source, o.destination, n))
            << n << " bytes, offsets " << o.source << "/" << o.destination;
    }
  }
}

// The count is in 32-bit words, not bytes. The pattern starts at the destination itself whatever
// its alignment, so byte i is compared with pattern byte i % 4 even at an odd address.
bool fills_exactly(fill_fn fill, arena& a, size_t offset, uint32_t pattern, size_t count) {
  byte* d = a.destination(offset, count * 4);
  if (fill(pattern, d, static_cast<int32_t>(count)) != d) return false;
  byte expected[4];
  std::memcpy(expected, &pattern, 4);
  for (size_t i = 0; i < count * 4; ++i)
    if (d[i] != expected[i % 4]) return false;
  return a.guards_intact(d, count * 4);
}

// NaN payloads (quiet and signalling, both signs), a denormal, -0 and a pattern
// whose 16-bit rotation is visible, at odd, 2-past-4 and aligned destinations.
constexpr uint32_t kPatterns[] = {0x7FC00001, 0xFF800001, 0x7FBFFFFF, 0xFFFFFFFF,
                                  0x00000001, 0x80000000, 0x12345678};

// Comparing bytes matters because a value passed through an x87 float load and store can change:
// the signalling NaN 0x7FBFFFFF would come back quiet, as 0x7FFFFFFF.
TEST_P(BulkFill, PatternsAreStoredBitForBitAtEveryOffset) {
  arena a(4 * KB);
  for (uint32_t pattern : kPatterns)
    for (size_t count = 1; count <= 100; ++count)
      for (size_t offset = 0; offset < 16; ++offset)
        if (!fills_exactly(kFill[level()], a, offset, pattern, count))
          FAIL() << std::hex << pattern << std::dec << ", " << count << " words at offset " << offset;
}

TEST_P(BulkFill, LargeFills) {
  // In bytes these are 1 MB and 2 MB, each exact, one word over and three words over. 1 MB is the
  // limit of the large path and 2 MB the size of the presented cache; three extra words leave a
  // tail shorter than a 16-byte store.
  const size_t counts[] = {262144, 262145, 262147, 524288, 524289, 524291};
  arena a(2 * MB + 64);
  for (cache c : {cache::unknown, cache::two_mb}) {
    auto cpu = present(c);
    for (size_t count : counts)
      for (size_t offset : {0, 2, 4, 8, 12, 1, 3, 6})
        ASSERT_TRUE(fills_exactly(kFill[level()], a, offset, 0x7FC0BEEF, count))
            << count << " words at offset " << offset;
  }
}

TEST_P(BulkFill, NothingForZeroCount) {
  arena a(64);
  byte* d = a.destination(0, 0);
  // The pointer still comes back, and the guards that meet at d show that not even one word was
  // stored.
  EXPECT_EQ(kFill[level()](0x7FC00001, d, 0), d);
  EXPECT_TRUE(a.guards_intact(d, 0));
}

bool zeroes_exactly(zero_fn zero, arena& a, size_t offset, size_t n) {
  byte* d = a.destination(offset, n);
  if (zero(d, static_cast<int32_t>(n)) != d) return false;
  for (size_t i = 0; i < n; ++i)
    if (d[i] != 0) return false;
  return a.guards_intact(d, n);
}

// Starts at 0, unlike the copy sweep: zeroing nothing must return the destination and leave both
// guards whole.
TEST_P(BulkZero, SmallAndMediumSizesAtEveryOffset) {
  arena a(4 * KB);
  for (size_t n = 0; n <= 200; ++n)
    for (size_t offset = 0; offset < 16; ++offset)
      if (!zeroes_exactly(kZero[level()], a, offset, n))
        FAIL() << n << " bytes at offset " << offset;
}

TEST_P(BulkZero, LargeSizes) {
  // Sizes at and just past the 512 KB limit of the large path, and on both sides of the 2 MB
  // cache, where streaming begins.
  const size_t sizes[] = {512 * KB, 512 * KB + 1, 512 * KB + 17, MB, 2 * MB - 1, 2 * MB, 2 * MB + 13};
  arena a(2 * MB + 64);
  for (cache c : {cache::unknown, cache::two_mb}) {
    auto cpu = present(c);
    for (size_t n : sizes)
      for (size_t offset : {0, 1, 2, 4, 8, 15})
        ASSERT_TRUE(zeroes_exactly(kZero[level()], a, offset, n)) << n << " bytes at offset " << offset;
  }
}

TEST_P(BulkZero, VecZeroChecksThenZeroesExactlyLenFloats) {
  const vec_zero_fn vec_zero = kVecZero[level()];
  EXPECT_EQ(vec_zero(nullptr, 4), DSP_ERR_NULL);
  EXPECT_EQ(vec_zero(nullptr, 0), DSP_ERR_NULL);  // the pointer is checked first
  arena a(4 * KB);
  // INT32_MIN is included because its byte count does not fit: times 4 it wraps to 0 in 32 bits,
  // so the length has to be rejected before it is scaled.
  for (int32_t len : {0, -1, INT32_MIN}) {
    byte* d = a.destination(0, 16);
    EXPECT_EQ(vec_zero(reinterpret_cast<float*>(d), len), DSP_ERR_LENGTH);
    // Checking with length 0 makes the guard test cover d[0] to d[63], and so the 16 bytes of the
    // destination as well, which still hold the guard value.
    EXPECT_TRUE(a.guards_intact(d, 0)) << "len " << len << " wrote";
  }
  for (size_t len = 1; len <= 70; ++len)
    for (size_t offset : {0, 4, 8, 12}) {
      byte* d = a.destination(offset, len * 4);
      ASSERT_EQ(vec_zero(reinterpret_cast<float*>(d), static_cast<int32_t>(len)), DSP_OK);
      for (size_t i = 0; i < len * 4; ++i) ASSERT_EQ(d[i], 0) << len << " floats at offset " << offset;
      ASSERT_TRUE(a.guards_intact(d, len * 4)) << len << " floats at offset " << offset;
    }
}

// The TEST_P bodies above run only through these instantiations.
TESSARY_AT_EVERY_LEVEL(BulkCopy);
TESSARY_AT_EVERY_LEVEL(BulkFill);
TESSARY_AT_EVERY_LEVEL(BulkZero);

// Which path a large job took, on a processor whose largest cache is 2 MB: a large
// path looks the cache up (one leaf-2 query), a streaming loop marks the thread.
enum class family { copy, fill, zero };
// The expected path is stated as two observable effects, because the bytes written are the same on
// every path. For a fill, the byte count must be a multiple of 4, as it is passed on as words.
struct path_case {
  const char* name;
  family kind;
  int level;
  size_t destination_offset;
  size_t bytes;
  bool looks_up_cache;
  bool streams;
};

// Limits differ in kind. A level-1 copy must exceed 128 KB to be large, while levels 2 and 3 start
// at exactly 512 KB and 1 MB. A fill must exceed the cache to stream, while a zero of exactly its
// size does. Sizes count after alignment: 1 MB to a destination 1 past an edge loses 15 bytes and
// falls under 1 MB, and 2 MB from 8 past loses 8.
const path_case kPathCases[] = {
    {"level-3 copy of 1 MB streams (half the cache)", family::copy, 3, 0, MB, true, true},
    {"level-4 copy of 1 MB streams", family::copy, 4, 0, MB, true, true},
    {"level-3 copy just under 1 MB has no large path", family::copy, 3, 0, MB - 16, false, false},
    {"level-3 copy of 1 MB to an odd destination is under 1 MB once aligned", family::copy, 3, 1, MB,
     false, false},
    {"level-2 copy of 512 KB looks up but does not stream", family::copy, 2, 0, 512 * KB, true, false},
    {"level-2 copy of 1 MB streams", family::copy, 2, 0, MB, true, true},
    {"level-2 copy just under 512 KB has no large path", family::copy, 2, 0, 512 * KB - 16, false,
     false},
    {"level-1 copy of exactly 128 KB has no large path", family::copy, 1, 0, 128 * KB, false, false},
    {"level-1 copy over 128 KB looks up but does not stream", family::copy, 1, 0, 128 * KB + 16, true,
     false},
    {"level-1 copy of 1 MB streams", family::copy, 1, 0, MB, true, true},
    {"level-0 copy never looks up", family::copy, 0, 0, 2 * MB, false, false},
    {"fill of exactly 1 MB has no large path", family::fill, 1, 0, MB, false, false},
    {"fill of exactly the cache does not stream", family::fill, 1, 0, 2 * MB, true, false},
    {"fill of more than the cache streams", family::fill, 1, 0, 2 * MB + 4, true, true},
    {"odd fill never streams", family::fill, 1, 1, 2 * MB + 4, false, false},
    {"zero of exactly 512 KB has no large path", family::zero, 1, 0, 512 * KB, false, false},
    {"zero of 1 MB looks up but does not stream", family::zero, 1, 0, MB, true, false},
    {"zero of 2 MB streams", family::zero, 1, 0, 2 * MB, true, true},
    {"zero of 2 MB from 8 past an edge is under the cache once aligned", family::zero, 1, 8, 2 * MB,
     true, false},
};

TEST(BulkPaths, LargePathsAndStreamingFollowTheSizeAndTheCache) {
  arena src(2 * MB + 64), dst(2 * MB + 64);
  for (const auto& c : kPathCases) {
    SCOPED_TRACE(c.name);
    // A new processor for each case, so that its count of leaf-2 queries starts at zero.
    auto cpu = present(cache::two_mb);
    // Cleared by hand, or a mark left by the case before would count for this one.
    dsp_bulk_last_streamed = 0;
    const byte* s = src.source(0, c.bytes);
    byte* d = dst.destination(c.destination_offset, c.bytes);
    switch (c.kind) {
      case family::copy:
        kCopy[c.level](s, d, static_cast<int32_t>(c.bytes));
        EXPECT_EQ(std::memcmp(s, d, c.bytes), 0);
        break;
      case family::fill:
        kFill[c.level](0x7FC00001, d, static_cast<int32_t>(c.bytes / 4));
        break;
      case family::zero:
        kZero[c.level](d, static_cast<int32_t>(c.bytes));
        break;
    }
    EXPECT_TRUE(dst.guards_intact(d, c.bytes));
    // Exactly one query: a large path that looked the cache up twice fails as well.
    EXPECT_EQ(cpu->leaf_calls(2), c.looks_up_cache ? 1 : 0);
    EXPECT_EQ(dsp_bulk_last_streamed, c.streams ? 1 : 0);
  }
}

// Copies and zeroes of this size do stream on the 2 MB processor. Here the lookup answers -1,
// which must read as unknown and not as a tiny cache that every job exceeds.
TEST(BulkPaths, ProcessorOfAnotherVendorNeverStreams) {
  arena src(2 * MB + 64), dst(2 * MB + 64);
  auto cpu = present(cache::unknown);
  dsp_bulk_last_streamed = 0;
  const byte* s = src.source(0, 2 * MB);
  byte* d = dst.destination(0, 2 * MB);
  for (int level = 1; level < DSP_LEVEL_COUNT; ++level) kCopy[level](s, d, 2 * MB);
  kFill[1](0, d, MB / 2);
  kZero[1](d, 2 * MB);
  EXPECT_EQ(dsp_bulk_last_streamed, 0);
}

// The lookup behind the streaming decisions.
TEST(LargestCache, FromLeafTwoDescriptors) {
  // The words are EAX, EBX, ECX and EDX in that order. The vendor is 12 characters and a
  // terminator, and -1 stands for an unknown size.
  struct lookup_case {
    const char* name;
    char vendor[13];
    std::array<uint32_t, 4> leaf2;
    int32_t bytes;
  };
  // Each register holds up to four one-byte descriptors, except that the low byte of EAX is the
  // call count and must be 1. So 0x4A00 in ECX is descriptor 0x4A in its second byte, 6 MB. The
  // largest size wins wherever it sits: 0x4D in EDX beats 0x25 in EAX. A set bit 31 discards its
  // own register and no other.
  const lookup_case cases[] = {
      {"2 MB descriptor", "GenuineIntel", {0x01 | (0x25 << 8), 0, 0, 0}, int32_t(2 * MB)},
      {"another vendor", "AuthenticAMD", {0x01 | (0x25 << 8), 0, 0, 0}, -1},
      {"leaf 2 needs two calls", "GenuineIntel", {0x02 | (0x25 << 8), 0, 0, 0}, -1},
      {"call count 0", "GenuineIntel", {0x00 | (0x25 << 8), 0, 0, 0}, -1},
      {"bit 31 of EBX hides its descriptors", "GenuineIntel", {0x01, 0x8000004D, 0, 0}, -1},
      {"bit 31 of EAX hides its descriptors", "GenuineIntel", {0x80004D01, 0, 0, 0}, -1},
      {"bit 31 hides one word only", "GenuineIntel", {0x01, 0x8000004D, 0, 0x00250000}, int32_t(2 * MB)},
      {"table order: 16 MB before 2 MB", "GenuineIntel", {0x01 | (0x25 << 8), 0, 0, 0x4D000000},
       int32_t(16 * MB)},
      {"12 MB", "GenuineIntel", {0x01, 0x4C, 0, 0}, int32_t(12 * MB)},
      {"6 MB", "GenuineIntel", {0x01, 0, 0x4A00, 0}, int32_t(6 * MB)},
      {"3 MB", "GenuineIntel", {0x01, 0, 0x480000, 0}, int32_t(3 * MB)},
      {"1 MB in EAX's top byte", "GenuineIntel", {0x44000001, 0, 0, 0}, int32_t(MB)},
      {"512 KB", "GenuineIntel", {0x01, 0, 0, 0x43}, int32_t(512 * KB)},
      {"largest of several", "GenuineIntel", {0x01 | (0x22 << 8), 0x48, 0x44, 0x29}, int32_t(4 * MB)},
      {"only smaller caches", "GenuineIntel", {0x01 | (0x2C << 8), 0x0D, 0, 0}, -1},
      {"descriptors in leaf 4 (0xFF)", "GenuineIntel", {0x00FF0001, 0, 0, 0}, -1},
      {"nothing reported", "GenuineIntel", {0x01, 0, 0, 0}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_processor cpu;
    cpu.vendor(c.vendor);
    cpu.leaf(2, c.leaf2);
    cpu.install();
    EXPECT_EQ(dsp_largest_cache_bytes(), c.bytes);
  }
}

TEST(LargestCache, NoIdentificationInstructionIsUnknown) {
  fake_processor cpu;
  cpu.has_cpuid = false;
  // A valid 2 MB answer is still set up, so -1 shows that leaf 2 is not believed without the
  // instruction.
  cpu.leaf(2, {0x01 | (0x25 << 8), 0, 0, 0});
  cpu.install();
  EXPECT_EQ(dsp_largest_cache_bytes(), -1);
}

}  // namespace
