// The knob: a strip of images turned by drag and wheel on the window thread. Its
// value may be set and read from any thread (control.h); it remembers its strip
// bitmap and borrows its listener.
#pragma once

#include <cstdint>

#include "control.h"
#include "geometry.h"

namespace VSTGUI {

class CBitmap;

// A knob drawn from a vertical strip of images, the one for the value shown.
// Dragging up or right raises the value, the whole range over 200 pixels; with
// the shift key the range stretches by the zoom factor for fine moves.
class CAnimKnob : public CControl {
 public:
  // subPixmaps is replaced by the strip height / heightOfOneImage when the
  // bitmap has an image height.
  CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
            CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  CAnimKnob(const CAnimKnob& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CAnimKnob(*this); }

  virtual void setZoomFactor(float val) { zoomFactor = val; }
  virtual float getZoomFactor() const { return zoomFactor; }
  int32_t getNumSubPixmaps() const { return subPixmaps; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage; }
  // The strip image for the current value: round(normalised value x (images - 1)).
  int32_t getImageIndex() const;

 protected:
  int32_t subPixmaps;
  CCoord heightOfOneImage;
  CPoint offset;
  float zoomFactor = 1.5f;

 private:
  CPoint firstPoint;
  float startValue = 0.f;
  float range = 0.f;
};

}  // namespace VSTGUI
