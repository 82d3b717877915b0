// The bulk copy, fill and zero kernels at levels 1 to 4 beside memcpy and memset,
// on the same buffers, from 64 B to 64 MB, aligned and misaligned. The last line
// printed is the level-4 copy of 1 MB (aligned) over memcpy: RATIO bulk_copy_1MB.
//
// Kernels are called directly, not through the dispatch, so each level's own code
// runs whatever level this machine would pick; the processor must have SSSE3.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bulk_kernels.h"
#include "ratio_reporter.h"

namespace {

using byte = unsigned char;
using copy_fn = void* (*)(const void*, void*, int32_t);

constexpr size_t kMaxBytes = size_t{64} << 20;
constexpr size_t kSlack = 4096;
constexpr int64_t kSizes[] = {64, 1 << 10, 16 << 10, 256 << 10, 1 << 20, 4 << 20, 64 << 20};

byte* page_aligned(size_t bytes) {
  auto* p = static_cast<byte*>(std::aligned_alloc(4096, bytes));
  if (!p) std::abort();
  std::memset(p, 0x5A, bytes);  // commit the pages before timing
  return p;
}
byte* const src_buffer = page_aligned(kMaxBytes + kSlack);
byte* const dst_buffer = page_aligned(kMaxBytes + kSlack);

struct offsets {
  const char* name;
  size_t source, destination;
};
// "src4" keeps the destination aligned and sends levels 3 and 4 through palignr.
constexpr offsets kCopyOffsets[] = {{"aligned", 0, 0}, {"src4", 4, 0}, {"odd", 5, 3}};
constexpr offsets kStoreOffsets[] = {{"aligned", 0, 0}, {"dst2", 0, 2}, {"odd", 0, 1}};

// Short runs keep the whole sweep under a minute; pass --benchmark_min_time for more.
constexpr double kMinTime = 0.1;

void run(benchmark::State& state, size_t bytes, auto&& body) {
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

template <class Fn>
void add(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn)->MinTime(kMinTime);
}

void register_all() {
  const struct {
    const char* name;
    copy_fn fn;
  } copies[] = {{"sse2", dsp_copy_bytes_sse2},
                {"sse3", dsp_copy_bytes_sse3},
                {"ssse3", dsp_copy_bytes_ssse3},
                {"sse41", dsp_copy_bytes_sse41}};
  for (const auto& o : kCopyOffsets)
    for (int64_t size : kSizes) {
      const auto n = static_cast<size_t>(size);
      const byte* s = src_buffer + o.source;
      byte* d = dst_buffer + o.destination;
      const std::string tail = std::string("/") + o.name + "/" + std::to_string(size);
      for (const auto& c : copies)
        add("copy/" + std::string(c.name) + tail,
                                     [=](benchmark::State& st) {
                                       run(st, n, [&] { benchmark::DoNotOptimize(c.fn(s, d, int32_t(n))); });
                                     });
      add("copy/memcpy" + tail, [=](benchmark::State& st) {
        run(st, n, [&] { benchmark::DoNotOptimize(std::memcpy(d, s, n)); });
      });
    }
  // Levels 1 to 4 share one fill and one zero kernel.
  for (const auto& o : kStoreOffsets)
    for (int64_t size : kSizes) {
      const auto n = static_cast<size_t>(size);
      byte* d = dst_buffer + o.destination;
      const std::string tail = std::string("/") + o.name + "/" + std::to_string(size);
      add("fill/sse2" + tail, [=](benchmark::State& st) {
        run(st, n, [&] { benchmark::DoNotOptimize(dsp_vec_fill_kernel_sse2(0x7F7F7F7Fu, d, int32_t(n / 4))); });
      });
      add("fill/memset" + tail, [=](benchmark::State& st) {
        run(st, n, [&] { benchmark::DoNotOptimize(std::memset(d, 0x7F, n)); });
      });
      add("zero/sse2" + tail, [=](benchmark::State& st) {
        run(st, n, [&] { benchmark::DoNotOptimize(dsp_zero_bytes_sse2(d, int32_t(n))); });
      });
      add("zero/memset" + tail, [=](benchmark::State& st) {
        run(st, n, [&] { benchmark::DoNotOptimize(std::memset(d, 0, n)); });
      });
    }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  return run_with_ratio(argc, argv, "bulk_copy_1MB", "copy/sse41/aligned/1048576", "copy/memcpy/aligned/1048576");
}
