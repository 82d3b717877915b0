// The whole plug-in against a linear-phase FIR equaliser from Debian's packages, both loaded through the same test
// host, five bands on, stereo 48 kHz in host blocks of 512, on noise made before any timing.
//
// At equal FIR length: the peer's linear-phase mode convolves about 4096 taps (its response to an impulse spans
// samples 4096-8191, its latency is 6144), so the plug-in runs with `Latency` 4096 (a FIR of 4096 taps, engine
// blocks of 1024); the plug-in's default of 8192 taps is measured beside it. Each runs back to back (as fast as it
// goes: the plug-in's audio thread then meets the engine's 1 ms wait at every engine block) and paced at real time
// (a host block every 512/48000 s, as a host's audio thread calls; the engine is then never late). Reported: the
// CPU time of all threads per second of audio (the calling thread's only inside its calls, so a paced run's sleeps
// between calls are not counted), and the audio thread's median and worst time per processReplacing call.
//
// Last lines: RATIO plugin_4096_vs_lsp_fir (back to back), plugin_4096_vs_lsp_fir_paced, plugin_8192_vs_lsp_fir
// and plugin_8192_vs_lsp_fir_paced.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_calls.h"
#include "installation.h"
#include "noise.h"
#include "vst_host.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 512;
constexpr int kSecondsBackToBack = 60;
constexpr int kSecondsPaced = 10;
constexpr const char* kPeer = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
// The normalised gains of the five bands in both plug-ins: a few dB up and down.
constexpr float kBandGains[5] = {0.7f, 0.35f, 0.65f, 0.3f, 0.7f};

// Noise for the longest run, made once.
const std::vector<float>& input(int channel) {
  static const std::array<std::vector<float>, 2> channels = {
      noise(static_cast<size_t>(kSecondsBackToBack * kRate), 7, 0.5f),
      noise(static_cast<size_t>(kSecondsBackToBack * kRate), 8, 0.5f)};
  return channels[static_cast<size_t>(channel)];
}

void prepare(tessary_host::vst_host& host) {
  host.set_sample_rate(kRate);
  host.set_block_size(kBlock);
  host.resume();
}

// Runs the loaded plug-in over `seconds` of the noise and reports it.
void run(benchmark::State& state, tessary_host::vst_host& host, int seconds, bool paced) {
  std::vector<float> out_l(kBlock), out_r(kBlock);
  float* outputs[2] = {out_l.data(), out_r.data()};
  AEffect* fx = host.effect();
  auto call = [&](int at) {
    float* inputs[2] = {const_cast<float*>(input(0).data()) + at, const_cast<float*>(input(1).data()) + at};
    fx->processReplacing(fx, inputs, outputs, kBlock);
  };
  for (auto _ : state) {
    const host_calls r = run_host_calls(static_cast<int>(seconds * kRate), kBlock, kRate, paced, call);
    report_host_calls(state, r, kBlock, kRate);
  }
}

// The plug-in's FFT library improves its plans in the background after the engine starts; steady state is
// measured. It is the library the plug-in bound, so asking the same file finds the same instance.
void wait_for_fft_planning() {
  void* fft = dlopen(TESSARY_BUILD_DIR "/Resources/cufft32_30_14.dll", RTLD_NOW | RTLD_NOLOAD);
  if (fft == nullptr) return;
  using pending_fn = size_t (*)();
  if (auto pending = reinterpret_cast<pending_fn>(dlsym(fft, "tessary_cufft_planning_pending")))
    while (pending() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  dlclose(fft);
}

void BM_tessary(benchmark::State& state, const char* latency, bool paced) {
  installation install(latency, "512");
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
  // Feed the noise until the equalised signal comes out: the worker has designed the FIR and the engine has taken
  // it up.
  std::vector<float> out_l(kBlock), out_r(kBlock);
  float* outputs[2] = {out_l.data(), out_r.data()};
  AEffect* fx = host.effect();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool audible = false;
  for (int at = 0; !audible && std::chrono::steady_clock::now() < deadline; at = (at + kBlock) % (10 * kBlock)) {
    float* inputs[2] = {const_cast<float*>(input(0).data()) + at, const_cast<float*>(input(1).data()) + at};
    fx->processReplacing(fx, inputs, outputs, kBlock);
    for (float v : out_l) audible = audible || v != 0.0f;
  }
  if (!audible) {
    state.SkipWithError("the plug-in stayed silent");
    return;
  }
  wait_for_fft_planning();
  run(state, host, paced ? kSecondsPaced : kSecondsBackToBack, paced);
}

void BM_lsp_fir(benchmark::State& state, bool paced) {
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
  run(state, host, paced ? kSecondsPaced : kSecondsBackToBack, paced);
}

std::string name(const char* who, bool paced) { return std::string(who) + (paced ? "/paced" : "/back_to_back"); }

}  // namespace

int main(int argc, char** argv) {
  for (const bool paced : {false, true}) {
    for (const char* latency : {"4096", "8192"})
      register_host_calls(name((std::string("tessary_") + latency).c_str(), paced), BM_tessary, latency, paced);
    register_host_calls(name("lsp_fir", paced), BM_lsp_fir, paced);
  }
  median_recorder recorder;
  run_interleaved(argc, argv, recorder);

  const char* cpu = "cpu_ms_per_audio_s";
  for (const bool paced : {false, true}) {
    std::printf("%s, ms of CPU per second of audio (median call / worst call in us):\n",
                paced ? "paced at real time" : "back to back");
    for (const char* who : {"tessary_4096", "tessary_8192", "lsp_fir"}) {
      const std::string run = name(who, paced);
      std::printf("  %-13s %.3f (%.1f / %.1f)\n", who, recorder.median(run, cpu), recorder.median(run, "median_call_us"),
                  recorder.median(run, "worst_call_us"));
    }
  }
  for (const char* taps : {"4096", "8192"}) {
    for (const bool paced : {false, true}) {
      const std::string label = std::string("plugin_") + taps + "_vs_lsp_fir" + (paced ? "_paced" : "");
      print_cpu_ratio(recorder, label.c_str(), name((std::string("tessary_") + taps).c_str(), paced),
                      name("lsp_fir", paced));
    }
  }
  return 0;
}
