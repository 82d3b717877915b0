// Colours: plain values, and the named ones.
#pragma once

#include <cstdint>

namespace VSTGUI {

// Red, green, blue, alpha; an aggregate, so `CColor c = {120, 120, 120, 255};`.
struct CColor {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;

  // Compares alpha too: kTransparentCColor and kWhiteCColor differ though their red, green and
  // blue match.
  bool operator==(const CColor&) const = default;
};

// Left-out colour channels are 0 and alpha is opaque, so MakeCColor(255) equals kRedCColor and
// MakeCColor() equals kBlackCColor. An empty CColor{} has alpha 0 instead.
constexpr CColor MakeCColor(uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0,
                            uint8_t alpha = 255) {
  return CColor{red, green, blue, alpha};
}

inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
inline constexpr CColor kCyanCColor{0, 255, 255, 255};
inline constexpr CColor kMagentaCColor{255, 0, 255, 255};

}  // namespace VSTGUI
