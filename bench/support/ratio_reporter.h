// The benchmarks that end with one RATIO line per pair of runs: a console reporter that keeps each run's time,
// and the line `RATIO <label> <ours/peer>` from two of those times.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints as usual and keeps each run's time per iteration for the ratio, by function name (a later repetition
// replaces an earlier one; a run that failed is not kept).
class recording_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) times[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// Prints `RATIO <label> <ours/peer>`, or `RATIO <label> unavailable (<missing>)` when either run is not recorded;
// `missing` says what to run and defaults to "run both <ours> and <peer>". False when unavailable.
inline bool print_ratio(const recording_reporter& reporter, const std::string& label, const std::string& ours,
                        const std::string& peer, const std::string& missing = {}) {
  const auto o = reporter.times.find(ours), p = reporter.times.find(peer);
  if (o == reporter.times.end() || p == reporter.times.end() || p->second <= 0) {
    const std::string why = missing.empty() ? "run both " + ours + " and " + peer : missing;
    std::printf("RATIO %s unavailable (%s)\n", label.c_str(), why.c_str());
    return false;
  }
  std::printf("RATIO %s %.3f\n", label.c_str(), o->second / p->second);
  return true;
}

// The whole main of a benchmark with one ratio: runs the registered benchmarks and prints the ratio of `ours` over
// `peer`. Exit status 1 for a flag the library does not know or a ratio that is unavailable.
inline int run_with_ratio(int argc, char** argv, const std::string& label, const std::string& ours,
                          const std::string& peer, const std::string& missing = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  recording_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return print_ratio(reporter, label, ours, peer, missing) ? 0 : 1;
}
