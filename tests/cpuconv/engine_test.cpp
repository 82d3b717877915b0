// The processor-side convolution engine: sizes, the response hand-over, block streaming and convolution at every
// level, bypass, failures and their release, and a load on a second thread while audio runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "convolution_reference.h"
#include "cpu_convolution_engine.h"
#include "failure_of.h"
#include "levels.h"
#include "noise.h"
#include "rfft_spec.h"
#include "wait_for.h"

namespace {

using channels_t = std::vector<std::vector<float>>;

std::vector<float> unit_impulse(size_t n) {
  std::vector<float> h(n, 0.0f);
  h[0] = 1.0f;
  return h;
}

void load(cpu_convolution_engine& engine, const channels_t& responses, int length) {
  std::vector<float*> pointers;
  for (const auto& h : responses) pointers.push_back(const_cast<float*>(h.data()));
  engine.load_awaiting_ir_to_device(pointers.data(), length);
}

void load(cpu_convolution_engine& engine, const channels_t& responses) {
  load(engine, responses, static_cast<int>(responses[0].size()));
}

// Host-sized chunks that straddle block boundaries in every way, and whole blocks.
const std::vector<int> kIrregularChunks = {100, 37, 256, 1, 300, 511, 64};

TEST(CpuEngineSizes, TransformLength512GivesBlocksOf256) {
  for (int length : {512, 513}) {
    cpu_convolution_engine engine(2, length);
    EXPECT_EQ(engine.channels, 2);
    EXPECT_EQ(engine.block_length, 256) << length;
    EXPECT_EQ(engine.fft_length, 512);
    EXPECT_EQ(engine.buffer_floats, 516);
    EXPECT_EQ(engine.get_partition_count(), 2);
    EXPECT_EQ(engine.block_position, 0);
    EXPECT_FALSE(engine.bypass);
    ASSERT_NE(engine.fft_spec, nullptr);
    ASSERT_NE(engine.load_fft_spec, nullptr);
    EXPECT_NE(engine.fft_spec, engine.load_fft_spec);
    EXPECT_EQ(engine.fft_spec->order, 9);
    EXPECT_EQ(engine.fft_spec->scale_inverse, 1);
    EXPECT_EQ(engine.fft_spec->scale_forward, 0);
    EXPECT_EQ(engine.load_fft_spec->order, 9);
    for (int c = 0; c < 2; ++c) {
      for (float* buffer :
           {engine.accumulator[c], engine.output[c], engine.previous_output[c], engine.input_spectra[c][0],
            engine.input_spectra[c][1], engine.ir_spectra[c][0], engine.ir_spectra[c][1],
            engine.awaiting_ir_spectra[c][0], engine.awaiting_ir_spectra[c][1]}) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 32, 0u);
        EXPECT_EQ(std::count(buffer, buffer + 516, 0.0f), 516);
      }
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(engine.fft_work) % 128, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(engine.load_fft_work) % 128, 0u);
  }
}

TEST(CpuEngineLoad, AcceptsExactlyTwoBlocksAndKeepsTheResponseItRefuses) {
  cpu_convolution_engine engine(1, 512);
  load(engine, {unit_impulse(512)});
  const auto other = random_response(513, 3);
  for (int length : {511, 513, 0, 256, 1024}) {
    EXPECT_EQ(failure_of([&] { load(engine, {other}, length); }), "Static block length") << length;
  }
  // The unit impulse is still in use: the output is the input one block late.
  const auto x = noise(4 * 256, 5);
  const auto y = stream_through(engine, {x}, {256})[0];
  for (size_t t = 256; t < y.size(); ++t) ASSERT_NEAR(y[t], x[t - 256], 1e-6) << t;
  // A refusal leaves load_lock free for the next load, from any thread.
  std::thread([&] { load(engine, {random_response(512, 4)}); }).join();
}

TEST(CpuEngineOutput, ZeroBeforeAnyResponse) {
  cpu_convolution_engine engine(2, 512);
  const channels_t x = {noise(5 * 256, 1), noise(5 * 256, 2)};
  const auto y = stream_through(engine, x, kIrregularChunks);
  for (const auto& channel : y)
    EXPECT_EQ(std::count(channel.begin(), channel.end(), 0.0f), static_cast<long>(channel.size()));
}

class CpuEngineAtEveryLevel : public AtEveryLevel {};

TEST_P(CpuEngineAtEveryLevel, UnitImpulseDelaysByOneBlock) {
  const int b = 256;
  cpu_convolution_engine engine(1, 2 * b);
  load(engine, {unit_impulse(2 * b)});
  std::vector<float> x(12 * b, 0.0f);
  x[5] = 1.0f;
  const auto tail = noise(8 * b, 7);
  std::copy(tail.begin(), tail.end(), x.begin() + 4 * b);
  for (const auto& chunks : {std::vector<int>{b}, kIrregularChunks}) {
    engine.reset();
    const auto y = stream_through(engine, {x}, chunks)[0];
    for (size_t t = 0; t < y.size(); ++t) {
      const float expected = t >= size_t{b} ? x[t - b] : 0.0f;
      ASSERT_NEAR(y[t], expected, 1e-6) << "sample " << t;
    }
  }
}

// Transform lengths across the real FFT's size classes: straight-line kernels, complex kernels, the medium and
// radix-4 classes and (level 0) the large decomposition.
TEST_P(CpuEngineAtEveryLevel, RandomResponseMatchesDirectConvolution) {
  for (int length : {4, 64, 512, 4096}) {
    const int b = length / 2;
    cpu_convolution_engine engine(2, length);
    const channels_t h = {random_response(2 * b, 11), random_response(2 * b, 12)};
    load(engine, h);
    const int samples = std::max(8 * b, 2048);
    const channels_t x = {noise(samples, 21), noise(samples, 22)};
    const auto y = stream_through(engine, x, kIrregularChunks);
    for (int c = 0; c < 2; ++c) {
      EXPECT_LT(largest_difference(y[c], direct_convolution(x[c], h[c], b)), 1e-5)
          << "length " << length << ", channel " << c;
    }
  }
}

TESSARY_AT_EVERY_LEVEL(CpuEngineAtEveryLevel);

TEST(CpuEngineProcess, ZeroSamplesChangeNothing) {
  const int b = 256;
  cpu_convolution_engine engine(1, 2 * b);
  load(engine, {random_response(2 * b, 1)});
  const channels_t x = {noise(b + 17, 2)};
  stream_through(engine, x, {b + 17});
  ASSERT_EQ(engine.block_position, 17);
  const std::vector<float> slot0(engine.input_spectra[0][0], engine.input_spectra[0][0] + engine.buffer_floats);
  const std::vector<float> out(engine.output[0], engine.output[0] + engine.buffer_floats);
  float* const previous = engine.previous_output[0];

  float in_sample = 1.0f, out_sample = 42.0f;
  float* in[] = {&in_sample};
  float* outs[] = {&out_sample};
  engine.process(in, outs, 0);
  EXPECT_EQ(out_sample, 42.0f);
  EXPECT_EQ(engine.block_position, 17);
  EXPECT_EQ(std::vector<float>(engine.input_spectra[0][0], engine.input_spectra[0][0] + engine.buffer_floats), slot0);
  EXPECT_EQ(std::vector<float>(engine.output[0], engine.output[0] + engine.buffer_floats), out);
  EXPECT_EQ(engine.previous_output[0], previous);
}

TEST(CpuEngineProcess, ThreeBlocksInOneCallConvolveThreeBlocks) {
  const int b = 256;
  cpu_convolution_engine engine(1, 2 * b);
  load(engine, {unit_impulse(2 * b)});
  const auto x = noise(4 * b, 9);
  // One call of 3B samples: it reads block 0's result during block 1 and block 1's during block 2.
  const auto first = stream_through(engine, {std::vector<float>(x.begin(), x.begin() + 3 * b)}, {3 * b})[0];
  EXPECT_EQ(engine.block_position, 0);
  for (int t = 0; t < b; ++t) ASSERT_EQ(first[t], 0.0f);
  for (int t = b; t < 3 * b; ++t) ASSERT_NEAR(first[t], x[t - b], 1e-6) << t;
  // The third block was convolved too: it comes out during the next block.
  const auto next = stream_through(engine, {std::vector<float>(x.begin() + 3 * b, x.end())}, {b})[0];
  for (int t = 0; t < b; ++t) ASSERT_NEAR(next[t], x[2 * b + t], 1e-6) << t;
}

TEST(CpuEngineProcess, InPlaceBuffersGiveTheSameOutput) {
  const int b = 64;
  cpu_convolution_engine separate(2, 2 * b), in_place(2, 2 * b);
  const channels_t h = {random_response(2 * b, 1), random_response(2 * b, 2)};
  load(separate, h);
  load(in_place, h);
  const channels_t x = {noise(10 * b, 3), noise(10 * b, 4)};
  const auto expected = stream_through(separate, x, kIrregularChunks);
  channels_t buffers = x;
  size_t at = 0, k = 0;
  while (at < x[0].size()) {
    const int n = static_cast<int>(std::min<size_t>(kIrregularChunks[k++ % kIrregularChunks.size()], x[0].size() - at));
    float* io[] = {buffers[0].data() + at, buffers[1].data() + at};
    in_place.process(io, io, n);
    at += n;
  }
  EXPECT_EQ(buffers, expected);
}

TEST(CpuEngineProcess, BypassCopiesTheInput) {
  const int b = 256;
  cpu_convolution_engine engine(2, 2 * b);
  load(engine, {random_response(2 * b, 1), random_response(2 * b, 2)});
  const channels_t x = {noise(3 * b + 5, 3), noise(3 * b + 5, 4)};
  stream_through(engine, x, {b + 3});
  const int position = engine.block_position;
  engine.bypass = true;
  EXPECT_EQ(stream_through(engine, x, kIrregularChunks), x);
  EXPECT_EQ(engine.block_position, position);
  engine.bypass = false;
}

TEST(CpuEngineProcess, ResetClearsTheSignalButKeepsTheResponse) {
  const int b = 256;
  cpu_convolution_engine engine(1, 2 * b);
  load(engine, {unit_impulse(2 * b)});
  stream_through(engine, {noise(2 * b, 1)}, {b});
  engine.reset();
  const auto x = noise(2 * b, 2);
  const auto y = stream_through(engine, {x}, {b})[0];
  for (int t = 0; t < b; ++t) ASSERT_EQ(y[t], 0.0f) << t;
  for (int t = b; t < 2 * b; ++t) ASSERT_NEAR(y[t], x[t - b], 1e-6) << t;
}

// Construction failures report their step's message and leave nothing behind (the address sanitizer's leak
// check sees every piece).
TEST(CpuEngineAllocation, RefusedSizesReportTheirStep) {
  struct refusal {
    int channels, length;
    const char* message;
  };
  const refusal cases[] = {
      {2, 1000, "Block allocation FFT error in allocate_convolution_memory #1"},  // N = 1000 is not a power of two
      {2, 700, "Block allocation FFT error in allocate_convolution_memory #1"},
      {2, 1, "Block allocation FFT error in allocate_convolution_memory #1"},  // B = 0
      {2, -512, "Block allocation FFT error in allocate_convolution_memory #1"},
      {2, 1 << 29, "Block allocation FFT error in allocate_convolution_memory #1"},  // order 29
      {2, 2147483647, "Block allocation FFT error in allocate_convolution_memory #1"},
      {0, 512, "Block allocation error in allocate_convolution_memory #1"},
      {-3, 512, "Block allocation error in allocate_convolution_memory #1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of([&] { cpu_convolution_engine engine(c.channels, c.length); }), c.message)
        << c.channels << " channels, length " << c.length;
  }
  // The smallest engine: B = 1.
  cpu_convolution_engine smallest(1, 2);
  load(smallest, {{0.5f, 0.25f}});
  const auto y = stream_through(smallest, {{1.0f, 0.0f, 0.0f, 0.0f}}, {1})[0];
  EXPECT_EQ(y, (std::vector<float>{0.0f, 0.5f, 0.25f, 0.0f}));
}

// Frees whatever an interrupted release left, as the engine allocated it, and allocates afresh so that the
// engine's destructor finds a complete allocation again.
void rebuild(cpu_convolution_engine& engine) {
  auto rows = [&](float***& table) {
    if (table)
      for (int c = 0; c < engine.channels; ++c) {
        if (!table[c]) continue;
        for (int j = 0; j < engine.partition_count; ++j) _aligned_free(table[c][j]);
        std::free(table[c]);
      }
    std::free(table);
    table = nullptr;
  };
  auto buffers = [&](float**& table) {
    if (table)
      for (int c = 0; c < engine.channels; ++c) _aligned_free(table[c]);
    std::free(table);
    table = nullptr;
  };
  rows(engine.ir_spectra);
  rows(engine.awaiting_ir_spectra);
  rows(engine.input_spectra);
  buffers(engine.accumulator);
  buffers(engine.output);
  buffers(engine.previous_output);
  if (engine.fft_spec) dsp_rfft_destroy(engine.fft_spec);
  if (engine.load_fft_spec) dsp_rfft_destroy(engine.load_fft_spec);
  _aligned_free(engine.fft_work);
  _aligned_free(engine.load_fft_work);
  engine.fft_spec = engine.load_fft_spec = nullptr;
  engine.fft_work = engine.load_fft_work = nullptr;
  engine.allocate_convolution_memory();
}

TEST(CpuEngineRelease, AMissingPieceIsReportedAndTheLocksAreFree) {
  struct missing {
    const char* what;
    std::function<void(cpu_convolution_engine&)> remove;
    const char* message;
  };
  auto buffer = [](float*& piece) {
    _aligned_free(piece);
    piece = nullptr;
  };
  const missing cases[] = {
      {"IR buffer", [&](auto& e) { buffer(e.ir_spectra[1][1]); },
       "Block deallocation error in allocate_convolution_memory #3a"},
      {"awaiting buffer", [&](auto& e) { buffer(e.awaiting_ir_spectra[0][1]); },
       "Block deallocation error in allocate_convolution_memory #3b"},
      {"input buffer", [&](auto& e) { buffer(e.input_spectra[1][0]); },
       "Block deallocation error in allocate_convolution_memory #1"},
      {"accumulator buffer", [&](auto& e) { buffer(e.accumulator[0]); },
       "Block deallocation error in allocate_convolution_memory #2"},
      {"output buffer", [&](auto& e) { buffer(e.output[1]); },
       "Block deallocation error in allocate_convolution_memory #4"},
      {"previous buffer", [&](auto& e) { buffer(e.previous_output[1]); },
       "Block deallocation error in allocate_convolution_memory #5"},
      {"block spec",
       [](auto& e) {
         dsp_rfft_destroy(e.fft_spec);
         e.fft_spec = nullptr;
       },
       "Block free FFT error in free_convolution_memory #1"},
      {"load spec",
       [](auto& e) {
         dsp_rfft_destroy(e.load_fft_spec);
         e.load_fft_spec = nullptr;
       },
       "Block free FFT error in free_convolution_memory #1"},
      {"everything (released twice)", [](auto& e) { e.deallocate_convolution_memory(); },
       "Block deallocation error in allocate_convolution_memory #3a"},
  };
  for (const auto& c : cases) {
    cpu_convolution_engine engine(2, 128);
    c.remove(engine);
    EXPECT_EQ(failure_of([&] { engine.deallocate_convolution_memory(); }), c.message) << c.what;
    // The failure released the three locks: another thread can take them.
    std::thread([&] {
      EnterCriticalSection(&engine.io_lock);
      EnterCriticalSection(&engine.load_lock);
      EnterCriticalSection(&engine.spectra_lock);
      LeaveCriticalSection(&engine.spectra_lock);
      LeaveCriticalSection(&engine.load_lock);
      LeaveCriticalSection(&engine.io_lock);
    }).join();
    rebuild(engine);
  }
}

// A load on a second thread while audio is processed: every block is convolved with one whole response.
// Constant input and responses of two single taps, g at sample 0 of each partition, make each output block
// (after the first two) the constant 2g of the response that convolved the block before it; a block that mixed
// the partitions or the channels of two responses would show a sum of two different gains.
TEST(CpuEngineThreads, ALoadDuringAudioNeverMixesTwoResponses) {
  const int b = 64;
  cpu_convolution_engine engine(2, 2 * b);
  auto response = [&](float gain) {
    std::vector<float> h(2 * b, 0.0f);
    h[0] = gain;
    h[b] = gain;
    return h;
  };
  const channels_t first = {response(1.0f), response(4.0f)};
  const channels_t second = {response(2.0f), response(8.0f)};
  load(engine, first);

  std::atomic<int> loads{0};
  std::atomic<bool> stop{false};
  std::thread loader([&] {
    while (!stop) {
      load(engine, loads % 2 == 0 ? second : first);
      ++loads;
      std::this_thread::yield();
    }
  });

  const int chunk = 48;  // host blocks that straddle the engine's blocks
  std::vector<float> ones(chunk, 1.0f), out0(chunk), out1(chunk);
  std::vector<float> block0, block1;
  int blocks = 0, mixed = 0, with_first = 0, with_second = 0;
  // Audio goes on until many loads have met many blocks and each response has convolved whole blocks: on a
  // busy machine the loader's thread may start late or run in bursts.
  const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
  while (!(blocks > 400 && loads > 100 && with_first > 0 && with_second > 0) &&
         std::chrono::steady_clock::now() < deadline) {
    float* in[] = {ones.data(), ones.data()};
    float* out[] = {out0.data(), out1.data()};
    engine.process(in, out, chunk);
    for (int i = 0; i < chunk; ++i) {
      block0.push_back(out0[i]);
      block1.push_back(out1[i]);
      if (static_cast<int>(block0.size()) < b) continue;
      if (++blocks > 2) {
        auto all_near = [&](const std::vector<float>& block, float value) {
          return std::all_of(block.begin(), block.end(), [&](float v) { return std::abs(v - value) < 1e-4f; });
        };
        const bool whole_first = all_near(block0, 2.0f) && all_near(block1, 8.0f);
        const bool whole_second = all_near(block0, 4.0f) && all_near(block1, 16.0f);
        with_first += whole_first;
        with_second += whole_second;
        mixed += !whole_first && !whole_second;
      }
      block0.clear();
      block1.clear();
    }
  }
  stop = true;
  loader.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(with_first, 0);
  EXPECT_GT(with_second, 0);
}

}  // namespace
