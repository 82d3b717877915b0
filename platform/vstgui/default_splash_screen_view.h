// The splash screen's default modal view: made by the CSplashScreen that owns
// it, and shown by the frame on the window thread.
#pragma once

#include "control.h"
#include "geometry.h"

namespace VSTGUI {

class CBitmap;

// The splash screen's default modal view: the image, closed by a left press.
class CDefaultSplashScreenView : public CControl {
 public:
  CDefaultSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* bitmap,
                           const CPoint& offset = CPoint(0, 0));
  CDefaultSplashScreenView(const CDefaultSplashScreenView& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CDefaultSplashScreenView(*this); }

 protected:
  CPoint offset;
};

}  // namespace VSTGUI
