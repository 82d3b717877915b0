// Value-to-text callbacks of the editor's value displays.
//
// Each has the toolkit's callback form: the value, and the display's text buffer,
// which it fills with a zero-terminated text of fewer than kStringConvertSize bytes.
// The toolkit calls them on the window thread whenever a display draws.
#pragma once

#include <cstddef>

namespace editor_text {
// Every text written below fits in this many bytes, terminator included.
constexpr std::size_t kStringConvertSize = 64;
}  // namespace editor_text

// The four the editor installs.
void frequencyStringConvert(float value, char* string);  // band frequency in Hz
void decibelStringConvert(float value, char* string);    // band gain in dB
void qStringConvert(float value, char* string);          // band Q
void gainStringConvert(float value, char* string);       // output gain as a factor (2 x Gain)

// Further conversions of the same form that no display of this editor installs.
void percentStringConvert(float value, char* string);
void dryWetStringConvert(float value, char* string);
void crossfadeLevel1StringConvert(float value, char* string);
void crossfadeLevel2StringConvert(float value, char* string);
void crossfadeBracket1StringConvert(float value, char* string);
void crossfadeBracket2StringConvert(float value, char* string);
void balanceStringConvert(float value, char* string);
void panStringConvert(float value, char* string);
void secondsStringConvert(float value, char* string);  // milliseconds shown as seconds
void modDepthStringConvert(float value, char* string);
void hertzStringConvert(float value, char* string);
void rateStringConvert(float value, char* string);  // normalised 0..1 to 0.1..10 Hz
void phaseStringConvert(float value, char* string);
void signedDecibelStringConvert(float value, char* string);
void ratioStringConvert(float value, char* string);
void normalisedGainStringConvert(float value, char* string);  // 0..1 to -20..+20 dB
