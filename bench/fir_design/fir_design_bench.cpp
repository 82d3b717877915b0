// get_coeffs with all five bands on, for 8192, 65536 and 131072 taps, at level 4 and
// at level 0 in one run. The last line is the level-4 time over the level-0 time for
// 131072 taps: RATIO fir_design_131072_level4_vs_level0.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "dsp.h"
#include "fir_cascaded_biquad.h"
#include "ratio_reporter.h"

namespace {

// Type codes that force level 0 (generic) and level 4 (the SSE4.1 slot).
constexpr int32_t kLevelCode[5] = {0x40, 0x41, 0x42, 0x43, 0x44};

// The plug-in's bank with every band on: shelves on the outer bands, peaks inside.
std::unique_ptr<fir_cascaded_biquad> make_bank() {
  auto bank = std::make_unique<fir_cascaded_biquad>(5, 44100, 2);
  bank->set_sample_rate(44100);
  const float mode[5] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  const float frequency[5] = {0.25f, 0.45f, 0.6f, 0.75f, 0.85f};
  const float gain[5] = {0.7f, 0.3f, 0.8f, 0.4f, 0.6f};
  for (int r = 0; r < 5; ++r) {
    bank->set_on(r, -1, 1.0f);
    bank->set_mode_normalised(r, -1, mode[r]);
    bank->set_frequency_normalised(r, -1, frequency[r]);
    bank->set_gain_normalised(r, -1, gain[r]);
    bank->set_q_normalised(r, -1, 0.5f);
  }
  return bank;
}

void design(benchmark::State& state, int level, int length) {
  const int32_t saved = dsp_current_level();
  // The filter state is laid out for the level it is created at: create after forcing.
  dsp_select_level_from_code(kLevelCode[level]);
  if (dsp_current_level() != level) {
    state.SkipWithError("level not available on this processor");
    dsp_select_level_from_code(kLevelCode[saved]);
    return;
  }
  auto bank = make_bank();
  std::vector<float> left(length), right(length);
  float* out[2] = {left.data(), right.data()};
  bank->get_coeffs(out, length, true);  // windows for this length, outside the timing
  for (auto _ : state) {
    bank->get_coeffs(out, length, true);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * length);
  bank.reset();
  dsp_select_level_from_code(kLevelCode[saved]);
}

void register_all() {
  for (int length : {8192, 65536, 131072})
    for (int level : {4, 0}) {
      const std::string name = "fir_design/level" + std::to_string(level) + "/" + std::to_string(length);
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { design(st, level, length); })
          ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
  dsp_select_level();
  register_all();
  return run_with_ratio(argc, argv, "fir_design_131072_level4_vs_level0", "fir_design/level4/131072",
                        "fir_design/level0/131072");
}
