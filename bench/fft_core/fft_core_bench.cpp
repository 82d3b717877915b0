// Bit reversal plus radix-4 passes at each level against FFTW's single-precision
// complex FFT (planned once with FFTW_MEASURE, outside the timing), both out of
// place on the same input. Last line: RATIO cfft_4096_level4_vs_fftw <ours/fftw>.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cfft.h"
#include "memory.h"
#include "rfft_spec.h"

namespace {

// Times n-point complex transforms for n = 2^6 to 2^17, ours at five levels and FFTW's, on equal
// input. main makes every FFTW plan first, registers the runs and keeps the plans alive until all
// have finished. Each of our runs builds its own tables and buffers before its timed loop, and the
// reporter gathers the times from which main prints the ratio.
constexpr int kMinOrder = 6, kMaxOrder = 17;
// Indexed by level. The names become part of the benchmark names, and the ratio at the end of main
// looks up "ours_sse41/n=4096" by that exact text.
const char* const kLevel[5] = {"generic", "sse2", "sse3", "ssse3", "sse41"};

// Blocks from dsp_mem_alloc go back through dsp_mem_free, not delete.
struct free_block {
  void operator()(void* p) const { dsp_mem_free(p); }
};
using block = std::unique_ptr<float, free_block>;
block floats(size_t n) { return block(static_cast<float*>(dsp_mem_alloc(static_cast<int32_t>(4 * n)))); }

struct tables {
  std::vector<float> sine;
  block twiddles;
  std::vector<int32_t> bitrev;
};

// The sine table has order e = max(m + 1, 10). Up to m = 9 the built-in 1024-point table serves;
// for m = 12, e = 13 and a table of 8192 / 4 + 16 = 2064 floats is made here. S is needed only
// until the twiddles are built.
tables make_tables(int level, int m) {
  tables t;
  const int e = m + 1 > 10 ? m + 1 : 10;
  const float* S = dsp_sine_table_1024;
  if (e > 10) {
    t.sine.resize((size_t{1} << e) / 4 + 16);
    dsp_fft_make_sine_table(e, t.sine.data());
    S = t.sine.data();
  }
  t.bitrev.resize((size_t{1} << (m - 2)) + 16);
  dsp_cfft_make_bitrev_table(level, m, t.bitrev.data());
  t.twiddles = floats(3 * (size_t{1} << m) + 64);
  dsp_cfft_make_radix4_twiddles(level, m, S, e, t.twiddles.get());
  return t;
}

// n complex values as 2n interleaved floats. The fixed seed gives both sides the same input for a
// given n.
std::vector<float> input_of(int n) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> d(-1, 1);
  std::vector<float> v(2 * n);
  for (float& f : v) f = d(rng);
  return v;
}

void ours(benchmark::State& state, int level, int m) {
  const int n = 1 << m;
  tables t = make_tables(level, m);
  const std::vector<float> in = input_of(n);
  block src = floats(2 * n), dst = floats(2 * n), work = floats(2 * n);
  std::memcpy(src.get(), in.data(), 8 * n);
  auto* s = reinterpret_cast<const dsp_complex*>(src.get());
  auto* d = reinterpret_cast<dsp_complex*>(dst.get());
  auto* w = reinterpret_cast<dsp_complex*>(work.get());
  // The radix-4 passes overwrite d, so each iteration starts with the bit-reversed copy from s,
  // which stays unchanged. The copy is therefore part of the measured time.
  for (auto _ : state) {
    switch (level) {
      case 0:
        dsp_cfft_bitrev_copy_generic(s, d, n, t.bitrev.data());
        dsp_cfft_radix4_fwd_generic(d, n, t.twiddles.get());
        break;
      case 1:
        dsp_cfft_bitrev_copy_sse2(s, d, n, t.bitrev.data());
        dsp_cfft_radix4_fwd_sse2(d, n, t.twiddles.get(), w, 1);
        break;
      case 2:
        dsp_cfft_bitrev_copy_sse3(s, d, n, t.bitrev.data());
        dsp_cfft_radix4_fwd_sse3(d, n, t.twiddles.get(), w, 1);
        break;
      // Levels 3 and 4 run the same two kernels; only the level passed to make_tables differs.
      default:
        dsp_cfft_bitrev_copy_sse2(s, d, n, t.bitrev.data());
        dsp_cfft_radix4_fwd_ssse3(d, n, t.twiddles.get(), w, 1);
        break;
    }
    benchmark::DoNotOptimize(dst.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

struct fftw_case {
  fftwf_complex *in, *out;
  fftwf_plan plan;
};

void fftw(benchmark::State& state, fftw_case* c, int m) {
  const int n = 1 << m;
  const std::vector<float> in = input_of(n);
  // Filled here, after planning, because FFTW_MEASURE overwrites the arrays it plans on.
  std::memcpy(c->in, in.data(), 8 * n);
  for (auto _ : state) {
    fftwf_execute(c->plan);
    benchmark::DoNotOptimize(c->out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Keeps each run's time per iteration for the ratio line.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregate rows are skipped. With repetitions, the last one replaces the earlier times under
    // the same name.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  // Indexed by order, so slots below kMinOrder stay unused. The benchmarks hold pointers to the
  // elements, so the vector must not be resized after registration.
  std::vector<fftw_case> plans(kMaxOrder + 1);
  for (int m = kMinOrder; m <= kMaxOrder; ++m) {
    const int n = 1 << m;
    fftw_case& c = plans[m];
    c.in = fftwf_alloc_complex(n);
    c.out = fftwf_alloc_complex(n);
    c.plan = fftwf_plan_dft_1d(n, c.in, c.out, FFTW_FORWARD, FFTW_MEASURE);
  }
  for (int m = kMinOrder; m <= kMaxOrder; ++m) {
    benchmark::RegisterBenchmark(("fftw/n=" + std::to_string(1 << m)).c_str(), fftw, &plans[m], m);
    for (int level = 0; level < 5; ++level) {
      if (level == 0 && m > 12) continue;  // the generic passes go up to 4096 points
      benchmark::RegisterBenchmark(
          ("ours_" + std::string(kLevel[level]) + "/n=" + std::to_string(1 << m)).c_str(), ours, level, m);
    }
  }
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int m = kMinOrder; m <= kMaxOrder; ++m) {
    fftwf_destroy_plan(plans[m].plan);
    fftwf_free(plans[m].in);
    fftwf_free(plans[m].out);
  }
  // Either run may be absent, for example when a command-line filter excludes it; the ratio line
  // then reads n/a.
  const auto a = reporter.seconds.find("ours_sse41/n=4096"), b = reporter.seconds.find("fftw/n=4096");
  if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
    std::printf("RATIO cfft_4096_level4_vs_fftw %.3f\n", a->second / b->second);
  else
    std::printf("RATIO cfft_4096_level4_vs_fftw n/a\n");
  return 0;
}
