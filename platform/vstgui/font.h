// The named fonts, text faces and alignments. The names and sizes are constant,
// so fontName and fontSize may be called from any thread.
#pragma once

#include "geometry.h"

namespace VSTGUI {

// The named fonts; all but the system and symbol fonts are Arial (through
// fontconfig, the metric-compatible Liberation Sans), sizes in pixels.
enum CFont {
  kSystemFont = 0,       // 12
  kNormalFontVeryBig,    // 18
  kNormalFontBig,        // 14
  kNormalFont,           // 12
  kNormalFontSmall,      // 11
  kNormalFontSmaller,    // 10
  kNormalFontVerySmall,  // 9
  kSymbolFont,           // 13
  kNumStandardFonts
};

// The font's family name and its own pixel size.
const char* fontName(CFont font);
CCoord fontSize(CFont font);

enum CTxtFace {
  kNormalFace = 0,
  kBoldFace = 1 << 1,
  kItalicFace = 1 << 2,
  kUnderlineFace = 1 << 3,
};

enum CHoriTxtAlign {
  kLeftText = 0,
  kCenterText = 1,
  kRightText = 2,
};

}  // namespace VSTGUI
