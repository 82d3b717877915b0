// The on/off button, pressed on the window thread. Its value may be set and read
// from any thread (control.h); it remembers its bitmap and borrows its listener.
#pragma once

#include <cstdint>

#include "control.h"

namespace VSTGUI {

class CBitmap;

// A two-state button: the bitmap holds the off image above the on image. A left
// press toggles the value between min and max.
class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               int32_t style = 0);
  COnOffButton(const COnOffButton& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return false; }
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new COnOffButton(*this); }
  int32_t getStyle() const { return style; }

 protected:
  int32_t style;
};

}  // namespace VSTGUI
