// One forward plus one inverse real FFT of 2^6 .. 2^20 points: ours at level 4 and
// level 1 (in place, with a caller's work area), FFTW's single-precision r2c/c2r
// (FFTW_MEASURE, planned once, out of place as FFTW prefers) and KissFFT's real
// transform, all on the same input. Each round trip returns its input: ours with a
// spec that scales the inverse by 1/N (as the convolution engine uses it), the peers
// with a scaling loop of their own. Prints a RATIO line per order and, last,
// RATIO rfft_4096_level4_vs_fftw <ours/fftw>.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fftr.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dsp.h"
#include "memory.h"
#include "rfft_spec.h"

namespace {

constexpr int kMinOrder = 6;
constexpr int kMaxOrder = 20;
// Indexed by the DSP_LEVEL_ values; the benchmarks keep the index in a case and turn it into a
// code only when they select a level.
constexpr int kLevelCode[DSP_LEVEL_COUNT] = {0x40, 0x41, 0x42, 0x43, 0x44};

// The order is also the seed, so every contender at one order gets the same samples, and so does
// every repetition.
std::vector<float> input(int order) {
  std::mt19937 rng(order);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(size_t{1} << order);
  for (float& f : v) f = d(rng);
  return v;
}

// One order at one level. The transform runs in place, so buf must hold the half spectrum as well
// as the signal: N + 2 floats for N / 2 + 1 complex bins, 66 floats for N = 64. work stays null
// when the spec asks for no work area.
struct ours_case {
  int level = 0;
  int order = 0;
  dsp_rfft_spec* spec = nullptr;
  float* buf = nullptr;
  uint8_t* work = nullptr;
};

void ours(benchmark::State& state, ours_case* c) {
  // Selected again on each run: main's set-up leaves the level of its last case selected, and the
  // benchmarks of both levels run in one process. It must match the level the spec was created
  // under.
  dsp_select_level_from_code(kLevelCode[c->level]);
  const std::vector<float> x = input(c->order);
  // Loaded once, outside the timed loop. Each round trip restores the signal, so the values
  // neither grow nor shrink from one iteration to the next.
  std::memcpy(c->buf, x.data(), x.size() * sizeof(float));
  for (auto _ : state) {
    dsp_rfft_forward_inplace(c->buf, c->spec, c->work);
    dsp_rfft_inverse_inplace(c->buf, c->spec, c->work);
    benchmark::ClobberMemory();
  }
  // A round trip counts its N points once, not once per direction.
  state.SetItemsProcessed(state.iterations() * (int64_t{1} << c->order));
}

// The plans are bound to x and spectrum when they are made, so both arrays must stay where they
// are until the plans are destroyed.
struct fftw_case {
  int order = 0;
  float* x = nullptr;
  fftwf_complex* spectrum = nullptr;
  fftwf_plan fwd = nullptr, inv = nullptr;
};

void fftw(benchmark::State& state, fftw_case* c) {
  const std::vector<float> x = input(c->order);
  // Has to come after planning, because FFTW_MEASURE overwrites the arrays while it tries out
  // algorithms.
  std::memcpy(c->x, x.data(), x.size() * sizeof(float));
  const float scale = 1.0f / static_cast<float>(x.size());
  for (auto _ : state) {
    fftwf_execute(c->fwd);
    // A c2r plan may destroy its input, so the forward plan has to refill the spectrum before each
    // inverse.
    fftwf_execute(c->inv);
    // The plans scale nothing; ours scales its inverse by 1/N, so do the same here.
    for (size_t i = 0; i < x.size(); ++i) c->x[i] *= scale;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t{1} << c->order));
}

struct kiss_case {
  int order = 0;
  kiss_fftr_cfg fwd = nullptr, inv = nullptr;
  std::vector<float> x;
  std::vector<kiss_fft_cpx> spectrum;
};

void kiss(benchmark::State& state, kiss_case* c) {
  // Gives x its N elements; main sizes only the spectrum.
  c->x = input(c->order);
  const float scale = 1.0f / static_cast<float>(c->x.size());
  for (auto _ : state) {
    kiss_fftr(c->fwd, c->x.data(), c->spectrum.data());
    kiss_fftri(c->inv, c->spectrum.data(), c->x.data());
    for (float& v : c->x) v *= scale;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t{1} << c->order));
}

// Keeps each benchmark's best time per iteration over its repetitions for the ratio
// lines: the machine is shared, and the minimum is the least disturbed run.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Skips aggregate rows such as mean and median, and runs without iterations, which would
      // divide by zero.
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
      const std::string key = r.run_name.function_name;
      // Total seconds over the iterations, whatever unit the console shows: 0.5 s over 1000
      // iterations is kept as 0.0005.
      const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
      auto it = seconds.find(key);
      if (it == seconds.end() || t < it->second) seconds[key] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

// Builds both the registered name and the key main looks up in the reporter's map, so the two
// can't drift apart: order 12 gives "fftw/N=4096".
std::string name(const char* who, int order) { return std::string(who) + "/N=" + std::to_string(1 << order); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<ours_case> ours_cases;
  // Indexed directly by order, so the entries below kMinOrder stay empty. The benchmarks hold
  // pointers to the elements, so the vectors must not be resized once registration starts.
  std::vector<fftw_case> fftw_cases(kMaxOrder + 1);
  std::vector<kiss_case> kiss_cases(kMaxOrder + 1);
  ours_cases.reserve(2 * (kMaxOrder + 1));
  for (int order = kMinOrder; order <= kMaxOrder; ++order) {
    const size_t N = size_t{1} << order;
    // Registration relies on this sequence: for each order, the level 4 case is pushed first and
    // the level 1 case second.
    for (int level : {DSP_LEVEL_SSE41, DSP_LEVEL_SSE2}) {
      dsp_select_level_from_code(kLevelCode[level]);
      ours_case c;
      c.level = level;
      c.order = order;
      if (dsp_rfft_create(&c.spec, order, DSP_RFFT_SCALE_INVERSE, 0) != DSP_OK) return 1;
      int32_t bytes = 0;
      dsp_rfft_work_size(c.spec, &bytes);
      // The byte count is passed as 32 bits; the largest order needs 4,194,312 bytes, well within
      // range.
      c.buf = static_cast<float*>(dsp_mem_alloc(static_cast<int32_t>((N + 2) * sizeof(float))));
      c.work = bytes > 0 ? static_cast<uint8_t*>(dsp_mem_alloc(bytes)) : nullptr;
      ours_cases.push_back(c);
    }
    fftw_case& f = fftw_cases[order];
    f.order = order;
    f.x = fftwf_alloc_real(N);
    f.spectrum = fftwf_alloc_complex(N / 2 + 1);
    f.fwd = fftwf_plan_dft_r2c_1d(static_cast<int>(N), f.x, f.spectrum, FFTW_MEASURE);
    f.inv = fftwf_plan_dft_c2r_1d(static_cast<int>(N), f.spectrum, f.x, FFTW_MEASURE);
    kiss_case& k = kiss_cases[order];
    k.order = order;
    // The second argument picks the direction, 0 for forward and 1 for inverse; with null memory
    // arguments the library allocates the state itself.
    k.fwd = kiss_fftr_alloc(static_cast<int>(N), 0, nullptr, nullptr);
    k.inv = kiss_fftr_alloc(static_cast<int>(N), 1, nullptr, nullptr);
    k.spectrum.resize(N / 2 + 1);
  }
  // Walks ours_cases in the order it was filled: order 6 takes entries 0 and 1, order 7 takes 2
  // and 3.
  size_t idx = 0;
  for (int order = kMinOrder; order <= kMaxOrder; ++order) {
    benchmark::RegisterBenchmark(name("ours_level4", order).c_str(), ours, &ours_cases[idx++]);
    benchmark::RegisterBenchmark(name("ours_level1", order).c_str(), ours, &ours_cases[idx++]);
    benchmark::RegisterBenchmark(name("fftw", order).c_str(), fftw, &fftw_cases[order]);
    benchmark::RegisterBenchmark(name("kissfft", order).c_str(), kiss, &kiss_cases[order]);
  }
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int order = kMinOrder; order <= kMaxOrder; ++order) {
    auto& s = reporter.seconds;
    const auto o4 = s.find(name("ours_level4", order)), o1 = s.find(name("ours_level1", order));
    const auto f = s.find(name("fftw", order)), k = s.find(name("kissfft", order));
    // A filter on the command line can leave runs out; an order lacking one of its four times gets
    // no line.
    if (o4 == s.end() || o1 == s.end() || f == s.end() || k == s.end()) continue;
    std::printf("RATIO rfft_%d_level4_vs_fftw %.3f  level1_vs_fftw %.3f  level4_vs_kissfft %.3f  level1_vs_kissfft %.3f\n",
                1 << order, o4->second / f->second, o1->second / f->second, o4->second / k->second,
                o1->second / k->second);
  }
  // Needs only two of the four runs at order 12, so this ratio can appear even when the 4096 line
  // above was skipped.
  const auto a = reporter.seconds.find(name("ours_level4", 12)), b = reporter.seconds.find(name("fftw", 12));
  if (a != reporter.seconds.end() && b != reporter.seconds.end())
    std::printf("RATIO rfft_4096_level4_vs_fftw %.3f\n", a->second / b->second);
  else
    std::printf("RATIO rfft_4096_level4_vs_fftw n/a\n");
  for (ours_case& c : ours_cases) {
    // Each spec is destroyed under the level it was created with.
    dsp_select_level_from_code(kLevelCode[c.level]);
    dsp_rfft_destroy(c.spec);
    dsp_mem_free(c.buf);
    if (c.work) dsp_mem_free(c.work);
  }
  for (int order = kMinOrder; order <= kMaxOrder; ++order) {
    // Plans go before the arrays they point to.
    fftwf_destroy_plan(fftw_cases[order].fwd);
    fftwf_destroy_plan(fftw_cases[order].inv);
    fftwf_free(fftw_cases[order].x);
    fftwf_free(fftw_cases[order].spectrum);
    kiss_fftr_free(kiss_cases[order].fwd);
    kiss_fftr_free(kiss_cases[order].inv);
  }
  return 0;
}
