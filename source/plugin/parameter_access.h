// Parameter values are written by host threads and read by the audio thread and the
// worker without a lock; each is one whole 32-bit access, never torn.
#pragma once

#include <atomic>
#include <cmath>

#include "vst_program.h"

inline float load_param(const VST_Program& p, int index) {
  return std::atomic_ref<float>(const_cast<float&>(p.params[index])).load(std::memory_order_relaxed);
}

inline void store_param(VST_Program& p, int index, float value) {
  std::atomic_ref<float>(p.params[index]).store(value, std::memory_order_relaxed);
}

// The factor the audio path multiplies by, and the "Gain" display shows: 2 x "Gain" with
// "Gain" held to the host's range 0..1 (at most +6 dB), so that no stored value makes
// finite audio infinite. A value that is not a number, an infinity or a negative value
// (whose display is "-oo") gives silence. The stored value stays as it is.
inline float output_gain(const VST_Program& p) {
  const float value = load_param(p, kParamGain);
  if (!(value > 0.0f) || std::isinf(value)) return 0.0f;
  return 2.0f * (value < 1.0f ? value : 1.0f);
}
