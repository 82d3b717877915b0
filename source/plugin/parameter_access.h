// Parameter values are written by host threads and read by the audio thread and the
// worker without a lock; each is one whole 32-bit access, never torn.
#pragma once

#include <atomic>

#include "vst_program.h"

inline float load_param(const VST_Program& p, int index) {
  return std::atomic_ref<float>(const_cast<float&>(p.params[index])).load(std::memory_order_relaxed);
}

inline void store_param(VST_Program& p, int index, float value) {
  std::atomic_ref<float>(p.params[index]).store(value, std::memory_order_relaxed);
}
