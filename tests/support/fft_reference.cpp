/*
 * Computes discrete Fourier transforms in double precision and measures rms errors against
 * expected values. The real-input and real-output forms both go through dft, one by widening
 * samples to complex and the other by rebuilding a full spectrum from its half. Nothing divides by
 * the length, so a forward transform followed by an inverse gives the input times N.
 */
#include "fft_reference.h"

#include <cmath>
#include <utility>

namespace fft_ref {

namespace {

bool power_of_two(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

std::vector<cd> direct_dft(const std::vector<cd>& x, int sign) {
  const size_t n = x.size();
  std::vector<cd> y(n);
  // The factor repeats every n steps, so j * k is reduced first to keep the angle below one turn:
  // n = 6, j = 5, k = 4 uses 20 % 6 = 2.
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < n; ++j)
      y[k] += x[j] * std::polar(1.0, sign * 2 * M_PI * static_cast<double>((j * k) % n) / static_cast<double>(n));
  return y;
}

void radix2_fft(std::vector<cd>& a, int sign) {
  const size_t n = a.size();
  // Bit-reversal reordering: j counts with its carry running downward from the top bit, so for n =
  // 8 it takes 4, 2, 6, 1, 5, 3, 7. Testing i < j swaps each pair once instead of swapping it
  // back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::vector<cd> w(len / 2);
    for (size_t k = 0; k < len / 2; ++k)
      w[k] = std::polar(1.0, sign * 2 * M_PI * static_cast<double>(k) / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < len / 2; ++k) {
        const cd u = a[i + k], v = a[i + k + len / 2] * w[k];
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
  }
}

}  // namespace

std::vector<cd> dft(std::vector<cd> x, int sign) {
  if (x.size() <= 64 || !power_of_two(x.size())) return direct_dft(x, sign);
  radix2_fft(x, sign);
  return x;
}

std::vector<cd> from_interleaved(const float* re_im, size_t n) {
  std::vector<cd> points(n);
  for (size_t k = 0; k < n; ++k) points[k] = cd(re_im[2 * k], re_im[2 * k + 1]);
  return points;
}

std::vector<cd> real_dft(const std::vector<float>& x) {
  std::vector<cd> spectrum = dft(std::vector<cd>(x.begin(), x.end()), -1);
  // Drops the mirrored upper bins; an empty x still yields one zero bin.
  spectrum.resize(x.size() / 2 + 1);
  return spectrum;
}

std::vector<double> real_idft(const std::vector<cd>& half, size_t N) {
  if (N == 0) return {};
  std::vector<cd> full(N);
  full[0] = half[0].real();
  // The bound leaves out the middle bin of an even length: N = 8 fills 1 to 3 and 5 to 7 here and
  // bin 4 below, while N = 7 fills 1 to 6.
  for (size_t k = 1; k < (N + 1) / 2; ++k) {
    full[k] = half[k];
    full[N - k] = std::conj(half[k]);
  }
  if (N % 2 == 0 && N >= 2) full[N / 2] = half[N / 2].real();
  const std::vector<cd> time = dft(std::move(full), +1);
  std::vector<double> x(N);
  for (size_t j = 0; j < N; ++j) x[j] = time[j].real();
  return x;
}

double relative_rms_error(const std::vector<cd>& want, const float* got_interleaved) {
  double e = 0, r = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    e += std::norm(cd(got_interleaved[2 * k], got_interleaved[2 * k + 1]) - want[k]);
    r += std::norm(want[k]);
  }
  return std::sqrt(r > 0 ? e / r : e);
}

double relative_rms_error(const std::vector<double>& want, const float* got) {
  double e = 0, r = 0;
  for (size_t j = 0; j < want.size(); ++j) {
    e += (got[j] - want[j]) * (got[j] - want[j]);
    r += want[j] * want[j];
  }
  return std::sqrt(r > 0 ? e / r : e);
}

}  // namespace fft_ref
