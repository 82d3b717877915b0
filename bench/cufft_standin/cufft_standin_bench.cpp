// The FFT stand-in against FFTW called directly with its best plan (FFTW_MEASURE) for the same length and
// placement: the forward + inverse pair out of place (the engine's inverse transform), and the forward transform
// in place on an aligned array and on an array 8 bytes past alignment (the engine's ring slots, every other one of
// which lies so). The stand-in's measured plans are waited for first, so the steady state is compared.
//
// Each is timed hot (the same transform again and again) and cold: before each transform the caches are filled
// with other memory, as the engine meets its transforms once per block after other work has run.
//
// Lines RATIO cufft_standin_4096_vs_fftw, cufft_standin_4096_in_place_vs_fftw and
// cufft_standin_4096_in_place_offset_vs_fftw (stand-in time / FFTW time), each also with the suffix _cold; and
// cufft_standin_4096_in_place_vs_out_of_place(_cold): the stand-in's in-place forward transforms, both alignments
// in turn as in the engine, over its out-of-place forward transform.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cuda_runtime.h>
#include <cufft.h>
#include <cufft_test.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

void fill(float* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>((i * 7919) % 1000) / 500.0f - 1.0f;
}

size_t floats_for(int n) { return 2 * static_cast<size_t>(n / 2 + 1); }

// Where the transforms read and write.
enum Placement { kOutOfPlace, kOutOfPlaceForward, kInPlace, kInPlaceOffset, kInPlaceAlternating };
constexpr int kOffsetFloats = 2;  // 8 bytes

// Device memory holding every placement's arrays, at least 16-byte aligned.
struct Arrays {
  explicit Arrays(int n) : floats(floats_for(n)) {
    cudaMalloc(reinterpret_cast<void**>(&x), n * sizeof(float));
    cudaMalloc(reinterpret_cast<void**>(&y), n * sizeof(float));
    cudaMalloc(reinterpret_cast<void**>(&X), floats * sizeof(float));
    cudaMalloc(reinterpret_cast<void**>(&slots), (2 * floats + kOffsetFloats) * sizeof(float));
    fill(x, n);
  }
  ~Arrays() {
    for (void* p : {static_cast<void*>(x), static_cast<void*>(y), static_cast<void*>(X), static_cast<void*>(slots)})
      cudaFree(p);
  }
  // An aligned slot and one 8 bytes past alignment, as two neighbouring ring slots of the engine lie.
  float* slot(int k) const { return k == 0 ? slots : slots + floats + kOffsetFloats; }
  size_t floats;
  float *x = nullptr, *y = nullptr, *X = nullptr, *slots = nullptr;
};

// Reads more memory than the caches hold, so that what a transform touches next comes from memory.
void fill_caches_with_other_memory() {
  static std::vector<float> other(std::size_t{48} << 18);  // 48 MiB
  float sum = 0.0f;
  for (std::size_t i = 0; i < other.size(); i += 16) sum += other[i];
  benchmark::DoNotOptimize(sum);
}

// Times `transform` hot, or cold with the caches filled before each call; `prepare` runs untimed before each.
void time_transform(benchmark::State& state, bool cold, const std::function<void()>& prepare,
                    const std::function<void()>& transform) {
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    prepare();
    if (cold) fill_caches_with_other_memory();
    const auto start = clock::now();
    transform();
    state.SetIterationTime(std::chrono::duration<double>(clock::now() - start).count());
  }
}

void wait_for_measured_plans() {
  while (tessary_cufft_planning_pending() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void BM_Standin(benchmark::State& state, Placement placement, bool cold) {
  const int n = static_cast<int>(state.range(0));
  Arrays a(n);
  cufftHandle forward = 0, inverse = 0;
  if (cufftPlan1d(&forward, n, CUFFT_R2C, 1) != CUFFT_SUCCESS || cufftPlan1d(&inverse, n, CUFFT_C2R, 1) != CUFFT_SUCCESS) {
    state.SkipWithError("plan");
    return;
  }
  wait_for_measured_plans();
  auto* X = reinterpret_cast<cufftComplex*>(a.X);
  const bool in_place = placement != kOutOfPlace && placement != kOutOfPlaceForward;
  int k = 0;
  float* slot = nullptr;
  // A transform in place consumes its input: each gets a fresh one.
  auto prepare = [&] {
    if (!in_place) return;
    slot = a.slot(placement == kInPlace ? 0 : placement == kInPlaceOffset ? 1 : (k++ & 1));
    fill(slot, n);
  };
  time_transform(state, cold, prepare, [&] {
    if (in_place) {
      cufftExecR2C(forward, slot, reinterpret_cast<cufftComplex*>(slot));
      return;
    }
    cufftExecR2C(forward, a.x, X);
    if (placement == kOutOfPlace) cufftExecC2R(inverse, X, a.y);
  });
  cufftDestroy(forward);
  cufftDestroy(inverse);
}

void BM_Fftw(benchmark::State& state, Placement placement, bool cold) {
  const int n = static_cast<int>(state.range(0));
  Arrays a(n);
  fftwf_plan forward = nullptr, inverse = nullptr;
  auto* X = reinterpret_cast<fftwf_complex*>(a.X);
  float* slot = a.slot(placement == kInPlaceOffset ? 1 : 0);
  // Planned on the benchmark's own arrays, which measuring overwrites, so the input is filled afterwards.
  if (placement == kOutOfPlace) {
    forward = fftwf_plan_dft_r2c_1d(n, a.x, X, FFTW_MEASURE);
    inverse = fftwf_plan_dft_c2r_1d(n, X, a.y, FFTW_MEASURE);
  } else {
    forward = fftwf_plan_dft_r2c_1d(n, slot, reinterpret_cast<fftwf_complex*>(slot), FFTW_MEASURE);
  }
  fill(a.x, n);
  time_transform(
      state, cold, [&] { if (placement != kOutOfPlace) fill(slot, n); },
      [&] {
        fftwf_execute(forward);
        if (inverse) fftwf_execute(inverse);
      });
  fftwf_destroy_plan(forward);
  if (inverse) fftwf_destroy_plan(inverse);
}

class Recorder : public benchmark::ConsoleReporter {
 public:
  // Fastest repetition of each: the machine is shared, and load only ever adds time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      auto it = times.find(name);
      if (it == times.end() || r.GetAdjustedRealTime() < it->second) times[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  struct Case {
    const char* name;
    void (*run)(benchmark::State&, Placement, bool);
    Placement placement;
  };
  const Case cases[] = {
      {"BM_Standin", BM_Standin, kOutOfPlace},
      {"BM_Fftw", BM_Fftw, kOutOfPlace},
      {"BM_StandinForward", BM_Standin, kOutOfPlaceForward},
      {"BM_StandinInPlace", BM_Standin, kInPlace},
      {"BM_FftwInPlace", BM_Fftw, kInPlace},
      {"BM_StandinInPlaceOffset", BM_Standin, kInPlaceOffset},
      {"BM_FftwInPlaceOffset", BM_Fftw, kInPlaceOffset},
      {"BM_StandinInPlaceAlternating", BM_Standin, kInPlaceAlternating},
  };
  // Each length's transforms side by side, so that both see the same load; cold only at the engine's 8192 taps.
  for (int n = 256; n <= 65536; n *= 2) {
    for (const Case& c : cases) {
      benchmark::RegisterBenchmark(c.name, c.run, c.placement, false)->Arg(n)->UseManualTime();
      if (n == 4096)
        benchmark::RegisterBenchmark((std::string(c.name) + "Cold").c_str(), c.run, c.placement, true)
            ->Arg(n)
            ->UseManualTime()
            ->Iterations(200);
    }
  }
  // Three repetitions in random order unless the command line says otherwise (later flags win).
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=3";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions, interleave});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  int status = 0;
  auto ratio = [&](const std::string& label, const std::string& ours, const std::string& peer) {
    const auto o = recorder.times.find(ours + "/4096");
    const auto p = recorder.times.find(peer + "/4096");
    if (o == recorder.times.end() || p == recorder.times.end() || p->second <= 0) {
      std::printf("RATIO %s nan\n", label.c_str());
      status = 1;
      return;
    }
    std::printf("RATIO %s %.3f\n", label.c_str(), o->second / p->second);
  };
  for (const std::string cold : {"", "Cold"}) {
    const std::string suffix = cold.empty() ? "" : "_cold";
    ratio("cufft_standin_4096_vs_fftw" + suffix, "BM_Standin" + cold, "BM_Fftw" + cold);
    ratio("cufft_standin_4096_in_place_vs_fftw" + suffix, "BM_StandinInPlace" + cold, "BM_FftwInPlace" + cold);
    ratio("cufft_standin_4096_in_place_offset_vs_fftw" + suffix, "BM_StandinInPlaceOffset" + cold,
          "BM_FftwInPlaceOffset" + cold);
    ratio("cufft_standin_4096_in_place_vs_out_of_place" + suffix, "BM_StandinInPlaceAlternating" + cold,
          "BM_StandinForward" + cold);
  }
  return status;
}
