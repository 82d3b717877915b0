// CAnimKnob: the strip image for the value, and the drag and wheel that change it.
#include "anim_knob.h"

#include "bitmap.h"
#include "toolkit_internal.h"

namespace VSTGUI {

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {
  if (background && heightOfOneImage > 0) {
    // A strip 640 high with images 64 high gives 10. A strip shorter than one image, or an empty
    // bitmap, gives 0 and leaves the caller's count.
    const int32_t n = background->getHeight() / heightOfOneImage;
    if (n > 0) this->subPixmaps = n;
  }
}

int32_t CAnimKnob::getImageIndex() const { return imageFor(getValueNormalized(), subPixmaps); }

void CAnimKnob::draw(CDrawContext* context) {
  if (!pBackground) return;
  // Image 3 of a strip with images 64 high starts 192 below offset.y.
  drawBackground(context, CPoint(offset.x, offset.y + heightOfOneImage * getImageIndex()));
}

CMouseEventResult CAnimKnob::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // The reset has already opened and closed its own edit, so no drag may start from this press.
  if (checkDefaultValue(buttons)) return kMouseEventHandled;
  beginEdit();
  firstPoint = where;
  startValue = getValue();
  range = 200.f * ((buttons & kShift) ? zoomFactor : 1.f);
  return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!editing || !(buttons & kLButton)) return kMouseEventNotHandled;
  const float wanted = 200.f * ((buttons & kShift) ? zoomFactor : 1.f);
  if (wanted != range) {
    // The shift key changed during the drag: continue from here at the new scale.
    firstPoint = where;
    // Without a new anchor, 100 pixels already dragged would shrink from 100/200 to 100/300 of the
    // range, and the value would jump.
    startValue = getValue();
    range = wanted;
  }
  // y grows downwards, hence the swapped order. 30 right and 20 up give 50, which is a quarter of
  // the value range at 200 pixels.
  const float diff = static_cast<float>((where.x - firstPoint.x) + (firstPoint.y - where.y));
  const float before = getValue();
  // Counted from the start of the drag, not from the last move, so rounding does not add up. A
  // zoom factor of 0 or less falls back to 200 and avoids a division by zero.
  setValue(startValue + diff * (vmax - vmin) / (range > 0.f ? range : 200.f));
  bounceValue();
  if (!sameBits(before, getValue())) {
    valueChanged();
    invalid();
  }
  return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseUp(CPoint&, const CButtonState&) {
  // After a reset press no edit is open, so there is none to end.
  if (editing) endEdit();
  return kMouseEventHandled;
}

bool CAnimKnob::onWheel(const CPoint&, const float& distance, const CButtonState& buttons) {
  return wheelStep(distance, buttons);
}

bool CAnimKnob::isTypeOf(const char* className) const {
  return named(className, "CAnimKnob") || named(className, "CKnob") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
