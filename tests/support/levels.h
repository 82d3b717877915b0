// Runs one test body at every processor level.
//
//   class MyTest : public AtEveryLevel {};
//   TEST_P(MyTest, Works) { ... }        // runs with the level forced
//   TESSARY_AT_EVERY_LEVEL(MyTest);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dsp.h"
#include "processor_info.h"

// Type codes that force each level (0 generic, 1 SSE2, 2 SSE3, 3 SSSE3, 4 SSE4.1 slot).
inline constexpr int32_t kLevelCode[DSP_LEVEL_COUNT] = {0x40, 0x41, 0x42, 0x43, 0x44};
inline constexpr const char* kLevelName[DSP_LEVEL_COUNT] = {"generic", "sse2", "sse3", "ssse3",
                                                            "sse41"};

// Forces a level for its lifetime and restores the previous one.
class scoped_level {
 public:
  explicit scoped_level(int level) : saved_(dsp_current_level()) {
    dsp_select_level_from_code(kLevelCode[level]);
  }
  ~scoped_level() { dsp_select_level_from_code(kLevelCode[saved_]); }
  scoped_level(const scoped_level&) = delete;
  scoped_level& operator=(const scoped_level&) = delete;

 private:
  int saved_;
};

class AtEveryLevel : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    guard_ = std::make_unique<scoped_level>(GetParam());
    ASSERT_EQ(dsp_current_level(), GetParam());
  }
  void TearDown() override { guard_.reset(); }
  int level() const { return GetParam(); }

 private:
  std::unique_ptr<scoped_level> guard_;
};

#define TESSARY_AT_EVERY_LEVEL(Suite)                                              \
  INSTANTIATE_TEST_SUITE_P(Levels, Suite, ::testing::Range(0, DSP_LEVEL_COUNT), \
                           [](const auto& info) { return std::string(kLevelName[info.param]); })
