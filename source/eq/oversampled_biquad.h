// A band that runs at twice the host's rate, followed by the decimating low-pass
// that brings the doubled rate back down, and the modulated cascade built on it.
// Nothing in the plug-in's FIR path uses them.
#pragma once

#include "biquad.h"

class oversampled_biquad : public biquad {
 public:
  // Order-5 Chebyshev type I low-pass (0.5 dB ripple) whose pass band ends at a
  // quarter of the doubled rate.
  float decimation_filter(float x);

 private:
  // Each value is written twice, six places apart, so the six newest values always
  // lie in one run without wrapping.
  float lp_in[12] = {};
  float lp_out[12] = {};
  int lp_position = 0;
};

// n samples in place through five bands at twice the rate, the first being an
// oversampled_biquad: each input sample is followed by a zero, every step passes
// through the bands whose on value is above 0 and then the low-pass, and the
// low-pass output times 2 of the steps that carried an input replaces the sample.
// Bands with a modulation depth are designed first at their LFO-modulated frequency
// and gain; their stored settings stay as they are.
void filter_oversampled_modulated(oversampled_biquad& first, biquad* const others[4], float* buffer,
                                  int length);
