// The value display. Drawn on the window thread, where it calls the
// string-convert callback; its value may be set from any thread (control.h), and
// the next idle draws the new text. It remembers its background bitmap, if it
// has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "color.h"
#include "control.h"
#include "font.h"

namespace VSTGUI {

class CBitmap;

// Value-to-text callback of a display: writes the text for value into string
// (the display's buffer of kParamDisplayTextSize bytes).
using CParamDisplayValueToStringProc = void (*)(float value, char* string);
constexpr size_t kParamDisplayTextSize = 256;

// Shows its value as text: through the string-convert callback when one is set,
// otherwise "%2.2f". Draws the back colour (or the background bitmap), the frame
// in the frame colour unless kNoFrame, and the text in font and font colour.
class CParamDisplay : public CControl {
 public:
  CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
  CParamDisplay(const CParamDisplay& other) = default;

  void draw(CDrawContext* context) override;
  // A display shows its value; the wheel does not change it.
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return false; }
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CParamDisplay(*this); }

  virtual void setFont(CFont fontID) { fontID_ = fontID; }
  CFont getFont() const { return fontID_; }
  virtual void setFontColor(CColor color) { fontColor = color; }
  CColor getFontColor() const { return fontColor; }
  virtual void setBackColor(CColor color) { backColor = color; }
  CColor getBackColor() const { return backColor; }
  virtual void setFrameColor(CColor color) { frameColor = color; }
  CColor getFrameColor() const { return frameColor; }
  virtual void setShadowColor(CColor color) { shadowColor = color; }
  virtual void setHoriAlign(CHoriTxtAlign align) { horiTxtAlign = align; }
  CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
  virtual void setStringConvert(CParamDisplayValueToStringProc convert) { stringConvert = convert; }
  CParamDisplayValueToStringProc getStringConvert() const { return stringConvert; }
  virtual void setTextTransparency(bool val) { textTransparency = val; }
  bool getTextTransparency() const { return textTransparency; }
  virtual void setStyle(int32_t val) { style = val; }
  int32_t getStyle() const { return style; }

  // The text the display shows now (the callback's text for the current value).
  virtual std::string getDisplayText() const;

 protected:
  // Frame, back colour, then string in rect, as the style says.
  void drawText(CDrawContext* context, const char* string);

  CFont fontID_ = kSystemFont;
  CColor fontColor = kWhiteCColor;
  CColor backColor = kBlackCColor;
  CColor frameColor = kBlackCColor;
  CColor shadowColor = kGreyCColor;
  CHoriTxtAlign horiTxtAlign = kCenterText;
  CParamDisplayValueToStringProc stringConvert = nullptr;
  bool textTransparency = false;
  int32_t style;
};

}  // namespace VSTGUI
