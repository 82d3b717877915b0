// The FIR the plug-in should be using, designed by a filter bank of the test's own from the same values.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "fir_cascaded_biquad.h"

// Every program's values as the plug-in creates them.
inline constexpr float kDefaultProgram[27] = {0.5f, 1,    0, 0, 0.2f, 0.5f, 0.5f, 0, 0, 0.4f, 0.5f, 0.5f, 0, 0,
                                              0.6f, 0.5f, 0.5f, 0, 0, 0.8f, 0.5f, 0.5f, 0, 0, 1.0f, 0.5f, 0.5f};

// The linear-phase FIR of `length` taps the plug-in designs from its default program changed by `settings`,
// at `rate`, its values given to the bands in the plug-in's order of setters.
inline std::vector<float> designed_fir(const std::vector<std::pair<int, float>>& settings, int rate,
                                       int length = 8192) {
  fir_cascaded_biquad bank(5, rate, 1);
  float params[27];
  std::copy(kDefaultProgram, kDefaultProgram + 27, params);
  for (auto [index, value] : settings) params[index] = value;
  for (int band = 0; band < 5; ++band) {
    bank.set_on(band, -1, params[5 * band + 2]);
    bank.set_frequency_normalised(band, -1, params[5 * band + 4]);
    bank.set_gain_normalised(band, -1, params[5 * band + 5]);
    bank.set_q_normalised(band, -1, params[5 * band + 6]);
    bank.set_mode_normalised(band, -1, params[5 * band + 3]);
  }
  std::vector<float> fir(static_cast<size_t>(length));
  float* out[1] = {fir.data()};
  bank.get_coeffs(out, length, true);
  return fir;
}
