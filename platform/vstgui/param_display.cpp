// CParamDisplay: a value drawn as text, with its frame and back colour.
#include "param_display.h"

#include <cstdio>
#include <cstring>

#include "draw_context.h"
#include "toolkit_internal.h"

namespace VSTGUI {
namespace {

// Turns a control's value into text and paints it in layers: background, then frame, then an
// optional shadow, then the text itself. draw() asks the virtual getDisplayText() for the string
// and hands it to drawText(), so a derived class can change the text alone or call drawText() with
// its own. The style bits and transparencyEnabled decide which layers appear.
CColor darker(CColor c) {
  return CColor{static_cast<uint8_t>(c.red / 2), static_cast<uint8_t>(c.green / 2),
                static_cast<uint8_t>(c.blue / 2), c.alpha};
}

}  // namespace

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), style(style) {
  defaultValue = 0.f;
}

std::string CParamDisplay::getDisplayText() const {
  char buffer[kParamDisplayTextSize];
  // Zeroed first, so a callback that writes nothing yields an empty string; the last byte is
  // forced to 0 afterwards to end the text inside the buffer.
  std::memset(buffer, 0, sizeof buffer);
  if (stringConvert)
    stringConvert(getValue(), buffer);
  else
    std::snprintf(buffer, sizeof buffer, "%2.2f", static_cast<double>(getValue()));
  buffer[kParamDisplayTextSize - 1] = 0;
  return buffer;
}

void CParamDisplay::draw(CDrawContext* context) { drawText(context, getDisplayText().c_str()); }

void CParamDisplay::drawText(CDrawContext* context, const char* string) {
  if (!context || (style & kNoDrawStyle)) return;
  if (pBackground) {
    drawBackground(context, CPoint(0, 0));
  } else if (!transparencyEnabled) {
    context->setFillColor(backColor);
    context->fillRect(size);
  }
  // Transparency drops the back colour and the frame, but a background bitmap and the text are
  // still drawn.
  if (!transparencyEnabled) {
    if (style & (k3DIn | k3DOut)) {
      const CColor light = frameColor, dark = darker(frameColor);
      const CColor topLeft = (style & k3DIn) ? dark : light;
      const CColor bottomRight = (style & k3DIn) ? light : dark;
      // The right and bottom edges of size lie one past the last pixel: a rectangle from (10,10)
      // to (60,30) puts the bevel's far lines at x 59 and y 29.
      const CCoord l = size.left, t = size.top, r = size.right - 1, b = size.bottom - 1;
      context->setLineWidth(1);
      context->setFrameColor(topLeft);
      context->moveTo(CPoint(l, b));
      context->lineTo(CPoint(l, t));
      context->lineTo(CPoint(r + 1, t));
      context->setFrameColor(bottomRight);
      context->moveTo(CPoint(r, t + 1));
      context->lineTo(CPoint(r, b));
      context->lineTo(CPoint(l, b));
    } else if (!(style & kNoFrame)) {
      context->setLineWidth(1);
      context->setFrameColor(frameColor);
      context->drawRect(size);
    }
  }
  if ((style & kNoTextStyle) || !string || !*string) return;
  CRect textRect = size;
  textRect.inset(1, 1);
  context->setFont(fontID_);
  if (style & kShadowText) {
    // The shadow goes first, one pixel right and down, so that the text covers it.
    CRect shadowRect = textRect;
    shadowRect.offset(1, 1);
    context->setFontColor(shadowColor);
    context->drawString(string, shadowRect, false, horiTxtAlign);
  }
  context->setFontColor(fontColor);
  context->drawString(string, textRect, false, horiTxtAlign);
}

bool CParamDisplay::isTypeOf(const char* className) const {
  return named(className, "CParamDisplay") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
