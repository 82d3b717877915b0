// CVerticalSwitch: the image for the position, and the press, drag and wheel that choose one.
#include "vertical_switch.h"

#include "toolkit_internal.h"

namespace VSTGUI {

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                 int32_t subPixmaps, CCoord heightOfOneImage, int32_t iMaxPositions,
                                 CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      iMaxPositions(iMaxPositions < 1 ? 1 : iMaxPositions),
      offset(offset) {}

// Maps the value to a position, then to an image. With fewer images than positions the last image
// serves the rest: 5 positions, 3 images and a normalised value of 1 give position 4, so image 2.
int32_t CVerticalSwitch::getImageIndex() const {
  const int32_t position = imageFor(getValueNormalized(), iMaxPositions);
  const int32_t images = subPixmaps < 1 ? 1 : subPixmaps;
  return position < images ? position : images - 1;
}

void CVerticalSwitch::draw(CDrawContext* context) {
  if (!pBackground) return;
  drawBackground(context, CPoint(offset.x, offset.y + heightOfOneImage * getImageIndex()));
}

void CVerticalSwitch::setFromPoint(const CPoint& where) {
  const float before = getValue();
  if (iMaxPositions <= 1) {
    // One position: there is nothing to choose.
    setValue(vmin);
  } else {
    // An empty or inverted size counts as 1 high, which keeps the division below from dividing by
    // zero.
    const CCoord h = size.getHeight() > 0 ? size.getHeight() : 1;
    // With a height of 100 and 4 positions, a point 60 below the top gives 240 / 100 = 2, and the
    // value lands two thirds of the way from vmin to vmax. The product is 64-bit so that it can't
    // overflow. A drag past either edge, or a point exactly at the bottom (400 / 100 = 4), is
    // clamped to an end position.
    int32_t position = static_cast<int32_t>((static_cast<int64_t>(where.y - size.top) * iMaxPositions) / h);
    if (position < 0) position = 0;
    if (position >= iMaxPositions) position = iMaxPositions - 1;
    setValue(vmin + (vmax - vmin) * static_cast<float>(position) / static_cast<float>(iMaxPositions - 1));
  }
  // A drag that stays within one position leaves the value as it was, so the listener isn't called
  // again.
  if (!sameBits(before, getValue())) {
    valueChanged();
    invalid();
  }
}

CMouseEventResult CVerticalSwitch::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (checkDefaultValue(buttons)) return kMouseEventHandled;
  // The edit opens before the value changes, so the press and the drag that follows fall inside
  // one edit, which onMouseUp ends.
  beginEdit();
  setFromPoint(where);
  return kMouseEventHandled;
}

CMouseEventResult CVerticalSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!editing || !(buttons & kLButton)) return kMouseEventNotHandled;
  setFromPoint(where);
  return kMouseEventHandled;
}

CMouseEventResult CVerticalSwitch::onMouseUp(CPoint&, const CButtonState&) {
  if (editing) endEdit();
  return kMouseEventHandled;
}

bool CVerticalSwitch::onWheel(const CPoint&, const float& distance, const CButtonState&) {
  if (!mouseEnabled || iMaxPositions <= 1 || distance == 0.f) return false;
  const int32_t now = imageFor(getValueNormalized(), iMaxPositions);
  // The wheel turned up moves toward the upper positions (lower values).
  int32_t next = now + (distance > 0.f ? -1 : 1);
  if (next < 0) next = 0;
  if (next >= iMaxPositions) next = iMaxPositions - 1;
  // At either end the wheel still counts as taken, so the container doesn't offer it to a view
  // underneath, and no edit is opened.
  if (next == now) return true;
  // No release follows a wheel step, so each one is a complete edit of its own.
  beginEdit();
  setValue(vmin + (vmax - vmin) * static_cast<float>(next) / static_cast<float>(iMaxPositions - 1));
  valueChanged();
  invalid();
  endEdit();
  return true;
}

bool CVerticalSwitch::isTypeOf(const char* className) const {
  return named(className, "CVerticalSwitch") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
