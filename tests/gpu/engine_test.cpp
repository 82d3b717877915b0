// The engine with its thread on the CPU device: block streaming, convolution, hand-overs, failures and release.
#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "convolution_reference.h"
#include "gpu_test_support.h"
#include "noise.h"

namespace {

constexpr const char* kAllocationFailure =
    "One or more plug-in instances failed to load (typically out of GPU memory)";

class Engine : public LeavesTheDeviceAsFound {
 protected:
  message_box_recorder boxes;
};

void hand_over(gpu_convolution_engine& engine, const std::vector<std::vector<float>>& responses) {
  std::vector<float*> pointers;
  for (const auto& h : responses) pointers.push_back(const_cast<float*>(h.data()));
  engine.load_ir_data(pointers.data(), static_cast<int>(responses[0].size()));
}

TEST_F(Engine, TheUnitImpulseDelaysByExactlyTwoBlocks) {
  const int b = 256;
  running_engine running(1, b);
  ASSERT_TRUE(running.wait_serving());
  std::vector<float> unit(b, 0.0f);
  unit[0] = 1.0f;
  hand_over(*running.engine, {unit});

  std::vector<float> x(12 * b, 0.0f);
  x[5] = 1.0f;  // an impulse, then noise
  const std::vector<float> tail = noise(8 * b, 7);
  std::copy(tail.begin(), tail.end(), x.begin() + 4 * b);
  const auto y = stream_through(*running.engine, {x}, {b})[0];

  const auto peak = std::max_element(y.begin(), y.begin() + 4 * b, [](float a, float c) { return std::abs(a) < std::abs(c); });
  EXPECT_EQ(peak - y.begin(), 5 + 2 * b);
  for (size_t t = 0; t < y.size(); ++t) {
    const float expected = t >= size_t{2} * b ? x[t - 2 * b] : 0.0f;
    ASSERT_NEAR(y[t], expected, 1e-6) << "sample " << t;
  }
  EXPECT_TRUE(boxes.all().empty());
}

struct fir_case {
  int block_length;
  int taps;
  int channels;
};

class EngineFir : public Engine, public ::testing::WithParamInterface<fir_case> {
 protected:
  // Against a double-precision direct convolution delayed by 2b, fed in chunks that straddle block boundaries;
  // with `measured`, once the FFT library has measured its plans for the engine's transforms.
  void expect_direct_convolution(bool measured, double bound) {
    const fir_case& c = GetParam();
    const int b = c.block_length;
    running_engine running(c.channels, b);
    ASSERT_TRUE(running.wait_serving());
    std::vector<std::vector<float>> responses, inputs;
    for (int ch = 0; ch < c.channels; ++ch) {
      responses.push_back(random_response(c.taps, 100 + ch));
      inputs.push_back(noise(static_cast<size_t>(b) * 14, 200 + ch));
    }
    hand_over(*running.engine, responses);
    if (measured) {
      ASSERT_TRUE(wait_for([] { return tessary_cufft_planning_pending() == 0; }, std::chrono::minutes(5)));
    }
    const auto outputs = stream_through(*running.engine, inputs, {37, b + 5, 1, 3 * b, b / 2});
    EXPECT_EQ(running.engine->partition_count, (c.taps + b - 1) / b);

    for (int ch = 0; ch < c.channels; ++ch)
      EXPECT_LT(largest_difference(outputs[ch], direct_convolution(inputs[ch], responses[ch], 2 * b)), bound)
          << "channel " << ch;
  }
};

TEST_P(EngineFir, MatchesTheDirectConvolutionDelayedByTwoBlocks) { expect_direct_convolution(false, 1e-5); }

// The measured plans change only the rounding: full-scale noise through a response of unit energy stays within a
// millionth of the exact result.
TEST_P(EngineFir, StaysWithinAMillionthOnMeasuredPlans) { expect_direct_convolution(true, 1e-6); }

INSTANTIATE_TEST_SUITE_P(OneToFivePartitions, EngineFir,
                         ::testing::Values(fir_case{64, 64, 1},     // P = 1: no tree level
                                           fir_case{64, 100, 2},    // a length that is no multiple of b
                                           fir_case{96, 288, 2},    // P = 3, b not a power of two
                                           fir_case{128, 505, 2},   // P = 4
                                           fir_case{100, 500, 1},   // P = 5, b not a power of two
                                           fir_case{2048, 8193, 2}  // the fifth partition holds one sample
                                           ));

TEST_F(Engine, TwoAndAHalfBlocksHandOverTwoBlocks) {
  const int b = 128;
  running_engine running(2, b);
  ASSERT_TRUE(running.wait_serving());
  const auto in = noise(5 * b / 2, 3);
  std::vector<float> out0(in.size()), out1(in.size());
  float* ins[] = {const_cast<float*>(in.data()), const_cast<float*>(in.data())};
  float* outs[] = {out0.data(), out1.data()};
  running.engine->process(ins, outs, 5 * b / 2);
  EXPECT_EQ(running.engine->block_position, b / 2);
  ASSERT_TRUE(running.wait_idle());
  // The ring runs backwards from slot 0: two blocks convolved leave it at P - 2.
  EXPECT_EQ(running.engine->ring_slot, running.engine->partition_count - 2);
}

TEST_F(Engine, OutputsZerosUntilTheFirstUpload) {
  const int b = 64;
  running_engine running(2, b);
  ASSERT_TRUE(running.wait_serving());
  const auto outputs = stream_through(*running.engine, {noise(20 * b, 1), noise(20 * b, 2)}, {b / 3, b});
  for (const auto& y : outputs)
    for (float v : y) ASSERT_EQ(v, 0.0f);
}

// A hand-over between two blocks, at a moment when the engine is idle, so that the block it reaches is known.
struct switch_case {
  int first_taps, second_taps;
  bool restarts;
};

class EngineHandOver : public Engine, public ::testing::WithParamInterface<switch_case> {};

TEST_P(EngineHandOver, TheNextBlockUsesTheNewResponse) {
  const switch_case& c = GetParam();
  const int b = 64, blocks = 24, switch_block = 10;
  running_engine running(1, b);
  ASSERT_TRUE(running.wait_serving());
  const auto first = random_response(c.first_taps, 11), second = random_response(c.second_taps, 12);
  const auto x = noise(static_cast<size_t>(blocks) * b, 13);

  hand_over(*running.engine, {first});
  std::vector<float> y(x.size());
  for (int k = 0; k < blocks; ++k) {
    if (k == switch_block) {
      // Twice before the wake-up: one upload, and a change of length stays flagged.
      hand_over(*running.engine, {c.second_taps == c.first_taps ? second : random_response(c.second_taps, 99)});
      hand_over(*running.engine, {second});
    }
    float* in[] = {const_cast<float*>(x.data()) + k * b};
    float* out[] = {y.data() + k * b};
    running.engine->process(in, out, b);
    ASSERT_TRUE(running.wait_idle());
  }

  std::vector<const std::vector<float>*> response_at(blocks, &first);
  std::vector<int> restart_at(blocks, 0);
  for (int k = switch_block; k < blocks; ++k) {
    response_at[k] = &second;
    if (c.restarts) restart_at[k] = switch_block;
  }
  EXPECT_LT(largest_difference(y, engine_model(x, b, response_at, restart_at)), 1e-5);
  EXPECT_EQ(running.engine->partition_count, (c.second_taps + b - 1) / b);
}

INSTANTIATE_TEST_SUITE_P(
    SameAndChangedLengths, EngineHandOver,
    ::testing::Values(switch_case{192, 192, false},  // same length: the history goes on with the new response
                      switch_case{192, 320, true},   // a new length restarts without history
                      switch_case{192, 130, true},   // fewer partitions
                      switch_case{256, 192, true}),  // same partition count, another length: restarts too
    [](const auto& info) { return "from" + std::to_string(info.param.first_taps) + "to" + std::to_string(info.param.second_taps); });

// A restart after `heard` samples, with or without waiting first for the last block handed over.
struct restart_case {
  int heard;
  bool idle;
};

class EngineRestart : public Engine, public ::testing::WithParamInterface<restart_case> {};

// Everything the engine heard before the restart counts as silence: its output from there on is that of an
// engine that only ever heard silence and then the new samples.
TEST_P(EngineRestart, ForgetsEverySampleHeardBefore) {
  const int b = 64, heard = GetParam().heard, later = 14 * b;
  running_engine running(2, b);
  ASSERT_TRUE(running.wait_serving());
  const std::vector<std::vector<float>> responses = {random_response(3 * b, 31), random_response(3 * b, 32)};
  hand_over(*running.engine, responses);
  const std::vector<std::vector<float>> before = {noise(heard, 33), noise(heard, 34)};
  const std::vector<std::vector<float>> after = {noise(later, 35), noise(later, 36)};
  stream_through(*running.engine, before, {37});
  if (GetParam().idle) {
    ASSERT_TRUE(running.wait_idle());
  }
  running.engine->restart_without_history();
  const auto outputs = stream_through(*running.engine, after, {37, b + 5, 1});

  for (int c = 0; c < 2; ++c) {
    std::vector<float> silence_then_after(heard, 0.0f);
    silence_then_after.insert(silence_then_after.end(), after[c].begin(), after[c].end());
    const int blocks = static_cast<int>(silence_then_after.size()) / b;
    const std::vector<double> model = engine_model(silence_then_after, b,
                                                   std::vector<const std::vector<float>*>(blocks, &responses[c]),
                                                   std::vector<int>(blocks, 0));
    for (int t = 0; t < blocks * b - heard; ++t)
      ASSERT_NEAR(outputs[c][t], model[heard + t], 1e-5) << "channel " << c << ", sample " << t << " after";
  }
}

INSTANTIATE_TEST_SUITE_P(AtAndBetweenBlockEnds, EngineRestart,
                         ::testing::Values(restart_case{10 * 64, true}, restart_case{10 * 64 + 23, true},
                                           restart_case{10 * 64, false}, restart_case{6 * 64 + 50, false}));

TEST_F(Engine, ANewLengthThenTheOldOneStillReallocates) {
  const int b = 64;
  running_engine running(1, b);
  ASSERT_TRUE(running.wait_serving());
  const auto h = random_response(3 * b, 5), other = random_response(5 * b, 6);
  const auto x = noise(16 * b, 7);
  hand_over(*running.engine, {h});
  std::vector<float> y(x.size());
  for (int k = 0; k < 16; ++k) {
    if (k == 8) {
      hand_over(*running.engine, {other});
      hand_over(*running.engine, {h});  // back to the old length before the engine took the change up
    }
    float* in[] = {const_cast<float*>(x.data()) + k * b};
    float* out[] = {y.data() + k * b};
    running.engine->process(in, out, b);
    ASSERT_TRUE(running.wait_idle());
  }
  std::vector<const std::vector<float>*> response_at(16, &h);
  std::vector<int> restart_at(16, 0);
  for (int k = 8; k < 16; ++k) restart_at[k] = 8;
  EXPECT_LT(largest_difference(y, engine_model(x, b, response_at, restart_at)), 1e-5);
}

// The response is handed over before the engine thread runs at all, so before its allocation phase.
TEST_F(Engine, AHandOverBeforeTheAllocationPhaseIsUploadedAtTheFirstWake) {
  const int b = 64;
  auto* engine = new gpu_convolution_engine(1, b);
  const auto h = random_response(5 * b, 21);  // five partitions, where the allocation phase makes four
  hand_over(*engine, {h});
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, cuda_thread_proc, engine, 0, &id);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(wait_for([&] { return !engine->disabled.load(); }));

  const auto x = noise(12 * b, 22);
  const auto y = stream_through(*engine, {x}, {b});
  std::vector<const std::vector<float>*> response_at(12, &h);
  EXPECT_LT(largest_difference(y[0], engine_model(x, b, response_at, std::vector<int>(12, 0))), 1e-5);
  EXPECT_EQ(engine->partition_count, 5);

  engine->trigger_kill();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  delete engine;
}

TEST_F(Engine, TwoBlocks2048OfTwoChannelsTake458944DeviceBytes) {
  running_engine running(2, 2048);
  ASSERT_TRUE(running.wait_serving());
  EXPECT_EQ(running.engine->device_bytes, 458944);
}

TEST_F(Engine, StoppingReleasesAllDeviceAndPageLockedMemory) {
  running_engine running(2, 512);
  ASSERT_TRUE(running.wait_serving());
  EXPECT_GT(tessary_cuda_live_device_bytes(), before.device_bytes);
  EXPECT_GT(tessary_cuda_live_host_bytes(), before.host_bytes);
  hand_over(*running.engine, {random_response(700, 1), random_response(700, 2)});
  stream_through(*running.engine, {noise(4096, 1), noise(4096, 2)}, {300});
  running.engine->trigger_kill();
  ASSERT_TRUE(running.wait_ended());
  EXPECT_EQ(device_usage::now(), before);
  EXPECT_TRUE(running.engine->disabled);
  EXPECT_FALSE(running.engine->running);
  EXPECT_TRUE(boxes.all().empty());
}

class EngineAllocationFailure : public Engine, public ::testing::WithParamInterface<unsigned> {};

// Messages #8 and #9: one box with the fixed text, the lock free, the caller's output never written, and what
// was allocated released again.
TEST_P(EngineAllocationFailure, ShowsOneBoxAndNeverWritesTheOutput) {
  tessary_cuda_fail_nth(TESSARY_FAULT_DEVICE_ALLOC, GetParam());
  running_engine running(2, 128);
  ASSERT_TRUE(running.wait_ended());
  gpu_convolution_engine& engine = *running.engine;
  EXPECT_TRUE(engine.disabled);

  EXPECT_TRUE(lock_is_free(engine)) << "the lock was left held";

  std::vector<float> in(512, 0.5f), out0(512, 7.0f), out1(512, 7.0f);
  float* ins[] = {in.data(), in.data()};
  float* outs[] = {out0.data(), out1.data()};
  engine.restart_without_history();  // the exchange blocks are gone: nothing to clear
  engine.process(ins, outs, 512);
  EXPECT_EQ(out0, std::vector<float>(512, 7.0f));

  const auto shown = boxes.all();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kAllocationFailure);
  EXPECT_EQ(shown[0].caption, "Quorbel: Tessary");
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_NE(shown[0].type & MB_SETFOREGROUND, 0u);
  EXPECT_EQ(device_usage::now(), before);
}

INSTANTIATE_TEST_SUITE_P(IrSpectraAndInputSpectra, EngineAllocationFailure, ::testing::Values(3u, 4u),
                         [](const auto& info) { return info.param == 3 ? "message8" : "message9"; });

// A failed upload disables the engine without a box; an audio thread that handed over a block meanwhile must
// not wait for it for ever.
TEST_F(Engine, AFailedUploadDisablesSilentlyAndReleasesTheAudioThread) {
  const int b = 64;
  running_engine running(1, b);
  ASSERT_TRUE(running.wait_serving());
  tessary_cuda_fail_nth(TESSARY_FAULT_MEMSET, 1);
  hand_over(*running.engine, {random_response(b, 1)});
  const auto x = noise(8 * b, 2);
  auto streamed = std::async(std::launch::async, [&] { return stream_through(*running.engine, {x}, {b}); });
  ASSERT_EQ(streamed.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "process hangs";
  streamed.get();
  EXPECT_TRUE(running.engine->disabled);
  EXPECT_TRUE(boxes.all().empty());
  running.stop();  // the memory goes when the engine is stopped
}

TEST_F(Engine, AMissingLibraryEndsTheThreadWithNothingAllocated) {
  install.remove("vst/Resources/cufft32_30_14.dll");
  running_engine running(2, 64);
  ASSERT_TRUE(running.wait_ended());
  EXPECT_TRUE(running.engine->disabled);
  EXPECT_FALSE(running.engine->running);
  const auto shown = boxes.all();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            "Cannot find Cuda resources (cufft32_30_14.dll), please reinstall application or copy this file into the "
            "Windows System32 folder");
}

}  // namespace
