// A band's response computed from its coefficients, to hold filters and FIR designs against.
#pragma once

#include <cmath>
#include <complex>

#include "biquad.h"

// |H| of a band's normalised section at f Hz.
inline double band_magnitude(const biquad& band, double f) {
  const double w = 2.0 * M_PI * f / band.get_sample_rate();
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  const std::complex<double> num = double(band.get_b(0)) + double(band.get_b(1)) * z1 + double(band.get_b(2)) * z2;
  const std::complex<double> den = 1.0 + double(band.get_a(1)) * z1 + double(band.get_a(2)) * z2;
  return std::abs(num / den);
}
