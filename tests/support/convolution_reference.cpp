/*
 * Evaluates the convolution sum directly, sample by sample, and finds a signal's worst deviation
 * from it.
 */
#include "convolution_reference.h"

#include <cmath>

std::vector<double> direct_convolution(const std::vector<float>& x, const std::vector<float>& h, size_t delay) {
  std::vector<double> y(x.size(), 0.0);
  for (size_t t = delay; t < x.size(); ++t) {
    const size_t at = t - delay;
    double sum = 0.0;
    // Stopping at k = at keeps at - k from wrapping below zero: t = 5 with delay 3 uses h[0] to
    // h[2].
    for (size_t k = 0; k < h.size() && k <= at; ++k) sum += static_cast<double>(h[k]) * x[at - k];
    y[t] = sum;
  }
  return y;
}

double largest_difference(const std::vector<float>& got, const std::vector<double>& expected) {
  double worst = 0.0;
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - expected[i]));
  return worst;
}
