// The engine's four launched kernels through their launchers (configure, set up the arguments, launch: the grid
// loop of the CPU device) beside a plain loop over the same device buffers, at the sizes of the engine's launches
// at 8192 taps (b = 2048, B = 2049, P = 4): the products over P x B elements, the top level of the tree sum over
// 2 x B, the copy into a ring slot and the overlap-add over b. Before timing, each launcher's result is checked
// against its plain loop's, bit for bit.
//
// Repetitions run in random order, so that both sides see the same load; each side's median is compared. The
// last lines are RATIO kernel_<name>_vs_loop <launcher time / loop time>, complex_mul first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cuda_functions.h"
#include "noise.h"
#include "plain_loops.h"

namespace {

constexpr int kBlock = 2048;
constexpr int kBins = kBlock + 1;
constexpr int kPartitions = 4;
constexpr int kProducts = kPartitions * kBins;
constexpr int kTopLevelSum = 2 * kBins;

template <class T>
T* device_copy_of(const std::vector<T>& host) {
  void* block = nullptr;
  if (cudaMalloc(&block, host.size() * sizeof(T)) != cudaSuccess) return nullptr;
  cudaMemcpy(block, host.data(), host.size() * sizeof(T), cudaMemcpyHostToDevice);
  return static_cast<T*>(block);
}

std::vector<float2> complex_noise(size_t n, unsigned seed) {
  const std::vector<float> parts = noise(2 * n, seed);
  std::vector<float2> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = make_float2(parts[2 * i], parts[2 * i + 1]);
  return v;
}

// The device buffers both sides work on: inputs, and one output each for the self-check.
struct Buffers {
  Buffers() {
    cudaStreamCreate(&stream);
    a = device_copy_of(complex_noise(kProducts, 1));
    c = device_copy_of(complex_noise(kProducts, 2));
    d = device_copy_of(std::vector<float2>(kProducts));
    x = device_copy_of(noise(2 * kBlock, 3));
    y = device_copy_of(noise(2 * kBlock, 4));
    z = device_copy_of(std::vector<float>(2 * kBlock));
  }
  cudaStream_t stream = nullptr;
  float2 *a, *c, *d;
  float *x, *y, *z;
};

Buffers& buffers() {
  static Buffers b;
  return b;
}

// Each kernel as its launcher runs it and as its plain loop does, on the same buffers.
struct Case {
  const char* name;
  void (*launcher)(Buffers&);
  void (*loop)(Buffers&);
  size_t output_bytes;  // of the output: the start of d, of a (in place) or of z (real)
  bool complex_output;
  bool in_place;
};

const Case kCases[] = {
    {"complex_mul",
     [](Buffers& b) { launch_complex_mul_vector(b.a, b.c, b.d, kProducts, b.stream); },
     [](Buffers& b) { plain_complex_mul(b.a, b.c, b.d, kProducts); }, kProducts * sizeof(float2), true, false},
    // The sum adds onto its destination: each run adds the second half onto the first half again, the same
    // work every time, from the same inputs when the self-check runs.
    {"complex_add_in_place",
     [](Buffers& b) { launch_complex_add_vector_in_place(b.a, b.a + kTopLevelSum, kTopLevelSum, b.stream); },
     [](Buffers& b) { plain_complex_add_in_place(b.a, b.a + kTopLevelSum, kTopLevelSum); },
     kTopLevelSum * sizeof(float2), true, true},
    {"copy", [](Buffers& b) { launch_global_device_copy(b.x, b.z, kBlock); },
     [](Buffers& b) { plain_copy(b.x, b.z, kBlock); }, kBlock * sizeof(float), false, false},
    {"add_mul_scalar",
     [](Buffers& b) { launch_global_device_add_vector_mul_scalar(b.x, b.y + kBlock, b.z, 1.0f / 4096, kBlock); },
     [](Buffers& b) { plain_add_mul_scalar(b.x, b.y + kBlock, b.z, 1.0f / 4096, kBlock); }, kBlock * sizeof(float),
     false, false},
};

// Runs both sides once from the same inputs; true when their outputs are the same bits.
bool same_results(const Case& k) {
  Buffers& b = buffers();
  struct Saved {
    void* device;
    std::vector<unsigned char> bytes;
  };
  std::vector<Saved> inputs = {{b.a, std::vector<unsigned char>(kProducts * sizeof(float2))},
                               {b.c, std::vector<unsigned char>(kProducts * sizeof(float2))},
                               {b.x, std::vector<unsigned char>(2 * kBlock * sizeof(float))},
                               {b.y, std::vector<unsigned char>(2 * kBlock * sizeof(float))}};
  for (Saved& s : inputs) cudaMemcpy(s.bytes.data(), s.device, s.bytes.size(), cudaMemcpyDeviceToHost);
  void* output = k.complex_output ? static_cast<void*>(k.in_place ? b.a : b.d) : static_cast<void*>(b.z);
  std::vector<unsigned char> results[2];
  for (int side = 0; side < 2; ++side) {
    for (Saved& s : inputs) cudaMemcpy(s.device, s.bytes.data(), s.bytes.size(), cudaMemcpyHostToDevice);
    (side == 0 ? k.launcher : k.loop)(b);
    results[side].resize(k.output_bytes);
    cudaMemcpy(results[side].data(), output, k.output_bytes, cudaMemcpyDeviceToHost);
  }
  for (Saved& s : inputs) cudaMemcpy(s.device, s.bytes.data(), s.bytes.size(), cudaMemcpyHostToDevice);
  return results[0] == results[1];
}

void BM_kernel(benchmark::State& state, const Case* k, bool launcher) {
  Buffers& b = buffers();
  void (*run)(Buffers&) = launcher ? k->launcher : k->loop;
  for (auto _ : state) {
    run(b);
    benchmark::ClobberMemory();
  }
}

// Median of each benchmark's repetitions.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  double median(const std::string& name) {
    std::vector<double>& t = times[name];
    if (t.empty()) return 0.0;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }
  std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  bool identical = true;
  for (const Case& k : kCases) {
    const bool same = same_results(k);
    std::printf("self-check %s: %s\n", k.name, same ? "launcher and loop give the same bits" : "RESULTS DIFFER");
    identical = identical && same;
    benchmark::RegisterBenchmark((std::string("launcher/") + k.name).c_str(), BM_kernel, &k, true);
    benchmark::RegisterBenchmark((std::string("loop/") + k.name).c_str(), BM_kernel, &k, false);
  }
  // Repetitions in random order unless the command line says otherwise (later flags win).
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=15";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char quiet[] = "--benchmark_report_aggregates_only=false";
  args.insert(args.begin() + 1, {repetitions, interleave, quiet});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  for (const Case& k : kCases) {
    const double ours = recorder.median(std::string("launcher/") + k.name);
    const double peer = recorder.median(std::string("loop/") + k.name);
    if (ours > 0 && peer > 0) std::printf("RATIO kernel_%s_vs_loop %.3f\n", k.name, ours / peer);
  }
  return identical ? 0 : 1;
}
