// CPU time the engine spends per second of stereo 48 kHz audio (all threads of the process, from getrusage),
// against zita-convolver convolving the same FIR in the same run.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gpu_convolution_engine.h"
#include "installation.h"

namespace {

constexpr int kRate = 48000;
constexpr int kHostBlock = 512;

double calling_thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + 1e-9 * now.tv_nsec;
}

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

void report(benchmark::State& state, const std::string& name, double cpu_seconds, double audio_seconds) {
  const double ratio = cpu_seconds / audio_seconds;
  state.counters["cpu_s_per_audio_s"] = ratio;
  cpu_per_audio_second[name] = ratio;
}

void BM_engine(benchmark::State& state) {
  const int taps = static_cast<int>(state.range(0));
  const int block = taps / 4;
  gpu_convolution_engine* engine = nullptr;
  HANDLE thread = nullptr;
  DWORD id = 0;
  if (!create_gpu_convolution_engine(&engine, &thread, &id, 2, block)) {
    state.SkipWithError("engine not created");
    return;
  }
  while (engine->disabled && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) std::this_thread::yield();
  if (engine->disabled) {
    state.SkipWithError("engine not serving");
    return;
  }
  std::vector<float> h0 = noise(taps, 1), h1 = noise(taps, 2);
  float* ir[] = {h0.data(), h1.data()};
  engine->load_ir_data(ir, taps);

  std::vector<float> in0 = noise(kRate, 3), in1 = noise(kRate, 4), out0(kRate), out1(kRate);
  auto feed = [&](int at) {
    float* in[] = {in0.data() + at, in1.data() + at};
    float* out[] = {out0.data() + at, out1.data() + at};
    engine->process(in, out, kHostBlock);
  };
  // The upload of the response (with its reallocation and plans) happens at the first block; keep it out of the
  // measurement, as zita's impdata_create is.
  for (int at = 0; at < 2 * block; at += kHostBlock) feed(0);
  while (engine->busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // As fast as the engine goes: when it is late, process waits for it in 1 ms sleeps, as in a host.
  double cpu = 0.0, audio = 0.0, feeder = 0.0;
  for (auto _ : state) {
    const double start = process_cpu_seconds(), feeder_start = calling_thread_cpu_seconds();
    for (int at = 0; at + kHostBlock <= kRate; at += kHostBlock) feed(at);
    cpu += process_cpu_seconds() - start;
    feeder += calling_thread_cpu_seconds() - feeder_start;
    audio += 1.0;
    benchmark::DoNotOptimize(out0.data());
  }
  // The audio thread's own share (copies, swaps, its waits for a late engine); the rest is the engine thread.
  state.counters["audio_thread_share"] = cpu > 0.0 ? feeder / cpu : 0.0;
  report(state, "engine_" + std::to_string(taps), cpu, audio);
  engine->trigger_kill();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  delete engine;
}

void BM_zita(benchmark::State& state) {
  const int taps = static_cast<int>(state.range(0));
  // The engine's own scheme: uniform partitions of its block length (within zita's limit on the quantum), so
  // both run the same FFT sizes and partition counts on the same FIR.
  const unsigned quantum = std::min<unsigned>(taps / 4, Convproc::MAXQUANT);
  Convproc convolver;
  if (convolver.configure(2, 2, taps, quantum, quantum, quantum, 0.0f) != 0) {
    state.SkipWithError("zita configure failed");
    return;
  }
  std::vector<float> h0 = noise(taps, 1), h1 = noise(taps, 2);
  convolver.impdata_create(0, 0, 1, h0.data(), 0, taps);
  convolver.impdata_create(1, 1, 1, h1.data(), 0, taps);
  if (convolver.start_process(0, SCHED_OTHER) != 0) {
    state.SkipWithError("zita start failed");
    return;
  }
  std::vector<float> in0 = noise(kRate, 3), in1 = noise(kRate, 4), out0(kRate), out1(kRate);
  double cpu = 0.0, audio = 0.0;
  for (auto _ : state) {
    const double start = process_cpu_seconds();
    for (unsigned at = 0; at + quantum <= static_cast<unsigned>(kRate); at += quantum) {
      std::copy_n(in0.data() + at, quantum, convolver.inpdata(0));
      std::copy_n(in1.data() + at, quantum, convolver.inpdata(1));
      convolver.process(true);
      std::copy_n(convolver.outdata(0), quantum, out0.data() + at);
      std::copy_n(convolver.outdata(1), quantum, out1.data() + at);
    }
    cpu += process_cpu_seconds() - start;
    audio += static_cast<double>(kRate / quantum * quantum) / kRate;
    benchmark::DoNotOptimize(out0.data());
  }
  report(state, "zita_" + std::to_string(taps), cpu, audio);
  convolver.stop_process();
  while (!convolver.check_stop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  convolver.cleanup();
}

BENCHMARK(BM_engine)->Arg(8192)->Arg(65536)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_zita)->Arg(8192)->Arg(65536)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  installation install;  // a root folder of its own, laid out as the engine thread expects
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int taps : {8192, 65536}) {
    const auto ours = cpu_per_audio_second.find("engine_" + std::to_string(taps));
    const auto peer = cpu_per_audio_second.find("zita_" + std::to_string(taps));
    if (ours != cpu_per_audio_second.end() && peer != cpu_per_audio_second.end())
      std::printf("engine_%d: %.4f s, zita: %.4f s of CPU per second of stereo audio\n", taps, ours->second,
                  peer->second);
  }
  const auto ours = cpu_per_audio_second.find("engine_8192");
  const auto peer = cpu_per_audio_second.find("zita_8192");
  if (ours == cpu_per_audio_second.end() || peer == cpu_per_audio_second.end() || peer->second <= 0.0) {
    std::printf("RATIO engine_8192_vs_zita nan\n");
    return 1;
  }
  std::printf("RATIO engine_8192_vs_zita %.3f\n", ours->second / peer->second);
  return 0;
}
