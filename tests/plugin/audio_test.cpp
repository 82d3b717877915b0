// The audio path: the dry delay line, the output gain, the equalised path and the
// changes a host makes while the plug-in runs.
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "designed_fir.h"
#include "fir_cascaded_biquad.h"
#include "noise.h"
#include "plugin_host.h"

namespace {

constexpr int kDelay = 8192;      // 8192 taps, blocks of 2048
constexpr int kBlockLength = 2048;

// Runs `in` through the plug-in in blocks whose sizes cycle through `blocks`.
std::vector<float> run(plugin_instance& plugin, const std::vector<float>& in, const std::vector<int>& blocks) {
  std::vector<float> left(in.size()), right(in.size());
  size_t at = 0;
  for (size_t b = 0; at < in.size(); ++b) {
    const int n = std::min<int>(blocks[b % blocks.size()], static_cast<int>(in.size() - at));
    plugin.process(in.data() + at, left.data() + at, right.data() + at, n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(left[at + i], right[at + i]);
    at += n;
  }
  return left;
}

class PluginAudio : public ::testing::Test {
 protected:
  installation install;
  plugin_instance plugin;
};

TEST_F(PluginAudio, FiltersOffDelaysByTheLatencyForMixedBlocks) {
  plugin.set(1, 0.0f);
  const std::vector<float> in = noise(3 * 131072, 1);
  for (float gain : {0.5f, 1.0f, 0.0f}) {
    plugin.dispatch(effMainsChanged, 0, 0);
    plugin.dispatch(effMainsChanged, 0, 1);  // resume clears the delay line
    plugin.set(0, gain);
    const std::vector<float> out = run(plugin, in, {1, 7, 131072, 513, 4096});
    for (size_t i = 0; i < out.size(); ++i) {
      const float expected = i < kDelay ? 0.0f : 2.0f * gain * in[i - kDelay];
      ASSERT_EQ(out[i], expected) << "gain " << gain << " sample " << i;
    }
  }
}

TEST_F(PluginAudio, BlocksLongerThanTheMaximumGiveSilence) {
  plugin.set(1, 0.0f);
  std::vector<float> in(131073, 1.0f), left(131073, 5.0f), right(131073, 5.0f);
  plugin.process(in.data(), left.data(), right.data(), 131073);
  for (size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], 0.0f) << i;
  plugin.process(in.data(), left.data(), right.data(), 131072);  // the maximum is processed
  EXPECT_EQ(left[kDelay], 1.0f);
}

TEST_F(PluginAudio, FiltersOnGiveTheDesignedFir) {
  const std::vector<std::pair<int, float>> settings = {
      {1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {5, 0.8f},  {12, 1.0f}, {15, 0.2f},
      {16, 0.7f}, {22, 1.0f}, {23, 0.5f}, {24, 0.85f}};
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  for (auto [index, value] : settings) plugin.set(index, value);
  ASSERT_TRUE(plugin.wait_for_fir());
  const std::vector<float> fir = designed_fir(settings, 48000);

  std::vector<float> impulse(2 * kBlockLength + 8192 + 4096, 0.0f);
  impulse[0] = 1.0f;
  const std::vector<float> response = run(plugin, impulse, {512});
  for (int i = 0; i < 2 * kBlockLength; ++i) ASSERT_NEAR(response[i], 0.0f, 1e-6f) << i;
  for (int k = 0; k < 8192; ++k) ASSERT_NEAR(response[2 * kBlockLength + k], fir[k], 1e-5f) << k;
  // The centre of the linear-phase FIR lands at the reported latency.
  EXPECT_NEAR(response[kDelay], fir[4096], 1e-5f);
}

// A pause in what the engine hears, after which nothing from before it may come out.
struct pause_case {
  const char* name;
  void (*pause)(plugin_instance& plugin, const std::function<void(int)>& play);
};

const pause_case kPauses[] = {
    {"filters_off_and_on",
     [](plugin_instance& plugin, const std::function<void(int)>& play) {
       plugin.set(1, 0.0f);
       play(10 * 2048);  // longer than the latency: the engine held a whole latency of this sine
       plugin.set(1, 1.0f);
     }},
    {"suspend_and_resume",
     [](plugin_instance& plugin, const std::function<void(int)>&) {
       plugin.dispatch(effMainsChanged, 0, 0);
       plugin.dispatch(effMainsChanged, 0, 1);
     }},
};

class PluginPause : public PluginAudio, public ::testing::WithParamInterface<pause_case> {};

// A 0.5 sine through the default program's FIR; after the pause the engine starts afresh: exact silence for its
// two blocks, then the FIR applied to the sine from the pause on only.
TEST_P(PluginPause, NothingFromBeforeThePauseIsHeard) {
  const std::vector<float> fir = designed_fir({}, 44100);
  std::vector<std::pair<int, float>> taps;
  for (int k = 0; k < kDelay; ++k)
    if (fir[k] != 0.0f) taps.emplace_back(k, fir[k]);
  auto sine = [](int64_t t) { return static_cast<float>(0.5 * std::sin(0.1 * static_cast<double>(t))); };
  // The engine's output at sample t for the sine heard from sample `from` on.
  auto filtered = [&](int64_t t, int64_t from) {
    double sum = 0.0;
    for (auto [k, h] : taps)
      if (t - 2 * kBlockLength - k >= from) sum += static_cast<double>(h) * sine(t - 2 * kBlockLength - k);
    return sum;
  };

  int64_t now = 0;
  std::vector<float> x, y, right;
  auto play_block = [&](int n) {
    x.resize(n);
    y.resize(n);
    right.resize(n);
    for (int i = 0; i < n; ++i) x[i] = sine(now + i);
    plugin.process(x.data(), y.data(), right.data(), n);
    now += n;
  };
  // The worst distance of the last block from the filtered sine.
  auto distance = [&] {
    double worst = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
      const int64_t t = now - static_cast<int64_t>(y.size()) + static_cast<int64_t>(i);
      worst = std::max(worst, std::abs(y[i] - filtered(t, 0)));
    }
    return worst;
  };

  // The rate replays the program, which wakes the worker. Until it has handed the FIR over, the engine outputs
  // zeros; past the latency the sine comes out.
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the filtered sine never came out";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    play_block(512);
  } while (now < 2 * kDelay || distance() > 1e-4);

  GetParam().pause(plugin, [&](int samples) {
    for (int done = 0; done < samples; done += 512) play_block(512);
  });
  const int64_t start = now;
  while (now < start + kDelay + 4096) {
    play_block(512);
    for (size_t i = 0; i < y.size(); ++i) {
      const int64_t t = now - 512 + static_cast<int64_t>(i);
      if (t < start + 2 * kBlockLength)
        ASSERT_EQ(y[i], 0.0f) << "sample " << t - start << " after the pause";
      else
        ASSERT_NEAR(y[i], filtered(t, start), 1e-4) << "sample " << t - start << " after the pause";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Each, PluginPause, ::testing::ValuesIn(kPauses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginAudio, SampleRateChangeKeepsTheTopBandBelowHalfTheRate) {
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  plugin.set(22, 1.0f);
  plugin.set(24, 1.0f);  // band 5 at the top of its range
  plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 32000.0f);
  EXPECT_LE(std::stof(plugin.text(effGetParamDisplay, 24)), 16000.0f);
  EXPECT_FLOAT_EQ(plugin.get(24), 1.0f);
}

TEST_F(PluginAudio, ClosingWhileTheWorkerWaitsEndsTheWorkerFirst) {
  // A band change with the filters on wakes the worker; the close comes once the worker has taken the change
  // up and is inside its round (its waits and the design). Should a busy machine let the round end before it
  // is seen, the change is made again.
  const ir_worker& worker = *plugin.object().get_ir_worker();
  ASSERT_TRUE(wait_for([&] {
    if (worker_caught_up(worker)) plugin.set(2, 1.0f);
    return worker.wakes_taken.load() == worker.wakes_asked.load() && !worker_caught_up(worker);
  }));
  const auto start = std::chrono::steady_clock::now();
  plugin.close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitDeadline);  // ended, not hung
  EXPECT_EQ(install.messages(), "");
}

TEST(PluginInstances, EachWakesOnlyItsOwnWorker) {
  installation install;
  plugin_instance a, b;
  for (auto* p : {&a, &b}) p->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  for (auto* p : {&a, &b}) ASSERT_TRUE(p->wait_for_fir());
  a.set(12, 1.0f);
  a.set(15, 0.0f);  // -20 dB at band 3 on a only
  for (auto* p : {&a, &b}) ASSERT_TRUE(p->wait_for_fir());
  std::vector<float> tone(32768);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(2 * 3.14159265 * 2800.0 * i / 48000.0);
  const std::vector<float> out_a = run(a, tone, {512}), out_b = run(b, tone, {512});
  double energy_a = 0, energy_b = 0, energy_in = 0;
  for (size_t i = 20000; i < tone.size(); ++i)
    energy_a += out_a[i] * out_a[i], energy_b += out_b[i] * out_b[i], energy_in += tone[i] * tone[i];
  EXPECT_LT(energy_a, 0.1 * energy_in);
  EXPECT_NEAR(energy_b / energy_in, 1.0, 0.05);
}

}  // namespace
