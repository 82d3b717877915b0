/*
 * Formats a float as the short text a value display shows. The converters write through format,
 * some of them by way of text or crossfade, and format limits the output to kStringConvertSize
 * bytes. Where a float becomes an integer it passes through truncate_to_int, so infinities and NaN
 * give a defined result. No state is kept between calls, and the buffer belongs to the caller.
 */
#include "string_convert.h"

#include <cmath>
#include <cstdio>
#include <limits>

using editor_text::kStringConvertSize;

namespace {

// Truncation toward zero that saturates instead of overflowing (a display can be fed
// any float: a chunk stores what the host sent), not a number giving 0.
int truncate_to_int(double x) {
  // NaN must be caught first: both comparisons below are false for it, and converting it to int is
  // undefined.
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (x <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

template <typename... Args>
void format(char* string, const char* pattern, Args... args) {
  // snprintf cuts a text that is too long and still terminates it. The largest float printed with
  // one decimal takes 41 characters, so it fits with its unit.
  std::snprintf(string, kStringConvertSize, pattern, args...);
}

// The text goes in as an argument, not as the pattern, so a percent sign in it would print as it
// is.
void text(char* string, const char* fixed) { format(string, "%s", fixed); }

// 20 log10 of the larger of x and 0.00001, held in single precision.
float clamped_db(float x) {
  // The floor keeps log10 away from zero and negative numbers; the lowest result is -100 dB. NaN
  // fails the comparison and takes the floor too.
  const float level = x > 0.00001f ? x : 0.00001f;
  return 20.0f * std::log10(level);
}

// One crossfade output: the texts for the fully-on and fully-off ends and the two
// number formats (whole dB from -10 down, one decimal above).
struct crossfade_texts {
  const char* above;  // value > 0.99
  const char* below;  // value < 0.01
  const char* whole;
  const char* tenths;
};

// The end texts are chosen by the control's value, the number by the level derived from it. At
// value 0.5 both quarter curves give 0.707, which prints as -3.0dB.
void crossfade(float value, float level, const crossfade_texts& t, char* string) {
  if (value > 0.99f) return text(string, t.above);
  if (value < 0.01f) return text(string, t.below);
  const float g = clamped_db(level);
  format(string, g <= -10.0f ? t.whole : t.tenths, static_cast<double>(g));
}

// Over 0..1 the cosine falls from 1 to 0 while the sine rises from 0 to 1. Their squares add up to
// 1, so the summed power of the two sides stays constant.
float quarter_cos(float value) { return std::cos(value * static_cast<float>(M_PI) / 2.0f); }
float quarter_sin(float value) { return std::sin(value * static_cast<float>(M_PI) / 2.0f); }

}  // namespace

void frequencyStringConvert(float value, char* string) {
  // The unit is chosen before rounding: 999.6 prints as 1000 Hz, 1000 as 1.0 kHz.
  if (value >= 1000.0f)
    format(string, "%.1f kHz", static_cast<double>(value / 1000.0f));
  else
    format(string, "%.0f Hz", static_cast<double>(value));
}

void decibelStringConvert(float value, char* string) { format(string, "%.1f dB", static_cast<double>(value)); }

void qStringConvert(float value, char* string) { format(string, "Q = %.1f", static_cast<double>(value)); }

void gainStringConvert(float value, char* string) {
  // The sign is dropped, so a factor of -0.5 reads -6.0 dB just as 0.5 does.
  const float a = std::fabs(value);
  // 0.001 is -60 dB; from there down the text is fixed, which also keeps zero out of the
  // logarithm.
  if (a <= 0.001f) return text(string, "-oo dB");
  const float lg = std::log10(a);
  const float db = 20.0f * lg;
  format(string, "%.1f dB", static_cast<double>(db));
}

void percentStringConvert(float value, char* string) {
  // Adding 0.5 before truncation rounds a non-negative percentage to the nearest whole: 0.256
  // gives 26.1 and prints 26%.
  format(string, "%d%%", truncate_to_int(100.0f * value + 0.5f));
}

void dryWetStringConvert(float value, char* string) {
  if (value > 0.99f) return text(string, "Wet");
  if (value < 0.01f) return text(string, "Dry");
  format(string, "%d%%", truncate_to_int(100.0f * value + 0.5f));
}

void crossfadeLevel1StringConvert(float value, char* string) {
  crossfade(value, quarter_cos(value), {"1: -oodB", "1: 0dB", "1: %.0fdB", "1: %.1fdB"}, string);
}

void crossfadeLevel2StringConvert(float value, char* string) {
  // Mirror of the first output: the sine rises with the value, so the 0dB and -oodB ends change
  // places.
  crossfade(value, quarter_sin(value), {"2: 0dB", "2: -oodB", "2: %.0fdB", "2: %.1fdB"}, string);
}

void crossfadeBracket1StringConvert(float value, char* string) {
  crossfade(value, quarter_cos(value), {"(-oodB)", "(0dB)", "(%.0fdB)", "(%.1fdB)"}, string);
}

void crossfadeBracket2StringConvert(float value, char* string) {
  crossfade(value, quarter_sin(value), {"(0dB)", "(-oodB)", "(%.0fdB)", "(%.1fdB)"}, string);
}

void balanceStringConvert(float value, char* string) {
  if (value > 0.99f) return text(string, "Wet");
  if (value < 0.01f) return text(string, "Dry");
  // Above the middle the left side is attenuated and the right stays at 0dB: 0.75 gives 2 * 0.25 =
  // 0.5 and prints -6.0:0dB. Below the middle the roles swap.
  if (value > 0.5f) {
    const float g = 20.0f * std::log10(std::fmin(2.0f * (1.0f - value), 1.0f));
    // Whole numbers are cut toward zero here, not rounded: -14.7 prints as -14.
    if (g <= -10.0f) return format(string, "%d:0dB", truncate_to_int(g));
    return format(string, "%.1f:0dB", static_cast<double>(g));
  }
  if (value < 0.5f) {
    const float g = 20.0f * std::log10(std::fmin(2.0f * value, 1.0f));
    if (g <= -10.0f) return format(string, "0:%ddB", truncate_to_int(g));
    return format(string, "0:%.1fdB", static_cast<double>(g));
  }
  text(string, "0:0dB");  // 0.5, and a value that is not a number
}

void panStringConvert(float value, char* string) {
  // floor makes Centre cover 0.5 up to just below 0.51, while 0.495 already gives -1 and prints
  // 1L. The ends 0 and 1 print 50L and 50R.
  const int p = truncate_to_int(std::floor(100.0f * value - 50.0f));
  if (p == 0) return text(string, "Centre");
  // -p of the most negative int is not representable; the saturated end shows as its neighbour.
  if (p < 0) return format(string, "%dL", p == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -p);
  format(string, "%dR", p);
}

void secondsStringConvert(float value, char* string) {
  format(string, "%.3fs", static_cast<double>(std::fabs(value / 1000.0f)));
}

void modDepthStringConvert(float value, char* string) {
  if (value == 20.0f) return text(string, "Mod Off");
  // The hex escape ends at the percent sign; a hex digit placed directly after it would be read as
  // part of the escape.
  if (value >= 1000.0f) return format(string, "\xB1%.1f kHz", static_cast<double>(value / 1000.0f));
  format(string, "\xB1%.0f Hz", static_cast<double>(value));
}

void hertzStringConvert(float value, char* string) { format(string, "%.2f Hz", static_cast<double>(value)); }

void rateStringConvert(float value, char* string) {
  // An exponential scale: 0 gives 0.1 Hz, 0.5 gives 1 Hz and 1 gives 10 Hz.
  const float hz = std::pow(100.0f, value) / 10.0f;
  format(string, "%.2f Hz", static_cast<double>(hz));
}

void phaseStringConvert(float value, char* string) {
  const float degrees = 360.0f * value;
  format(string, "%.0f\xB0", static_cast<double>(degrees));
}

void signedDecibelStringConvert(float value, char* string) {
  format(string, "\xB1%.1f dB", static_cast<double>(value));
}

void ratioStringConvert(float value, char* string) {
  // Taking the top end out here keeps the division below away from zero. A value of 0.5 prints
  // 1:2.0.
  if (value > 0.989f) return text(string, "Limiter");
  if (value == 0.0f) return text(string, "Off ");
  format(string, "1:%.1f", static_cast<double>(1.0f / (1.0f - value)));
}

void normalisedGainStringConvert(float value, char* string) {
  const float db = 40.0f * (value - 0.5f);
  format(string, "%.1f dB", static_cast<double>(db));
}
