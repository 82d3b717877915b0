// Double-precision reference transforms for the FFT tests: the transforms under test are single precision, so
// the reference's own rounding stays far below any tolerance a test sets.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace fft_ref {

using cd = std::complex<double>;

// The unscaled DFT of x, sign -1 forward and +1 inverse: a radix-2 FFT for powers of two above 64 points, the
// direct sum (with exactly reduced angles) for every other length.
std::vector<cd> dft(std::vector<cd> x, int sign);

// The n complex points of interleaved floats re, im.
std::vector<cd> from_interleaved(const float* re_im, size_t n);

// The first N / 2 + 1 bins of the forward DFT of real x (N = x.size(), any length).
std::vector<cd> real_dft(const std::vector<float>& x);

// The unscaled inverse DFT, of length N, of the Hermitian spectrum whose first N / 2 + 1 bins are `half`; the
// imaginary parts of X0 and (for even N) of X(N/2) are taken as 0.
std::vector<double> real_idft(const std::vector<cd>& half, size_t N);

// rms(got - want) / rms(want), or the absolute rms error where want is 0; `got` holds want.size() values,
// interleaved re, im for the complex form.
double relative_rms_error(const std::vector<cd>& want, const float* got_interleaved);
double relative_rms_error(const std::vector<double>& want, const float* got);

}  // namespace fft_ref
