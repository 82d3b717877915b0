// The arithmetic of the frequency-response plot, apart from any drawing: the row of
// each column of the curve, and the column of each frequency tick. CVisPanel draws
// what these compute; tests check them without a window.
#pragma once

#include <cstdint>

namespace vis_response {

constexpr int kBands = 5;
constexpr int kAxisX = 34;  // the plot's vertical axis; the curve starts right of it

// One band's a0-normalised coefficients (a0 is 1).
struct band_coefficients {
  float a1, a2, b0, b1, b2;
};

// The frequency in Hz that column x (0 .. width - 35) of the curve stands for.
float column_frequency(int x, int width);

// The angle in radians of column x at sample rate fs.
double column_angle(int x, int width, float fs);

// The magnitude of one band's response at angle omega.
double band_magnitude(const band_coefficients& band, double omega);

// Minus the sum of the bands' dB values, each doubled, divided by 40: the curve's
// position as a fraction of the plot height (each step in single precision).
float column_level(const band_coefficients (&bands)[kBands], double omega);

// The plot row of a level: height/2 + (height - 2) * level, clamped to the plot,
// with not-a-number on row 0.
int level_row(float level, int height);

// Rows of the curve's columns 0 .. width - 35 into rows[] (width - 34 entries).
void curve_rows(const band_coefficients (&bands)[kBands], float fs, int width, int height, int* rows);

// Plot column X of a frequency tick.
int tick_column(float hz, int width);

}  // namespace vis_response
