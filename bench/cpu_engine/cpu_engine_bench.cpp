// CPU time per second of stereo 48 kHz audio (all threads of the process, from getrusage): the processor-side
// engine against the GPU engine on the CPU device, both with blocks of L/2 and the same two-block response of L
// samples, so that both run transforms of L points over two partitions.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cpu_convolution_engine.h"
#include "dsp.h"
#include "gpu_convolution_engine.h"
#include "installation.h"

namespace {

constexpr int kRate = 48000;
constexpr int kHostBlock = 512;
constexpr int kLengths[] = {4096, 16384};

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::vector<float> noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = uniform(random);
  return v;
}

std::map<std::string, double> cpu_per_audio_second;

// Feeds one second of stereo audio in host blocks per iteration and records CPU seconds per audio second.
template <class Feed>
void measure(benchmark::State& state, const std::string& name, Feed feed) {
  double cpu = 0.0, audio = 0.0;
  for (auto _ : state) {
    const double start = process_cpu_seconds();
    for (int at = 0; at + kHostBlock <= kRate; at += kHostBlock) feed(at);
    cpu += process_cpu_seconds() - start;
    audio += static_cast<double>(kRate / kHostBlock * kHostBlock) / kRate;
  }
  const double ratio = cpu / audio;
  state.counters["cpu_s_per_audio_s"] = ratio;
  cpu_per_audio_second[name] = ratio;
}

struct signals {
  std::vector<float> h0, h1, in0, in1, out0, out1;
  explicit signals(int length)
      : h0(noise(length, 1)),
        h1(noise(length, 2)),
        in0(noise(kRate, 3)),
        in1(noise(kRate, 4)),
        out0(kRate),
        out1(kRate) {}
};

void BM_cpu_engine(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  signals s(length);
  cpu_convolution_engine engine(2, length);
  float* ir[] = {s.h0.data(), s.h1.data()};
  engine.load_awaiting_ir_to_device(ir, length);
  measure(state, "cpu_engine_" + std::to_string(length), [&](int at) {
    float* in[] = {s.in0.data() + at, s.in1.data() + at};
    float* out[] = {s.out0.data() + at, s.out1.data() + at};
    engine.process(in, out, kHostBlock);
    benchmark::DoNotOptimize(s.out0.data());
  });
}

void BM_gpu_engine(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const int block = length / 2;
  signals s(length);
  gpu_convolution_engine* engine = nullptr;
  HANDLE thread = nullptr;
  DWORD id = 0;
  if (!create_gpu_convolution_engine(&engine, &thread, &id, 2, block)) {
    state.SkipWithError("GPU engine not created");
    return;
  }
  while (engine->disabled && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) std::this_thread::yield();
  if (!engine->disabled) {
    float* ir[] = {s.h0.data(), s.h1.data()};
    engine->load_ir_data(ir, length);
    auto feed = [&](int at) {
      float* in[] = {s.in0.data() + at, s.in1.data() + at};
      float* out[] = {s.out0.data() + at, s.out1.data() + at};
      engine->process(in, out, kHostBlock);
      benchmark::DoNotOptimize(s.out0.data());
    };
    // The upload of the response happens at the engine thread's first wake; keep it out of the measurement.
    for (int at = 0; at < 2 * block; at += kHostBlock) feed(0);
    while (engine->busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    measure(state, "gpu_engine_" + std::to_string(length), feed);
  } else {
    state.SkipWithError("GPU engine not serving");
  }
  engine->trigger_kill();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  delete engine;
}

BENCHMARK(BM_cpu_engine)->Arg(4096)->Arg(16384)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_gpu_engine)->Arg(4096)->Arg(16384)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  installation install;  // a root folder of its own, laid out as the GPU engine's thread expects
  dsp_select_level();
  dsp_set_daz_mode(1);
  uint32_t saved_mask = 0;
  dsp_set_ftz_mode(1, &saved_mask);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int length : kLengths) {
    const auto ours = cpu_per_audio_second.find("cpu_engine_" + std::to_string(length));
    const auto peer = cpu_per_audio_second.find("gpu_engine_" + std::to_string(length));
    if (ours != cpu_per_audio_second.end() && peer != cpu_per_audio_second.end())
      std::printf("L = %d: cpu_engine %.4f s, gpu_engine %.4f s of CPU per second of stereo audio\n", length,
                  ours->second, peer->second);
  }
  const auto ours = cpu_per_audio_second.find("cpu_engine_4096");
  const auto peer = cpu_per_audio_second.find("gpu_engine_4096");
  if (ours == cpu_per_audio_second.end() || peer == cpu_per_audio_second.end() || peer->second <= 0.0) {
    std::printf("RATIO cpu_engine_4096_vs_gpu_engine nan\n");
    return 1;
  }
  std::printf("RATIO cpu_engine_4096_vs_gpu_engine %.3f\n", ours->second / peer->second);
  return 0;
}
