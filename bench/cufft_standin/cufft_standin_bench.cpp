// The FFT stand-in's forward + inverse pair against the same pair called on FFTW directly.
// Last line: RATIO cufft_standin_4096_vs_fftw <stand-in time / FFTW time>.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cuda_runtime.h>
#include <cufft.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

void fill(float* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>((i * 7919) % 1000) / 500.0f - 1.0f;
}

// Out of place on device blocks, as the engine's inverse transform runs.
void BM_Standin(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const size_t spectrum = static_cast<size_t>(n / 2 + 1);
  float* x = nullptr;
  float* y = nullptr;
  cufftComplex* X = nullptr;
  cudaMalloc(reinterpret_cast<void**>(&x), n * sizeof(float));
  cudaMalloc(reinterpret_cast<void**>(&y), n * sizeof(float));
  cudaMalloc(reinterpret_cast<void**>(&X), spectrum * sizeof(cufftComplex));
  fill(x, n);
  cufftHandle forward = 0, inverse = 0;
  if (cufftPlan1d(&forward, n, CUFFT_R2C, 1) != CUFFT_SUCCESS || cufftPlan1d(&inverse, n, CUFFT_C2R, 1) != CUFFT_SUCCESS) {
    state.SkipWithError("plan");
  }
  for (auto _ : state) {
    cufftExecR2C(forward, x, X);
    cufftExecC2R(inverse, X, y);
    benchmark::DoNotOptimize(y[0]);
  }
  cufftDestroy(forward);
  cufftDestroy(inverse);
  cudaFree(x);
  cudaFree(y);
  cudaFree(X);
}

void BM_Fftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const size_t spectrum = static_cast<size_t>(n / 2 + 1);
  float* x = fftwf_alloc_real(n);
  float* y = fftwf_alloc_real(n);
  fftwf_complex* X = fftwf_alloc_complex(spectrum);
  fill(x, n);
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, x, X, FFTW_ESTIMATE);
  fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, X, y, FFTW_ESTIMATE);
  for (auto _ : state) {
    fftwf_execute(forward);
    fftwf_execute(inverse);
    benchmark::DoNotOptimize(y[0]);
  }
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(x);
  fftwf_free(y);
  fftwf_free(X);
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
  // Each length's pair side by side, so that both see the same load.
  for (int n = 256; n <= 65536; n *= 2) {
    benchmark::RegisterBenchmark("BM_Standin", BM_Standin)->Arg(n);
    benchmark::RegisterBenchmark("BM_Fftw", BM_Fftw)->Arg(n);
  }
  // Three repetitions unless the command line says otherwise (later flags win).
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=3";
  args.insert(args.begin() + 1, repetitions);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  const auto ours = recorder.times.find("BM_Standin/4096");
  const auto peer = recorder.times.find("BM_Fftw/4096");
  if (ours == recorder.times.end() || peer == recorder.times.end() || peer->second <= 0) {
    std::printf("RATIO cufft_standin_4096_vs_fftw nan\n");
    return 1;
  }
  std::printf("RATIO cufft_standin_4096_vs_fftw %.3f\n", ours->second / peer->second);
  return 0;
}
