// Double-precision reference transforms for the FFT tests.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace fft_ref {

using cd = std::complex<double>;

// Unscaled DFT, sign -1 forward and +1 inverse, by a recursive radix-2 FFT in double.
inline void fft(std::vector<cd>& a, int sign) {
  const size_t n = a.size();
  // Bit-reversal permutation: j counts upward with its carry running from the top bit down, and i
  // < j swaps each pair only once. This requires n to be a power of two.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = sign * 2 * M_PI / static_cast<double>(len);
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < len / 2; ++k) {
        // Each twiddle is computed directly rather than by repeated multiplication, so rounding
        // errors do not build up along k.
        const cd w = std::polar(1.0, ang * static_cast<double>(k));
        const cd u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
  }
}

// Direct DFT for the smallest sizes.
inline std::vector<cd> dft(const std::vector<cd>& x, int sign) {
  // Reducing j * k modulo n keeps the angle within one turn, which preserves precision. For n = 8,
  // j = 3 and k = 5, 15 becomes 7.
  const size_t n = x.size();
  std::vector<cd> y(n);
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < n; ++j)
      y[k] += x[j] * std::polar(1.0, sign * 2 * M_PI * static_cast<double>((j * k) % n) / n);
  return y;
}

inline std::vector<float> random_floats(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& f : v) f = d(rng);
  return v;
}

// rms(error) / rms(reference).
inline double relative_rms_error(const std::vector<cd>& want, const float* got_interleaved) {
  double e = 0, r = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    const cd g(got_interleaved[2 * k], got_interleaved[2 * k + 1]);
    e += std::norm(g - want[k]);
    r += std::norm(want[k]);
  }
  // A zero reference would divide by zero, so the absolute error is returned instead. The point
  // count cancels in the ratio.
  return r == 0 ? std::sqrt(e) : std::sqrt(e / r);
}

}  // namespace fft_ref
