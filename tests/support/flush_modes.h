// Denormals-are-zero and flush-to-zero switched on for a scope, the way the audio
// callback leaves them, with the SSE control register restored afterwards.
//
//   flush_modes_on modes;
//   ASSERT_TRUE(modes.on());
#pragma once

#include <xmmintrin.h>

#include <cstdint>

#include "dsp.h"

class flush_modes_on {
 public:
  flush_modes_on() : saved_(_mm_getcsr()) {
    uint32_t underflow_mask = 0;
    on_ = dsp_set_daz_mode(1) == DSP_OK && dsp_set_ftz_mode(1, &underflow_mask) == DSP_OK;
  }
  ~flush_modes_on() { _mm_setcsr(saved_); }
  flush_modes_on(const flush_modes_on&) = delete;
  flush_modes_on& operator=(const flush_modes_on&) = delete;

  bool on() const { return on_; }

 private:
  uint32_t saved_;
  bool on_ = false;
};
