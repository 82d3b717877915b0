// The engine's CPU cost per second of stereo 48 kHz audio against zita-convolver convolving the same FIR in the
// same run, beside the arithmetic floor of the scheme.
//
// The host calls come in blocks of 512 samples, either back to back (as fast as the convolver goes: a late engine
// makes process wait in 1 ms sleeps, a late zita thread makes process(true) wait on its semaphore) or paced at real
// time (one host block every 512/48000 s, as a host's audio thread calls). The CPU time counted is that of every
// other thread of the process and the calling thread's inside its calls (so a paced run's sleeps between calls are
// not counted). Each run also reports the wall time of the host calls (median and worst), the median of the calls
// that hand a block over, the heap allocations per block (of the whole process, while it runs), and for the engine
// the waits its thread goes into per block (one is the event's).
//
// zita runs in two configurations:
// - inline: quantum = minpart = maxpart = b, so it starts no thread and convolves inside process, a block of b per
//   call; it does the same arithmetic without any hand-over;
// - threaded: host quantum 512, partitions of b (minpart = maxpart = b) convolved on zita's own thread: the
//   engine's scheme of P uniform partitions of b, transforms of 2b and a thread woken per block.
// zita plans its transforms with FFTW_MEASURE here, as the FFT stand-in does, so both run FFTW's measured plans.
// At 65536 taps the engine's partitions are b = 16384 samples; zita's largest partition is 8192 (its MAXPART), so
// there zita convolves 8 partitions of 8192 where the engine convolves 4 of 16384.
//
// The floor: per block and channel, one forward and one inverse real transform of 2b through the FFT stand-in and
// P x (b + 1) complex multiply-adds in a plain loop, all in cache; scaled to a second of stereo audio.
//
// Last lines: RATIO engine_8192_vs_zita_threaded, engine_8192_vs_zita_threaded_paced, engine_8192_vs_zita (the
// inline figure), engine_8192_vs_floor and engine_8192_vs_floor_paced.
#include <benchmark/benchmark.h>
#include <cufft_test.h>
#include <sched.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "gpu_convolution_engine.h"
#include "host_calls.h"
#include "installation.h"
#include "noise.h"

namespace {

constexpr int kRate = 48000;
constexpr int kHostBlock = 512;
constexpr int kChannels = 2;
constexpr int kPartitions = 4;
constexpr int kSecondsBackToBack = 10;
constexpr int kSecondsPaced = 5;
constexpr int kTaps[] = {4096, 8192, 65536};

// The input, the response and the output buffers of one run, made before any timing.
struct Signals {
  Signals(int taps, int seconds)
      : ir{noise(taps, 1), noise(taps, 2)},
        in{noise(static_cast<size_t>(seconds) * kRate, 3), noise(static_cast<size_t>(seconds) * kRate, 4)},
        out{std::vector<float>(in[0].size()), std::vector<float>(in[0].size())} {}
  std::vector<float> ir[kChannels], in[kChannels], out[kChannels];
};

// Voluntary context switches of one thread of this process so far: each is a wait it went into.
long voluntary_switches(DWORD thread_id) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread_id) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// Runs the host calls and reports them. Every `handover_every`-th call ends a convolver block and hands it over.
void run_and_report(benchmark::State& state, int samples, int block, bool paced, int handover_every,
                    const std::function<void(int)>& call) {
  const host_calls r = run_host_calls(samples, block, kRate, paced, call, heap_allocations);
  report_host_calls(state, r, block, kRate);
  std::vector<double> handover_us;
  for (size_t k = handover_every - 1; k < r.call_us.size(); k += handover_every) handover_us.push_back(r.call_us[k]);
  state.counters["median_handover_call_us"] = median_of(handover_us);
  state.counters["allocations_per_block"] =
      handover_us.empty() ? 0.0 : static_cast<double>(r.counted) / static_cast<double>(handover_us.size());
}

// The FFT stand-in improves its plans in the background after the first ones are made; steady state is measured.
void wait_for_fft_planning() {
  while (tessary_cufft_planning_pending() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void BM_engine(benchmark::State& state, int taps, bool paced) {
  const int block = taps / kPartitions;
  const int seconds = paced ? kSecondsPaced : kSecondsBackToBack;
  Signals signals(taps, seconds);
  gpu_convolution_engine* engine = nullptr;
  HANDLE thread = nullptr;
  DWORD id = 0;
  if (!create_gpu_convolution_engine(&engine, &thread, &id, kChannels, block)) {
    state.SkipWithError("engine not created");
    return;
  }
  while (engine->disabled && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) std::this_thread::yield();
  if (engine->disabled) {
    state.SkipWithError("engine not serving");
    return;
  }
  float* ir[] = {signals.ir[0].data(), signals.ir[1].data()};
  engine->load_ir_data(ir, taps);
  auto feed = [&](int at) {
    float* in[] = {signals.in[0].data() + at, signals.in[1].data() + at};
    float* out[] = {signals.out[0].data() + at, signals.out[1].data() + at};
    engine->process(in, out, kHostBlock);
  };
  // The upload of the response (with its reallocation) happens at the first block; keep it out of the
  // measurement, as zita's impdata_create is.
  for (int at = 0; at < 2 * block; at += kHostBlock) feed(0);
  while (engine->busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  wait_for_fft_planning();

  const long switches_start = voluntary_switches(id);
  for (auto _ : state) run_and_report(state, seconds * kRate, kHostBlock, paced, block / kHostBlock, feed);
  state.counters["engine_thread_waits_per_block"] =
      static_cast<double>(voluntary_switches(id) - switches_start) / (static_cast<double>(seconds) * kRate / block);
  engine->trigger_kill();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  delete engine;
}

// zita with partitions of `partition` samples, called once per `quantum` samples.
void BM_zita(benchmark::State& state, int taps, unsigned quantum, unsigned partition, bool paced) {
  const int seconds = paced ? kSecondsPaced : kSecondsBackToBack;
  Signals signals(taps, seconds);
  Convproc convolver;
  convolver.set_options(Convproc::OPT_FFTW_MEASURE);
  if (convolver.configure(kChannels, kChannels, taps, quantum, partition, partition, 0.0f) != 0) {
    state.SkipWithError("zita configure failed");
    return;
  }
  for (int c = 0; c < kChannels; ++c) convolver.impdata_create(c, c, 1, signals.ir[c].data(), 0, taps);
  if (convolver.start_process(0, SCHED_OTHER) != 0) {
    state.SkipWithError("zita start failed");
    return;
  }
  auto feed = [&](int at) {
    for (int c = 0; c < kChannels; ++c) std::copy_n(signals.in[c].data() + at, quantum, convolver.inpdata(c));
    convolver.process(true);
    for (int c = 0; c < kChannels; ++c) std::copy_n(convolver.outdata(c), quantum, signals.out[c].data() + at);
  };
  const int handover_every = std::max<int>(1, static_cast<int>(partition / quantum));
  for (auto _ : state) run_and_report(state, seconds * kRate, static_cast<int>(quantum), paced, handover_every, feed);
  convolver.stop_process();
  while (!convolver.check_stop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  convolver.cleanup();
}

// sum = the sum over the partitions of a[k] x c[k] (complex), as a plain loop.
void multiply_add_partitions(const cufftComplex* __restrict a, const cufftComplex* __restrict c,
                             cufftComplex* __restrict sum, int partitions, int bins) {
  for (int i = 0; i < bins; ++i) sum[i] = make_float2(0.0f, 0.0f);
  for (int k = 0; k < partitions; ++k, a += bins, c += bins) {
    for (int i = 0; i < bins; ++i) {
      sum[i].x += a[i].x * c[i].x - a[i].y * c[i].y;
      sum[i].y += a[i].x * c[i].y + a[i].y * c[i].x;
    }
  }
}

// Two transforms of 2b through the stand-in and P x B complex multiply-adds, per block and channel.
void BM_floor(benchmark::State& state, int taps) {
  const int b = taps / kPartitions, N = 2 * b, B = b + 1;
  const size_t spectrum_bytes = static_cast<size_t>(kPartitions) * B * sizeof(cufftComplex);
  float *time = nullptr, *result = nullptr;
  cufftComplex *spectra = nullptr, *ir = nullptr, *sum = nullptr;
  cudaMalloc(reinterpret_cast<void**>(&time), N * sizeof(float));
  cudaMalloc(reinterpret_cast<void**>(&result), N * sizeof(float));
  cudaMalloc(reinterpret_cast<void**>(&spectra), spectrum_bytes);
  cudaMalloc(reinterpret_cast<void**>(&ir), spectrum_bytes);
  cudaMalloc(reinterpret_cast<void**>(&sum), B * sizeof(cufftComplex));
  const std::vector<float> x = noise(N, 5), s = noise(2 * kPartitions * B, 6), h = noise(2 * kPartitions * B, 7);
  cudaMemcpy(time, x.data(), N * sizeof(float), cudaMemcpyHostToDevice);
  cudaMemcpy(spectra, s.data(), spectrum_bytes, cudaMemcpyHostToDevice);
  cudaMemcpy(ir, h.data(), spectrum_bytes, cudaMemcpyHostToDevice);
  cufftHandle forward = 0, inverse = 0;
  if (cufftPlan1d(&forward, N, CUFFT_R2C, 1) != CUFFT_SUCCESS || cufftPlan1d(&inverse, N, CUFFT_C2R, 1) != CUFFT_SUCCESS) {
    state.SkipWithError("plan");
    return;
  }
  wait_for_fft_planning();
  for (auto _ : state) {
    cufftExecR2C(forward, time, spectra);
    multiply_add_partitions(spectra, ir, sum, kPartitions, B);
    cufftExecC2R(inverse, sum, result);
    benchmark::DoNotOptimize(result[0]);
  }
  // Seconds per iteration times (1e3 ms x channels x blocks per second).
  state.counters["cpu_ms_per_audio_s"] =
      benchmark::Counter(b / (1e3 * kChannels * kRate), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  cufftDestroy(forward);
  cufftDestroy(inverse);
  for (void* p : {static_cast<void*>(time), static_cast<void*>(result), static_cast<void*>(spectra),
                  static_cast<void*>(ir), static_cast<void*>(sum)})
    cudaFree(p);
}

std::string name(const char* what, int taps, const char* how = nullptr) {
  return std::string(what) + "/" + std::to_string(taps) + (how ? std::string("/") + how : std::string());
}

}  // namespace

int main(int argc, char** argv) {
  installation install;  // a root folder of its own, laid out as the engine thread expects
  for (int taps : kTaps) {
    const unsigned b = static_cast<unsigned>(taps / kPartitions);
    const unsigned zita_partition = std::min<unsigned>(b, Convproc::MAXPART);
    benchmark::RegisterBenchmark(name("floor", taps).c_str(), BM_floor, taps);
    for (const bool paced : {false, true}) {
      // Paced runs take their audio's length in wall time; the longest response is measured back to back only.
      if (paced && taps == 65536) continue;
      const char* how = paced ? "paced" : "back_to_back";
      register_host_calls(name("engine", taps, how), BM_engine, taps, paced);
      register_host_calls(name("zita_threaded", taps, how), BM_zita, taps, kHostBlock, zita_partition, paced);
    }
    register_host_calls(name("zita_inline", taps), BM_zita, taps, std::min<unsigned>(b, Convproc::MAXQUANT),
                        zita_partition, false);
  }
  median_recorder recorder;
  run_interleaved(argc, argv, recorder);

  const char* cpu = "cpu_ms_per_audio_s";
  for (int taps : kTaps) {
    std::printf("%d taps, ms of CPU per second of stereo audio (median call / worst call in us):\n", taps);
    std::printf("  floor %.3f\n", recorder.median(name("floor", taps), cpu));
    for (const char* who : {"engine", "zita_threaded"}) {
      for (const char* how : {"back_to_back", "paced"}) {
        const std::string run = name(who, taps, how);
        if (!recorder.has(run, cpu)) continue;
        std::printf("  %s %s %.3f (%.1f / %.1f), audio thread share %.2f, block hand-over call %.1f us, %.2f "
                    "allocations per block",
                    who, how, recorder.median(run, cpu), recorder.median(run, "median_call_us"),
                    recorder.median(run, "worst_call_us"), recorder.median(run, "audio_thread_share"),
                    recorder.median(run, "median_handover_call_us"), recorder.median(run, "allocations_per_block"));
        if (recorder.has(run, "engine_thread_waits_per_block"))
          std::printf(", engine thread waits per block %.2f", recorder.median(run, "engine_thread_waits_per_block"));
        std::printf("\n");
      }
    }
    std::printf("  zita_inline %.3f\n", recorder.median(name("zita_inline", taps), cpu));
  }
  print_cpu_ratio(recorder, "engine_8192_vs_zita_threaded", name("engine", 8192, "back_to_back"),
                  name("zita_threaded", 8192, "back_to_back"));
  print_cpu_ratio(recorder, "engine_8192_vs_zita_threaded_paced", name("engine", 8192, "paced"),
                  name("zita_threaded", 8192, "paced"));
  print_cpu_ratio(recorder, "engine_8192_vs_zita", name("engine", 8192, "back_to_back"), name("zita_inline", 8192));
  print_cpu_ratio(recorder, "engine_8192_vs_floor", name("engine", 8192, "back_to_back"), name("floor", 8192));
  print_cpu_ratio(recorder, "engine_8192_vs_floor_paced", name("engine", 8192, "paced"), name("floor", 8192));
  return 0;
}
