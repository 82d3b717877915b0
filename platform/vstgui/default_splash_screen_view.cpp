// CDefaultSplashScreenView: the image, and the press that closes it.
#include "default_splash_screen_view.h"

#include "toolkit_internal.h"

namespace VSTGUI {

CDefaultSplashScreenView::CDefaultSplashScreenView(const CRect& size, CControlListener* listener,
                                                   CBitmap* bitmap, const CPoint& offset)
    : CControl(size, listener, 0, bitmap), offset(offset) {}

// Needs no bitmap check of its own, as drawBackground returns when there is none.
void CDefaultSplashScreenView::draw(CDrawContext* context) { drawBackground(context, offset); }

CMouseEventResult CDefaultSplashScreenView::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // The value itself stays unchanged: the call serves purely as the signal to the listener, which
  // has to do the closing. Other buttons are reported as not handled.
  valueChanged();
  return kMouseEventHandled;
}

bool CDefaultSplashScreenView::isTypeOf(const char* className) const {
  return named(className, "CDefaultSplashScreenView") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
