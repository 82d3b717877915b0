// dsp_iir_filter_inplace of order 2 over 131072 samples (the equaliser's use: new taps, a
// zeroed delay line, one buffer) at every level beside a plain transposed-direct-form-II
// loop, and the vector operations at every level beside plain loops. The last line is
//   RATIO iir_order2_level4_vs_scalar <ours/plain>
// Each iteration first copies the same input into the working buffer, on both sides, so
// every run filters the same signal (no drift into denormals or overflow).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dsp.h"
#include "plain_loops.h"
#include "ratio_reporter.h"

namespace {

// Times the library's order-2 filter and its vector operations at each level against plain loops.
// Registration only stores what to call; when the run starts, each body sets the float modes, the
// library's bodies also select their level, and then the timed loop works on one shared set of
// buffers. What one operation leaves in those buffers is what the next one starts from, unless its
// body copies the input in first. The ratios are printed after the run, from what the reporter
// recorded.
constexpr int32_t kIirLength = 131072;
constexpr int32_t kVecLength = 65536;
// Indexed by the same level number as kLevelName, so the two arrays must keep the same order.
constexpr int32_t kLevelCode[DSP_LEVEL_COUNT] = {0x40, 0x41, 0x42, 0x43, 0x44};
const char* const kLevelName[DSP_LEVEL_COUNT] = {"level0", "level1", "level2", "level3", "level4"};

// A peaking band of +6 dB at 1 kHz, Q 1.4, 44.1 kHz: taps as the equaliser hands them over.
std::vector<float> peaking_taps() {
  // A is the square root of the linear peak gain: 10^(6/40) = 1.413, and A * A = 1.995, which is
  // +6 dB.
  const double w = 2 * M_PI * 1000.0 / 44100.0, A = std::pow(10.0, 6.0 / 40.0);
  const double alpha = std::sin(w) / (2 * 1.4);
  // Order is b0, b1, b2, a0, a1, a2, not yet divided by a0. Here alpha is about 0.0507, so b0 =
  // 1.0716 and a0 = 1.0359.
  return {float(1 + alpha * A), float(-2 * std::cos(w)), float(1 - alpha * A),
          float(1 + alpha / A), float(-2 * std::cos(w)), float(1 - alpha / A)};
}

// A fixed seed repeats the same samples on every run, so timings of separate runs use equal data.
std::vector<float> noise(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (auto& x : v) x = dist(gen);
  return v;
}

struct Buffers {
  Buffers()
      : input(noise(kIirLength, 1)), a(noise(2 * kVecLength, 2)), b(noise(2 * kVecLength, 3)) {
    work = dsp_alloc_floats(kIirLength);
    // Twice kVecLength because the complex operations read kVecLength pairs of floats; the real
    // ones use just the first half.
    x = dsp_alloc_floats(2 * kVecLength);
    y = dsp_alloc_floats(2 * kVecLength);
    z = dsp_alloc_floats(2 * kVecLength);
    std::memcpy(x, a.data(), a.size() * 4);
    std::memcpy(y, b.data(), b.size() * 4);
    std::memset(z, 0, b.size() * 4);
  }
  std::vector<float> input, a, b;
  float *work, *x, *y, *z;
};

// Built on the first call and kept until exit, so every benchmark sees the same arrays.
Buffers& buffers() {
  static Buffers b;
  return b;
}

// Called by library and plain bodies alike, so both sides compute under the same denormal
// handling. The previous mode written to saved is dropped, so the setting stays on after the
// benchmark.
void prepare_thread() {
  uint32_t saved = 0;
  dsp_set_daz_mode(1);
  dsp_set_ftz_mode(1, &saved);
}

void iir_ours(benchmark::State& state, int level) {
  dsp_select_level_from_code(kLevelCode[level]);
  prepare_thread();
  auto& B = buffers();
  const auto taps = peaking_taps();
  dsp_iir_state* s = nullptr;
  dsp_iir_create(&s, taps.data(), 2, nullptr);
  for (auto _ : state) {
    std::memcpy(B.work, B.input.data(), kIirLength * 4);
    // Setting the taps and clearing the delay line are inside the timed loop, so their cost counts
    // towards each run.
    dsp_iir_set_taps(taps.data(), s);
    dsp_iir_set_delay_line(s, nullptr);
    dsp_iir_filter_inplace(B.work, kIirLength, s);
    benchmark::DoNotOptimize(B.work[kIirLength - 1]);
  }
  dsp_iir_destroy(s);
  state.SetItemsProcessed(state.iterations() * kIirLength);
}

void iir_plain(benchmark::State& state) {
  prepare_thread();
  auto& B = buffers();
  const auto t = peaking_taps();
  // Divides by a0 (t[3]) and leaves it out, since the plain loop expects five normalised
  // coefficients: b0 becomes 1.0716 / 1.0359 = 1.034. This happens once, outside the timing.
  const float c[5] = {t[0] / t[3], t[1] / t[3], t[2] / t[3], t[4] / t[3], t[5] / t[3]};
  for (auto _ : state) {
    std::memcpy(B.work, B.input.data(), kIirLength * 4);
    // Declared inside the loop so that each run starts from silence, matching the cleared delay
    // line of the library's side.
    float d[2] = {0, 0};
    plain_tdf2_order2(B.work, kIirLength, c, d);
    benchmark::DoNotOptimize(B.work[kIirLength - 1]);
  }
  state.SetItemsProcessed(state.iterations() * kIirLength);
}

// Each operation is repeated on the same buffers; the data stay bounded (the product
// target starts at 0, the sums grow by at most 1 per run, scale alternates 2 and 1/2).
struct VecOp {
  // Prefix of the registered names and of the ratio lookups, so it must be unique within kOps.
  const char* name;
  void (*ours)(Buffers&);
  void (*plain)(Buffers&);
};

const VecOp kOps[] = {
    {"vec_mul", [](Buffers& B) { dsp_vec_mul_inplace(B.x, B.z, kVecLength); },
     [](Buffers& B) { plain_mul(B.x, B.z, kVecLength); }},
    {"vec_add", [](Buffers& B) { dsp_vec_add_inplace(B.x, B.z, kVecLength); },
     [](Buffers& B) { plain_add(B.x, B.z, kVecLength); }},
    {"vec_scale",
     [](Buffers& B) {
       // Doubling and halving are exact in binary floating point, so y returns to its old values;
       // one run is two scale calls.
       dsp_vec_scale_inplace(2.0f, B.y, kVecLength);
       dsp_vec_scale_inplace(0.5f, B.y, kVecLength);
     },
     [](Buffers& B) {
       plain_scale(2.0f, B.y, kVecLength);
       plain_scale(0.5f, B.y, kVecLength);
     }},
    {"vec_reverse", [](Buffers& B) { dsp_vec_reverse_inplace(B.y, kVecLength); },
     [](Buffers& B) { plain_reverse(B.y, kVecLength); }},
    {"cvec_mul",
     [](Buffers& B) {
       // Views the floats as interleaved real and imaginary parts; the count is in complex
       // elements, so 131072 floats of each buffer take part.
       dsp_cvec_mul(reinterpret_cast<const dsp_complex*>(B.x),
                    reinterpret_cast<const dsp_complex*>(B.y), reinterpret_cast<dsp_complex*>(B.z),
                    kVecLength);
     },
     [](Buffers& B) { plain_cmul(B.x, B.y, B.z, kVecLength); }},
    {"cvec_mul_acc",
     [](Buffers& B) {
       dsp_cvec_mul_acc(reinterpret_cast<const dsp_complex*>(B.x),
                        reinterpret_cast<const dsp_complex*>(B.y),
                        reinterpret_cast<dsp_complex*>(B.z), kVecLength);
     },
     [](Buffers& B) { plain_cmul_acc(B.x, B.y, B.z, kVecLength); }},
    {"window_hann",
     [](Buffers& B) {
       // Refills z before each run, because windowing the same data repeatedly would shrink it
       // towards zero. Both sides pay for this copy.
       std::memcpy(B.z, B.a.data(), kVecLength * 4);
       dsp_window_hann_inplace(B.z, kVecLength);
     },
     [](Buffers& B) {
       std::memcpy(B.z, B.a.data(), kVecLength * 4);
       plain_hann(B.z, kVecLength);
     }},
};

}  // namespace

int main(int argc, char** argv) {
  for (int level = 0; level < DSP_LEVEL_COUNT; ++level)
    benchmark::RegisterBenchmark((std::string("iir_order2/") + kLevelName[level]).c_str(), iir_ours,
                                 level);
  benchmark::RegisterBenchmark("iir_order2/scalar", iir_plain);
  // The closures below keep a reference to op, which stays valid because kOps has static storage;
  // level is captured by value since the loop variable is gone when they run.
  for (const auto& op : kOps) {
    for (int level = 0; level < DSP_LEVEL_COUNT; ++level)
      benchmark::RegisterBenchmark((std::string(op.name) + "/" + kLevelName[level]).c_str(),
                                   [&op, level](benchmark::State& st) {
                                     // Selected when the benchmark runs, not when it is
                                     // registered; otherwise the last registered level would apply
                                     // to all of them.
                                     dsp_select_level_from_code(kLevelCode[level]);
                                     prepare_thread();
                                     auto& B = buffers();
                                     for (auto _ : st) {
                                       op.ours(B);
                                       // Makes the compiler treat the buffers as read, so the
                                       // stores of each run are kept.
                                       benchmark::ClobberMemory();
                                     }
                                   });
    benchmark::RegisterBenchmark((std::string(op.name) + "/plain").c_str(),
                                 [&op](benchmark::State& st) {
                                   prepare_thread();
                                   auto& B = buffers();
                                   for (auto _ : st) {
                                     op.plain(B);
                                     benchmark::ClobberMemory();
                                   }
                                 });
  }
  benchmark::Initialize(&argc, argv);
  recording_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Every pair is printed, and a missing one does not fail the run.
  for (const auto& op : kOps)
    print_ratio(reporter, std::string(op.name) + "_level4_vs_plain",
                std::string(op.name) + "/level4", std::string(op.name) + "/plain");
  print_ratio(reporter, "iir_order2_level4_vs_scalar", "iir_order2/level4", "iir_order2/scalar");
  return 0;
}
