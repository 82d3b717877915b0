// COnOffButton: the off or on image, and the press that toggles it.
#include "on_off_button.h"

#include "bitmap.h"
#include "toolkit_internal.h"

namespace VSTGUI {

// Draws one half of a two-image bitmap according to the value and flips that value on a left
// press; drawing and pressing share the threshold of 0.5.
COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                           CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
  if (!pBackground) return;
  const bool on = getValueNormalized() >= 0.5f;
  drawBackground(context, CPoint(0, on ? pBackground->getHeight() / 2 : 0));
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // Setting and reporting stay between beginEdit() and endEdit() so that a press forms one edit,
  // and the value is set before the listener hears of it.
  beginEdit();
  setValue(getValueNormalized() >= 0.5f ? vmin : vmax);
  valueChanged();
  invalid();
  endEdit();
  return kMouseEventHandled;
}

bool COnOffButton::isTypeOf(const char* className) const {
  return named(className, "COnOffButton") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
