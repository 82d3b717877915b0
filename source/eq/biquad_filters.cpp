// The band's own sample filters, which work on its normalised coefficients and history.
#include <cmath>
#include <cstdint>

#include "biquad.h"
#include "oversampled_biquad.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// Keeps the recursions out of denormals when the input is silent.
constexpr float kAntiDenormal = 1.2128485e-10f;

// Both coefficient sets add up to about 0.9015, so the filter has a gain of one at zero frequency.
// The factor of two in filter_oversampled_modulated relies on this.
constexpr float kLowPassB[6] = {0.02817304f, 0.1408652f, 0.2817304f,
                                0.2817304f, 0.1408652f, 0.02817304f};
constexpr float kLowPassA[6] = {1.0f, -0.9436643f, 1.440017f, -0.9628964f, 0.5300896f, -0.1620086f};

// Samples per LFO period; a rate that gives no whole sample keeps the counter at 0.
int64_t lfo_period(float rate, float lfo_rate) {
  // 96000 over 1 Hz gives 96000. A negative or NaN quotient fails the first test and gives 1, so
  // the remainder taken by the caller never divides by zero. An LFO rate of 0 gives infinity and
  // ends at the upper cap, which keeps the counters within 32 bits.
  const float period = std::floor(rate / lfo_rate);
  if (!(period >= 1.0f)) return 1;
  if (period > 2147483647.0f) return 2147483647;
  return static_cast<int64_t>(period);
}

}  // namespace

float biquad::filter_sample(float x) {
  const float b0 = norm_b[0], b1 = norm_b[1], b2 = norm_b[2];
  const float a1 = norm_a[1], a2 = norm_a[2];
  // Before the shift below, history[1] and history[2] hold the last two inputs, history[4] and
  // history[5] the last two outputs. The older slot must be overwritten first, or both would end
  // up with the same sample.
  const float y = b0 * x + b1 * history[1] + b2 * history[2] - a1 * history[4] - a2 * history[5];
  history[0] = x;
  history[2] = history[1];
  history[1] = x;
  history[3] = y;
  history[5] = history[4];
  history[4] = y;
  return y;
}

void biquad::process_block(float* buffer, int length) {
  if (on_value == 0.0f || !buffer || length <= 0) return;
  const float b0 = norm_b[0], b1 = norm_b[1], b2 = norm_b[2];
  const float a1 = norm_a[1], a2 = norm_a[2];
  // The history lives in locals during the loops and is written back once at the end, so the next
  // block or a filter_sample call carries on without a break.
  float x1 = history[1], x2 = history[2], y1 = history[4], y2 = history[5];
  float x = history[0], y = history[3];
  int i = 0;
  // Groups of four, then the rest one at a time: a length of 10 runs two groups and two single
  // samples. Both loops do the same recursion.
  for (; i + 4 <= length; i += 4) {
    for (int k = 0; k < 4; ++k) {
      x = buffer[i + k];
      y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      buffer[i + k] = y;
    }
  }
  for (; i < length; ++i) {
    x = buffer[i];
    y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    buffer[i] = y;
  }
  history[0] = x;
  history[1] = x1;
  history[2] = x2;
  history[3] = y;
  history[4] = y1;
  history[5] = y2;
}

void filter_cascade(biquad* const bands[5], float* buffer, int length) {
  if (!buffer) return;
  for (int i = 0; i < length; ++i) {
    float x = buffer[i];
    // Coefficients are read again for each sample, so a design that runs during the buffer takes
    // effect within it.
    for (int k = 0; k < 5; ++k) x = bands[k]->filter_sample(x);
    buffer[i] = x;
  }
}

float oversampled_biquad::decimation_filter(float x) {
  const int p = lp_position;
  // Storing each value twice, six apart, lets p + k reach the value from k steps ago without
  // wrapping. With p = 0 the sample goes to 0 and 6; the next call has p = 5 and finds it at 5 +
  // 1.
  lp_in[p] = x;
  lp_in[p + 6] = x;
  float y = kLowPassB[0] * lp_in[p];
  for (int k = 1; k < 6; ++k) y += kLowPassB[k] * lp_in[p + k] - kLowPassA[k] * lp_out[p + k];
  lp_out[p] = y;
  lp_out[p + 6] = y;
  lp_position = (p + 5) % 6;
  return y;
}

void filter_oversampled_modulated(oversampled_biquad& first, biquad* const others[4], float* buffer,
                                  int length) {
  if (!buffer || length <= 0) return;
  biquad* const bands[5] = {&first, others[0], others[1], others[2], others[3]};

  bool modulated = false;
  for (biquad* band : bands)
    modulated = modulated || band->frequency_mod_depth != 0.0f || band->gain_mod_depth != 0.0f;
  if (modulated) {
    // One buffer sample is two steps at the doubled rate. The LFOs advance by the whole block at
    // once, so modulation changes once per block and the coefficients stay fixed while the block
    // is filtered.
    const int64_t steps = 2 * static_cast<int64_t>(length);
    for (biquad* band : bands) {
      const float rate = band->sample_rate;
      const int64_t gain_period = lfo_period(rate, band->gain_lfo_rate);
      const int64_t frequency_period = lfo_period(rate, band->frequency_lfo_rate);
      // Counters also move for a band with no depth of its own, as long as another band is
      // modulated. The sum is 64-bit, and the remainder brings the counter back into range after a
      // rate change.
      band->gain_lfo_counter = static_cast<int32_t>((band->gain_lfo_counter + steps) % gain_period);
      band->frequency_lfo_counter =
          static_cast<int32_t>((band->frequency_lfo_counter + steps) % frequency_period);
      const float f_depth = band->frequency_mod_depth;
      const float g_depth = band->gain_mod_depth;
      if (f_depth == 0.0f && g_depth == 0.0f) continue;

      const sin_cos_table* table = band->get_table();
      // Phase and counter are both fractions of a turn: a phase of 0.25 with the counter at 0
      // gives a quarter turn.
      const float f_angle = kTwoPi * band->frequency_lfo_phase +
                            kTwoPi * static_cast<float>(band->frequency_lfo_counter) /
                                static_cast<float>(frequency_period);
      const float g_angle = kTwoPi * band->gain_lfo_phase +
                            kTwoPi * static_cast<float>(band->gain_lfo_counter) /
                                static_cast<float>(gain_period);
      float f = band->frequency + f_depth * table->sin_interpolated(f_angle);
      // The negated comparison also catches NaN. The 20 Hz floor comes last, so it wins when half
      // the base rate is lower still, as with a base rate of 0.
      if (!(f >= 0.0f)) f = 0.0f;
      if (f > 22050.0f) f = 22050.0f;
      const float limit = band->base_sample_rate * 0.5f;
      if (f > limit) f = limit;
      if (f < 20.0f) f = 20.0f;
      float g = band->gain + g_depth * table->sin_interpolated(g_angle);
      if (!(g >= -20.0f)) g = -20.0f;
      if (g > 20.0f) g = 20.0f;
      // The swung values go only into the design. The stored frequency and gain stay the centre of
      // the next block's swing.
      band->design(f, g);
    }
  }

  buffer[0] += kAntiDenormal;
  for (int64_t step = 0; step < 2 * static_cast<int64_t>(length); ++step) {
    const bool carries_input = (step & 1) == 0;
    // Odd steps feed a zero between the input samples, which doubles the rate.
    float x = carries_input ? buffer[step / 2] : 0.0f;
    for (biquad* band : bands)
      if (band->on_value > 0.0f) x = band->filter_sample(x);
    // Runs on odd steps too, although their output is dropped, because its history has to advance
    // at the doubled rate.
    x = first.decimation_filter(x);
    // The inserted zeros halve the level: a constant 1 becomes 1, 0, 1, 0 with a mean of 0.5, and
    // doubling restores it.
    if (carries_input) buffer[step / 2] = 2.0f * x;
  }
}
