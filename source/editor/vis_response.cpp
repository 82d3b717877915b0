/*
 * Turns band coefficients into pixel rows. curve_rows takes each column through column_angle,
 * column_level and level_row, while tick_column runs the frequency warp backwards for the grid.
 * The functions keep no state, and width must be greater than kAxisX, since the difference is a
 * divisor.
 */
#include "vis_response.h"

#include <cmath>
#include <complex>

namespace vis_response {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr float kNyquistScale = 22050.0f;
}  // namespace

// The exponential taper is applied twice, which gives low frequencies more columns. Halfway
// across, t = 0.5 gives a = 0.240 and v = 0.082, about 1810 Hz.
float column_frequency(int x, int width) {
  // Each step rounded to single precision: the warped axis is defined that way.
  const float t = static_cast<float>(x) / static_cast<float>(width - kAxisX);
  const float p = std::pow(10.0f, t);
  const float a = (p - 1.0f) / 9.0f;
  const float v = (std::pow(10.0f, a) - 1.0f) / 9.0f;
  return kNyquistScale * v;
}

double column_angle(int x, int width, float fs) {
  const float w = column_frequency(x, width) / fs;  // v * 22050 / fs, in single precision
  return kTwoPi * static_cast<double>(w);
}

double band_magnitude(const band_coefficients& band, double omega) {
  const std::complex<double> z(std::cos(omega), std::sin(omega));
  const std::complex<double> z2 = z * z;
  const std::complex<double> numerator = static_cast<double>(band.b0) * z2 + static_cast<double>(band.b1) * z +
                                         static_cast<double>(band.b2);
  // Both polynomials are multiplied by z squared, which leaves the ratio unchanged and avoids
  // negative powers.
  const std::complex<double> denominator = z2 + static_cast<double>(band.a1) * z + static_cast<double>(band.a2);
  return std::abs(numerator / denominator);
}

float column_level(const band_coefficients (&bands)[kBands], double omega) {
  float s = 0.0f;
  for (const band_coefficients& band : bands) {
    float d = static_cast<float>(20.0 * std::log10(band_magnitude(band, omega)));
    d = d / 40.0f;
    // Doubled: after a FIR design each band holds its half-gain design, and the FIR
    // applies it twice.
    d = 2.0f * d;
    // Subtracted because rows count downward: a band at +5 dB gives 0.125, doubled 0.25, and lifts
    // the curve by a quarter of the height.
    s = s - d;
  }
  return s;
}

int level_row(float level, int height) {
  const double y = static_cast<double>(height / 2) + static_cast<double>(height - 2) * static_cast<double>(level);
  // Tested before the conversion to int, which is undefined for NaN and out-of-range values such
  // as the infinity from a zero magnitude.
  if (std::isnan(y) || y < 0.0) return 0;
  if (y >= static_cast<double>(height - 1)) return height - 1;
  return static_cast<int>(y);
}

void curve_rows(const band_coefficients (&bands)[kBands], float fs, int width, int height, int* rows) {
  for (int x = 0; x <= width - kAxisX - 1; ++x) rows[x] = level_row(column_level(bands, column_angle(x, width, fs)), height);
}

int tick_column(float hz, int width) {
  float u = hz / kNyquistScale;
  u = 9.0f * u + 1.0f;
  u = std::log10(u);
  u = 9.0f * u + 1.0f;
  u = std::log10(u);
  const float x = static_cast<float>(kAxisX) + static_cast<float>(width - kAxisX) * u;
  return static_cast<int>(x);
}

}  // namespace vis_response
