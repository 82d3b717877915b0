// The whole plug-in against a linear-phase FIR equaliser from Debian's packages, both
// loaded through the same test host: 60 s of stereo 48 kHz audio in blocks of 512,
// five bands on. Reports the CPU time of all threads per second of audio and the
// audio thread's median and worst time per processReplacing call.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "installation.h"
#include "vst_host.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 512;
constexpr int kSeconds = 60;
constexpr const char* kPeer = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
// The normalised gains of the five bands in both plug-ins: a few dB up and down.
constexpr float kBandGains[5] = {0.7f, 0.35f, 0.65f, 0.3f, 0.7f};

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct result {
  double cpu_per_audio_second = 0, median_us = 0, worst_us = 0;
};
result tessary_result, peer_result;

// Runs the loaded plug-in over kSeconds of noise, one block at a time.
result run(tessary_host::vst_host& host) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<float> in_l(kBlock), in_r(kBlock), out_l(kBlock), out_r(kBlock);
  float* inputs[2] = {in_l.data(), in_r.data()};
  float* outputs[2] = {out_l.data(), out_r.data()};
  const int blocks = static_cast<int>(kSeconds * kRate / kBlock);
  std::vector<double> call_us;
  call_us.reserve(blocks);
  AEffect* fx = host.effect();
  const double cpu_start = cpu_seconds();
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < kBlock; ++i) in_l[i] = uniform(random), in_r[i] = uniform(random);
    const auto start = std::chrono::steady_clock::now();
    fx->processReplacing(fx, inputs, outputs, kBlock);
    call_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  result r;
  r.cpu_per_audio_second = (cpu_seconds() - cpu_start) / kSeconds;
  std::sort(call_us.begin(), call_us.end());
  r.median_us = call_us[call_us.size() / 2];
  r.worst_us = call_us.back();
  return r;
}

void report(benchmark::State& state, const result& r) {
  state.counters["cpu_s_per_audio_s"] = r.cpu_per_audio_second;
  state.counters["median_call_us"] = r.median_us;
  state.counters["worst_call_us"] = r.worst_us;
}

void prepare(tessary_host::vst_host& host) {
  host.set_sample_rate(kRate);
  host.set_block_size(kBlock);
  host.resume();
}

void BM_tessary_fir_8192(benchmark::State& state) {
  installation install("8192", "512");
  tessary_host::vst_host host;
  if (!host.load(TESSARY_PLUGIN_PATH)) {
    state.SkipWithError(host.error().c_str());
    return;
  }
  prepare(host);
  // Five peaking bands on, spread over the range.
  for (int band = 0; band < 5; ++band) {
    host.set_parameter(5 * band + 2, 1.0f);
    host.set_parameter(5 * band + 5, kBandGains[band]);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the worker designs the FIR
  for (auto _ : state) tessary_result = run(host);
  report(state, tessary_result);
}

void BM_peer_fir(benchmark::State& state) {
  if (!std::filesystem::exists(kPeer)) {
    state.SkipWithError("lsp-plugins-vst is not installed");
    return;
  }
  tessary_host::vst_host host;
  if (!host.load(kPeer)) {
    state.SkipWithError(host.error().c_str());
    return;
  }
  prepare(host);
  host.set_parameter(3, 0.4f);  // filter mode FIR
  const int first_band = 13, band_stride = 9;
  for (int band = 0; band < 5; ++band) {
    const int base = first_band + band_stride * (2 + 2 * band);  // five bands across the range
    host.set_parameter(base, 0.2f);                              // bell
    host.set_parameter(base + 6, kBandGains[band]);              // gain
  }
  for (auto _ : state) peer_result = run(host);
  report(state, peer_result);
}

BENCHMARK(BM_tessary_fir_8192)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_peer_fir)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("tessary: %.4f s CPU per s of audio, median %.1f us, worst %.1f us per call\n",
              tessary_result.cpu_per_audio_second, tessary_result.median_us, tessary_result.worst_us);
  std::printf("peer:    %.4f s CPU per s of audio, median %.1f us, worst %.1f us per call\n",
              peer_result.cpu_per_audio_second, peer_result.median_us, peer_result.worst_us);
  if (peer_result.cpu_per_audio_second > 0)
    std::printf("RATIO plugin_8192_vs_lsp_fir %.3f\n",
                tessary_result.cpu_per_audio_second / peer_result.cpu_per_audio_second);
  return 0;
}
