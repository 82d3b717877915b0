// The vertical switch: positions chosen by press, drag and wheel on the window
// thread. Its value may be set and read from any thread (control.h); it
// remembers its strip bitmap and borrows its listener.
#pragma once

#include <cstdint>

#include "control.h"
#include "geometry.h"

namespace VSTGUI {

class CBitmap;

// A switch of positions stacked vertically: a press (and a drag) at a height
// selects the position there; value = position / (positions - 1).
class CVerticalSwitch : public CControl {
 public:
  CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                  CCoord heightOfOneImage, int32_t iMaxPositions, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));
  CVerticalSwitch(const CVerticalSwitch& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  // One position per wheel step.
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CVerticalSwitch(*this); }
  int32_t getImageIndex() const;

 protected:
  void setFromPoint(const CPoint& where);
  int32_t subPixmaps;
  CCoord heightOfOneImage;
  int32_t iMaxPositions;
  CPoint offset;
};

}  // namespace VSTGUI
