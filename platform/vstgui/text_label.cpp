// CTextLabel: a fixed text, set from any thread.
#include "text_label.h"

#include <cstdio>
#include <cstring>

#include "toolkit_internal.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, const char* txt, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style) {
  setText(txt);
}

// A mutex can't be copied, so the new label has its own and holds other's while reading bytes that
// setText may be rewriting.
CTextLabel::CTextLabel(const CTextLabel& other) : CParamDisplay(other) {
  std::lock_guard<std::mutex> lock(other.textLock);
  std::memcpy(text, other.text, sizeof text);
}

void CTextLabel::setText(const char* txt) {
  {
    std::lock_guard<std::mutex> lock(textLock);
    // A longer text is cut to fit and still ends in a null byte; a null txt empties the label.
    std::snprintf(text, sizeof text, "%s", txt ? txt : "");
  }
  invalid();
}

std::string CTextLabel::getText() const {
  std::lock_guard<std::mutex> lock(textLock);
  return text;
}

void CTextLabel::draw(CDrawContext* context) {
  // Drawing from a copy means setText waits for a memcpy at most, not for the text to be drawn.
  char copy[kParamDisplayTextSize];
  {
    std::lock_guard<std::mutex> lock(textLock);
    std::memcpy(copy, text, sizeof copy);
  }
  drawText(context, copy);
}

bool CTextLabel::isTypeOf(const char* className) const {
  return named(className, "CTextLabel") || CParamDisplay::isTypeOf(className);
}

}  // namespace VSTGUI
