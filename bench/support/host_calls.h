// Shared pieces of the benchmarks that play a host's audio thread: calls back to back or paced at real time, the
// CPU time they cost, and the median of each counter over a benchmark's repetitions.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// CPU time of every thread of the process, and of the calling thread.
inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

inline double calling_thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + 1e-9 * now.tv_nsec;
}

inline double median_of(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What a run of host calls cost.
struct host_calls {
  int calls = 0;
  double cpu_seconds = 0.0;          // the other threads', and the calling thread's inside its calls
  double in_call_cpu_seconds = 0.0;  // the calling thread's inside its calls
  std::vector<double> call_us;       // wall time of each call
  unsigned long counted = 0;         // what the run's counter counted between the first call and the last
  double audio_seconds(int block, double rate) const { return calls * static_cast<double>(block) / rate; }
};

// Calls `call(at)` for each block of `block` samples in `samples`, back to back or one block period apart (paced
// at `rate`, as a host's audio thread calls). The calling thread's own sleeps between paced calls are not counted.
// `counter`, when given, is read before the first call and after the last (a count of heap allocations, say).
inline host_calls run_host_calls(int samples, int block, double rate, bool paced,
                                 const std::function<void(int)>& call, unsigned long (*counter)() = nullptr) {
  using clock = std::chrono::steady_clock;
  host_calls r;
  r.call_us.reserve(static_cast<size_t>(samples / block));
  const auto period =
      std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(static_cast<double>(block) / rate));
  const unsigned long counted_start = counter ? counter() : 0;
  const double cpu_start = process_cpu_seconds(), thread_start = calling_thread_cpu_seconds();
  const auto start = clock::now();
  for (int at = 0; at + block <= samples; at += block, ++r.calls) {
    if (paced) std::this_thread::sleep_until(start + r.calls * period);
    const double cpu_before = calling_thread_cpu_seconds();
    const auto before = clock::now();
    call(at);
    r.call_us.push_back(std::chrono::duration<double, std::micro>(clock::now() - before).count());
    r.in_call_cpu_seconds += calling_thread_cpu_seconds() - cpu_before;
  }
  const double calling_thread = calling_thread_cpu_seconds() - thread_start;
  r.cpu_seconds = process_cpu_seconds() - cpu_start - calling_thread + r.in_call_cpu_seconds;
  if (counter) r.counted = counter() - counted_start;
  return r;
}

// The counters every host-call benchmark reports.
inline void report_host_calls(benchmark::State& state, const host_calls& r, int block, double rate) {
  state.counters["cpu_ms_per_audio_s"] = 1e3 * r.cpu_seconds / r.audio_seconds(block, rate);
  state.counters["audio_thread_share"] = r.cpu_seconds > 0.0 ? r.in_call_cpu_seconds / r.cpu_seconds : 0.0;
  state.counters["median_call_us"] = median_of(r.call_us);
  state.counters["worst_call_us"] = r.call_us.empty() ? 0.0 : *std::max_element(r.call_us.begin(), r.call_us.end());
}

// Median of each benchmark's repetitions, per counter.
class median_recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      for (const auto& [name, counter] : r.counters) values[r.run_name.function_name][name].push_back(counter.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  bool has(const std::string& run, const std::string& counter) const {
    auto it = values.find(run);
    return it != values.end() && it->second.count(counter) != 0;
  }
  double median(const std::string& run, const std::string& counter) const {
    return has(run, counter) ? median_of(values.at(run).at(counter)) : 0.0;
  }

 private:
  std::map<std::string, std::map<std::string, std::vector<double>>> values;
};

// Registers a benchmark whose one iteration is a whole run of host calls.
template <class... Args>
void register_host_calls(const std::string& name, Args&&... args) {
  benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// Prints RATIO <label> <ours / peer> of the runs' median CPU time per second of audio, nan when one is missing.
inline void print_cpu_ratio(const median_recorder& recorder, const char* label, const std::string& ours,
                            const std::string& peer) {
  const char* cpu = "cpu_ms_per_audio_s";
  const double o = recorder.median(ours, cpu), p = recorder.median(peer, cpu);
  if (o > 0 && p > 0)
    std::printf("RATIO %s %.3f\n", label, o / p);
  else
    std::printf("RATIO %s nan\n", label);
}

// Runs the registered benchmarks, by default three repetitions of each in random order so that ours and the
// peer's see the same load (flags on the command line win).
inline void run_interleaved(int argc, char** argv, benchmark::BenchmarkReporter& reporter, int repetitions = 3) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=" + std::to_string(repetitions),
                                       "--benchmark_enable_random_interleaving=true"};
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, {defaults[0].data(), defaults[1].data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
