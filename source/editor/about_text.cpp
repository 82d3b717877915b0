/*
 * Formats the about view's two strings in fixed stack buffers and returns them as std::string;
 * neither function keeps state.
 */
#include "about_text.h"

#include <cstdio>

namespace about_text {

std::string version_line(int vendor_version) {
  char text[64];
  std::snprintf(text, sizeof text, "Version %.3f, 2009 (Vanta Edition)", static_cast<double>(vendor_version) / 1000.0);
  return text;
}

std::string delay_line(int fir_length, int cuda_block_size_setting, int sample_rate) {
  int block = cuda_block_size_setting < 64 ? 64 : cuda_block_size_setting;
  const int quarter = fir_length / 4;
  if (quarter > block) block = quarter;
  // With 4096 taps and a setting of 256 the quarter, 1024, wins: 2048 + 2 * 1024 = 4096 samples,
  // 92.9 ms at 44100 Hz.
  const int delay = fir_length / 2 + 2 * block;
  char text[128];
  if (sample_rate > 0) {
    const double ms = static_cast<double>(delay) * 1000.0 / static_cast<double>(sample_rate);
    std::snprintf(text, sizeof text, "%i sample FIR (%i sample/%.1fms delay)", fir_length, delay, ms);
  } else {
    // No rate yet (a host that never set one): the delay in samples only.
    std::snprintf(text, sizeof text, "%i sample FIR (%i sample delay)", fir_length, delay);
  }
  return text;
}

}  // namespace about_text
