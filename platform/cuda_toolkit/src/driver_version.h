// The installed driver's version text as the display-driver interface's version word.
#pragma once

#include <stdint.h>

// The word is the version times 100, so "565.57" gives 56557. Linux drivers give a third part ("565.57.01") and
// at times three digits after the point: "535.104.05" is 535.104, which gives 53510. False when the text does not
// begin with the major and minor numbers, or when the word would not fit.
inline bool driver_version_word(const char* text, uint32_t* word) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text == nullptr || word == nullptr || !digit(*text)) return false;
  uint64_t major = 0;
  for (; digit(*text); ++text) {
    major = major * 10 + static_cast<uint64_t>(*text - '0');
    if (major > UINT32_MAX / 100) return false;
  }
  if (*text++ != '.' || !digit(*text)) return false;
  uint32_t hundredths = static_cast<uint32_t>(*text++ - '0') * 10;
  if (digit(*text)) hundredths += static_cast<uint32_t>(*text - '0');
  while (digit(*text)) ++text;
  if (*text != '\0' && *text != '.') return false;
  const uint64_t value = major * 100 + hundredths;
  if (value > UINT32_MAX) return false;
  *word = static_cast<uint32_t>(value);
  return true;
}
