// Presets and rates as a hostile file or host may give them: the plug-in keeps the stored
// values as they came, and finite input still gives finite output.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "designed_fir.h"
#include "plugin_host.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kFirLength = 8192;  // the installation's Latency: blocks of 2048
constexpr int kBlockLength = 2048;
constexpr int kRate = 48000;

enum class route { program_chunk, bank_chunk, set_parameter };

struct hostile_preset {
  const char* what;
  std::vector<std::pair<int, float>> values;  // over the defaults
  float gain;  // the factor the output gain comes to
  route how = route::program_chunk;
};

void PrintTo(const hostile_preset& c, std::ostream* os) { *os << c.what; }

// Bands 1 (low shelf), 3 (peaking) and 5 (high shelf) on at +20 dB, with `q` for their Q.
std::vector<std::pair<int, float>> three_bands(float q) {
  return {{2, 1}, {3, 1}, {5, 1}, {6, q}, {12, 1}, {15, 1}, {16, q}, {22, 1}, {23, 1}, {25, 1}, {26, q}};
}

std::vector<std::pair<int, float>> with(std::vector<std::pair<int, float>> values,
                                        std::initializer_list<std::pair<int, float>> more) {
  values.insert(values.end(), more);
  return values;
}

const hostile_preset kPresets[] = {
    {"Q whose taper underflows to 0", three_bands(-18.5f), 1},
    {"huge negative Q", three_bands(-1e30f), 1},
    {"Q of minus infinity", three_bands(-kInf), 1},
    {"Q of plus infinity", three_bands(kInf), 1},
    {"Q not a number", three_bands(kNaN), 1},
    {"huge Q", three_bands(1e30f), 1},
    {"band values not numbers", {{12, kNaN}, {13, kNaN}, {14, kNaN}, {15, kNaN}, {16, kNaN}, {2, 1}, {4, kNaN}}, 1},
    {"band values infinite", {{12, kInf}, {14, kInf}, {15, kInf}, {16, -kInf}, {22, 1}, {24, -kInf}, {25, -kInf}}, 1},
    {"Gain not a number: silence", with(three_bands(0.5f), {{0, kNaN}}), 0},
    {"Gain infinite: silence", with(three_bands(0.5f), {{0, kInf}}), 0},
    {"Gain minus infinity: silence", with(three_bands(0.5f), {{0, -kInf}}), 0},
    {"Gain negative: silence", with(three_bands(0.5f), {{0, -1}}), 0},
    {"Gain huge: the top of its range", with(three_bands(0.5f), {{0, 3e38f}}), 2},
    {"Gain above its range: the top of it", with(three_bands(0.5f), {{0, 1.5f}}), 2},
    {"Filters infinite", with(three_bands(-1e30f), {{1, kInf}}), 1},
    {"Filters not a number: no design", with(three_bands(-1e30f), {{1, kNaN}}), 1},
    {"every program of a bank hostile", three_bands(-kInf), 1, route::bank_chunk},
    {"hostile values from the host", with(three_bands(-1e30f), {{0, 1e30f}}), 2, route::set_parameter},
};

// The program record of these values over the defaults, named "Hostile".
std::vector<unsigned char> program_record(const std::vector<std::pair<int, float>>& values) {
  float params[27];
  std::copy(kDefaultProgram, kDefaultProgram + 27, params);
  for (auto [index, value] : values) params[index] = value;
  std::vector<unsigned char> record(532, 0);
  std::memcpy(record.data(), "Hostile", 8);
  std::memcpy(record.data() + 24, params, sizeof params);
  return record;
}

// The FIR the plug-in should serve for these values: zeros when "Filters" is not above 0, since the worker
// then designs nothing and hands over its cleared buffers.
std::vector<float> expected_fir(const std::vector<std::pair<int, float>>& values) {
  float filters = kDefaultProgram[1];
  for (auto [index, value] : values)
    if (index == 1) filters = value;
  if (!(filters > 0.0f)) return std::vector<float>(kFirLength, 0.0f);
  return designed_fir(values, kRate, kFirLength);
}

// The plug-in's answer to an impulse that follows enough silence to clear the engine: the FIR length from
// the engine's two blocks of latency on. `finite` says whether every sample of both outputs was finite.
std::vector<float> impulse_response(plugin_instance& plugin, bool& finite) {
  const int lead = kFirLength + 2 * kBlockLength;
  std::vector<float> in(static_cast<size_t>(lead + 2 * kBlockLength + kFirLength), 0.0f);
  in[lead] = 1.0f;
  std::vector<float> left(in.size()), right(in.size());
  for (size_t at = 0; at < in.size(); at += 512)
    plugin.process(in.data() + at, left.data() + at, right.data() + at, 512);
  finite = std::all_of(left.begin(), left.end(), [](float x) { return std::isfinite(x); }) &&
           std::all_of(right.begin(), right.end(), [](float x) { return std::isfinite(x); });
  return std::vector<float>(left.begin() + lead + 2 * kBlockLength, left.end());
}

bool same_bytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

class HostilePreset : public ::testing::TestWithParam<hostile_preset> {};

// The stored values come back byte for byte, the displays stay within their 8 characters, and once the worker
// has handed its FIR over, the output is the FIR the bands design from the values as the plug-in makes them
// safe, times the output gain.
TEST_P(HostilePreset, KeepsItsValuesAndGivesFiniteOutput) {
  const hostile_preset& c = GetParam();
  installation install;
  plugin_instance plugin;
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  const std::vector<unsigned char> record = program_record(c.values);

  switch (c.how) {
    case route::program_chunk: {
      std::vector<unsigned char> copy = record;
      ASSERT_EQ(plugin.dispatch(effSetChunk, 1, 532, copy.data()), 1);
      void* stored = nullptr;
      ASSERT_EQ(plugin.dispatch(effGetChunk, 1, 0, &stored), 532);
      EXPECT_TRUE(same_bytes(stored, record.data(), 532));
      break;
    }
    case route::bank_chunk: {
      std::vector<unsigned char> bank;
      for (int p = 0; p < 48; ++p) bank.insert(bank.end(), record.begin(), record.end());
      std::vector<unsigned char> copy = bank;
      ASSERT_EQ(plugin.dispatch(effSetChunk, 0, 25536, copy.data()), 1);
      void* stored = nullptr;
      ASSERT_EQ(plugin.dispatch(effGetChunk, 0, 0, &stored), 25536);
      EXPECT_TRUE(same_bytes(stored, bank.data(), bank.size()));
      break;
    }
    case route::set_parameter:
      for (auto [index, value] : c.values) {
        plugin.set(index, value);
        const float back = plugin.get(index);
        EXPECT_TRUE(same_bytes(&back, &value, sizeof value)) << index;
      }
      break;
  }
  for (int i = 0; i < 27; ++i) EXPECT_LE(plugin.text(effGetParamDisplay, i).size(), 8u) << i;

  ASSERT_TRUE(plugin.wait_for_fir());
  std::vector<float> expected = expected_fir(c.values);
  const float peak = std::abs(*std::max_element(expected.begin(), expected.end(),
                                                [](float a, float b) { return std::abs(a) < std::abs(b); }));
  for (float& x : expected) x *= c.gain;
  const float tolerance = 1e-4f * std::max(1.0f, c.gain * peak);
  bool finite = false;
  const std::vector<float> response = impulse_response(plugin, finite);
  ASSERT_TRUE(finite);
  for (size_t k = 0; k < expected.size(); ++k) ASSERT_NEAR(response[k], expected[k], tolerance) << k;
  EXPECT_EQ(install.messages(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, HostilePreset, ::testing::ValuesIn(kPresets), [](const auto& info) {
  std::string name = info.param.what;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// A rate from which no sound design or integer copy can be made, from a host or a file's header, is
// refused through either opcode like the non-finite ones: the bands stay at the rate before.
TEST(PluginRates, AbsurdRatesAreRefused) {
  installation install;
  plugin_instance plugin;
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  plugin.set(22, 1.0f);
  plugin.set(24, 1.0f);  // band 5 at the top of its range: 22000 Hz at 48 kHz
  const std::string shown = plugin.text(effGetParamDisplay, 24);
  ASSERT_EQ(shown, "22000.00");
  for (float rate : {2147483648.0f, 3e9f, 1e30f, std::numeric_limits<float>::max(), 39.9f, 30.0f, 21.0f,
                     1e-30f}) {
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    EXPECT_EQ(plugin.text(effGetParamDisplay, 24), shown) << rate;
    plugin.dispatch(effSetBlockSizeAndSampleRate, 0, 512, nullptr, rate);
    EXPECT_EQ(plugin.text(effGetParamDisplay, 24), shown) << rate;
  }
  // The extremes that are taken: twice the lowest band frequency, and the largest rate below 2^31.
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 40.0f);
  EXPECT_EQ(plugin.text(effGetParamDisplay, 24), "20.00");
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 2147483520.0f);
  EXPECT_EQ(plugin.text(effGetParamDisplay, 24), shown);
  EXPECT_EQ(install.messages(), "");
}

}  // namespace

namespace {

// A host may change the program on one thread while it sets the rate on another (which replays the current
// program): every shared value, the current program number included, is one whole atomic access, which the
// thread sanitizer checks.
TEST(PluginThreads, ProgramAndRateChangesOnTwoThreads) {
  installation install;
  plugin_instance plugin;
  std::thread programs([&] {
    for (int i = 0; i < 200; ++i) plugin.dispatch(effSetProgram, 0, i % 48);
  });
  std::thread rates([&] {
    for (int i = 0; i < 200; ++i) plugin.dispatch(effSetSampleRate, 0, 0, nullptr, i % 2 ? 44100.0f : 48000.0f);
  });
  programs.join();
  rates.join();
  // The rate's replay selects the program it read, which may be one the other thread has just left.
  const VstIntPtr program = plugin.dispatch(effGetProgram);
  EXPECT_TRUE(program >= 0 && program < 48) << program;
  EXPECT_EQ(install.messages(), "");
}

}  // namespace
