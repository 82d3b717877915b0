// The value displays' texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "string_convert.h"

namespace {

using convert_fn = void (*)(float, char*);

// Runs one converter on a marked buffer and returns its text. The check is an EXPECT because a
// fatal assertion can only be used in a function that returns void.
std::string convert(convert_fn fn, float value) {
  // The 16 spare bytes let an overrun land inside the array, where the marker can show it.
  char buffer[editor_text::kStringConvertSize + 16];
  std::fill(std::begin(buffer), std::end(buffer), '\x7f');
  fn(value, buffer);
  EXPECT_EQ(buffer[editor_text::kStringConvertSize + 8], '\x7f') << "wrote past the text size";
  // The string is copied up to the first zero byte, so the converter has to terminate its text.
  return buffer;
}

// One row of the tables below; name serves only the failure message.
struct text_case {
  const char* name;
  convert_fn fn;
  float value;
  const char* text;
};

class TextCase : public testing::TestWithParam<text_case> {};

TEST_P(TextCase, GivesItsText) {
  const text_case& c = GetParam();
  // convert returns a std::string, so this compares characters and not pointers.
  EXPECT_EQ(convert(c.fn, c.value), c.text) << c.name << " of " << c.value;
}

// The rows sit at the edges of the branches. 999.6 is still below 1000, so it is rounded in Hz to
// "1000 Hz", while 1000 itself switches to "1.0 kHz". A gain of 2 is 20 * log10(2) = 6.02, shown
// as 6.0, and -2 gives the same text because the sign is dropped.
const text_case kInstalled[] = {
    {"gain 0.5 x 2", gainStringConvert, 1.0f, "0.0 dB"},
    {"gain 0", gainStringConvert, 0.0f, "-oo dB"},
    {"gain 1 x 2", gainStringConvert, 2.0f, "6.0 dB"},
    {"gain at the threshold", gainStringConvert, 0.001f, "-oo dB"},
    {"gain negative factor", gainStringConvert, -2.0f, "6.0 dB"},
    {"frequency below a kHz", frequencyStringConvert, 999.6f, "1000 Hz"},
    {"frequency of a kHz", frequencyStringConvert, 1000.0f, "1.0 kHz"},
    {"frequency 22 kHz", frequencyStringConvert, 22000.0f, "22.0 kHz"},
    {"frequency 20 Hz", frequencyStringConvert, 20.0f, "20 Hz"},
    {"frequency not a number", frequencyStringConvert, NAN, "nan Hz"},
    {"decibel", decibelStringConvert, -12.34f, "-12.3 dB"},
    {"Q", qStringConvert, 1.0f, "Q = 1.0"},
    {"Q large", qStringConvert, 10.0f, "Q = 10.0"},
};
// The prefix keeps this table's test names apart from those of the second table, which runs
// through the same TextCase.
INSTANTIATE_TEST_SUITE_P(Installed, TextCase, testing::ValuesIn(kInstalled));

// Some rows round and others truncate: 0.256 becomes 26%, but pan 0.755, 25.5 to the right,
// becomes 25R. Literals such as "\xB1" "1.5 kHz" are split because a hex escape takes in every hex
// digit that follows, and would swallow the 1.
const text_case kFurther[] = {
    {"percent", percentStringConvert, 0.256f, "26%"},
    {"dry/wet wet", dryWetStringConvert, 0.995f, "Wet"},
    {"dry/wet dry", dryWetStringConvert, 0.005f, "Dry"},
    {"dry/wet mix", dryWetStringConvert, 0.5f, "50%"},
    {"crossfade 1 full", crossfadeLevel1StringConvert, 0.995f, "1: -oodB"},
    {"crossfade 1 none", crossfadeLevel1StringConvert, 0.0f, "1: 0dB"},
    {"crossfade 1 half", crossfadeLevel1StringConvert, 0.5f, "1: -3.0dB"},
    {"crossfade 1 deep", crossfadeLevel1StringConvert, 0.95f, "1: -22dB"},
    {"crossfade 2 full", crossfadeLevel2StringConvert, 0.995f, "2: 0dB"},
    {"crossfade 2 none", crossfadeLevel2StringConvert, 0.0f, "2: -oodB"},
    {"crossfade 2 half", crossfadeLevel2StringConvert, 0.5f, "2: -3.0dB"},
    {"bracket 1", crossfadeBracket1StringConvert, 0.995f, "(-oodB)"},
    {"bracket 1 half", crossfadeBracket1StringConvert, 0.5f, "(-3.0dB)"},
    {"bracket 2", crossfadeBracket2StringConvert, 0.0f, "(-oodB)"},
    {"bracket 2 full", crossfadeBracket2StringConvert, 1.0f, "(0dB)"},
    {"balance centre", balanceStringConvert, 0.5f, "0:0dB"},
    {"balance wet", balanceStringConvert, 1.0f, "Wet"},
    {"balance dry", balanceStringConvert, 0.0f, "Dry"},
    {"balance wet side", balanceStringConvert, 0.75f, "-6.0:0dB"},
    {"balance wet side deep", balanceStringConvert, 0.98f, "-27:0dB"},
    {"balance dry side", balanceStringConvert, 0.25f, "0:-6.0dB"},
    {"balance dry side deep", balanceStringConvert, 0.02f, "0:-27dB"},
    {"pan centre", panStringConvert, 0.5f, "Centre"},
    {"pan left", panStringConvert, 0.2f, "30L"},
    {"pan right", panStringConvert, 0.755f, "25R"},
    {"seconds", secondsStringConvert, -1500.0f, "1.500s"},
    {"mod off", modDepthStringConvert, 20.0f, "Mod Off"},
    {"mod kHz", modDepthStringConvert, 1500.0f, "\xB1" "1.5 kHz"},
    {"mod Hz", modDepthStringConvert, 300.0f, "\xB1" "300 Hz"},
    {"hertz", hertzStringConvert, 2.5f, "2.50 Hz"},
    {"rate", rateStringConvert, 0.5f, "1.00 Hz"},
    {"phase", phaseStringConvert, 0.5f, "180\xB0"},
    {"signed dB", signedDecibelStringConvert, 3.0f, "\xB1" "3.0 dB"},
    {"ratio limiter", ratioStringConvert, 0.99f, "Limiter"},
    {"ratio off", ratioStringConvert, 0.0f, "Off "},
    {"ratio", ratioStringConvert, 0.5f, "1:2.0"},
    {"normalised gain", normalisedGainStringConvert, 1.0f, "20.0 dB"},
};
INSTANTIATE_TEST_SUITE_P(Further, TextCase, testing::ValuesIn(kFurther));

// Whatever a chunk or a host feeds a display, the text stays inside the buffer.
TEST(StringConvert, ExtremeValuesStayInsideTheBuffer) {
  // The list is kept by hand, so a new converter is covered here only once it is added.
  const convert_fn all[] = {frequencyStringConvert, decibelStringConvert, qStringConvert, gainStringConvert,
                            percentStringConvert, dryWetStringConvert, crossfadeLevel1StringConvert,
                            crossfadeLevel2StringConvert, crossfadeBracket1StringConvert,
                            crossfadeBracket2StringConvert, balanceStringConvert, panStringConvert,
                            secondsStringConvert, modDepthStringConvert, hertzStringConvert, rateStringConvert,
                            phaseStringConvert, signedDecibelStringConvert, ratioStringConvert,
                            normalisedGainStringConvert};
  // Values near the largest float need 39 digits before the point when written out in full, far
  // more than a display text normally has; infinities and NaN print as words.
  const float values[] = {-3.4e38f, 3.4e38f, INFINITY, -INFINITY, NAN, -1e-30f};
  for (convert_fn fn : all)
    for (float v : values) {
      const std::string text = convert(fn, v);
      // Strictly less, because the terminating zero needs a byte of the buffer too. convert has
      // already checked the marker beyond it.
      EXPECT_LT(text.size(), editor_text::kStringConvertSize);
    }
}

}  // namespace
