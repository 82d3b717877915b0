// CControl and the bitmap controls: knob, on/off button, vertical switch, movie bitmap.
#include <bit>
#include <cmath>

#include "toolkit_internal.h"

namespace VSTGUI {
namespace {

// Compares bit patterns, so a NaN equals itself; with == a control holding NaN would stay dirty
// after each redraw. The price is that 0.0 and -0.0 count as different values.
bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Index of the image for normalised value v of n images: round(v * (n - 1)).
int32_t imageFor(float v, int32_t n) {
  // Zero or negative counts end here too, so callers may pass a count that was never set up. For n
  // = 5, v = 0.4 gives 0.4 * 4 + 0.5 = 2.1, hence image 2.
  if (n <= 1) return 0;
  const int32_t i = static_cast<int32_t>(v * static_cast<float>(n - 1) + 0.5f);
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

}  // namespace

// The value starts at 0 and the old value at 1, so a new control is dirty until setDirty(false)
// copies one to the other.
CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
  if (background) setBackground(background);
}

// Atomics cannot be copied, so both values are loaded and stored anew. The copy shares the
// borrowed listener and the tag, but editing is left at false: an open gesture stays with the
// original.
CControl::CControl(const CControl& other)
    : CView(other),
      listener(other.listener),
      tag(other.tag),
      vmin(other.vmin),
      vmax(other.vmax),
      defaultValue(other.defaultValue),
      wheelInc(other.wheelInc),
      value(other.getValue()),
      oldValue(other.getOldValue()) {}

CControl::~CControl() = default;

float CControl::getValueNormalized() const {
  const float range = vmax - vmin;
  // An empty range would divide by zero; it reads as 0. A reversed range works: with min 1 and max
  // 0, value 0.25 gives -0.75 / -1 = 0.75.
  if (!(range != 0.f)) return 0.f;
  const float v = (getValue() - vmin) / range;
  // Catching NaN here matters because imageFor casts the result to an integer, which is undefined
  // for NaN.
  if (!(v > 0.f)) return 0.f;  // NaN included
  return v > 1.f ? 1.f : v;
}

void CControl::bounceValue() {
  const float v = getValue();
  // Orders the limits first, so a control whose min exceeds its max is still clamped correctly.
  const float lo = vmin < vmax ? vmin : vmax, hi = vmin < vmax ? vmax : vmin;
  // NaN fails both comparisons below and would otherwise stay in the control; it becomes the lower
  // limit.
  if (std::isnan(v))
    setValue(lo);
  else if (v > hi)
    setValue(hi);
  else if (v < lo)
    setValue(lo);
}

// The listener runs inside this call, so callers store and clamp the new value before they get
// here.
void CControl::valueChanged() {
  if (listener) listener->valueChanged(this);
}

// The flag is set even without a frame or editor, because the drag handlers depend on it. The tag
// is read again in endEdit, so it must not change while a gesture is open.
void CControl::beginEdit() {
  editing = true;
  if (pParentFrame && pParentFrame->getEditor()) pParentFrame->getEditor()->beginEdit(tag);
}

void CControl::endEdit() {
  editing = false;
  if (pParentFrame && pParentFrame->getEditor()) pParentFrame->getEditor()->endEdit(tag);
}

bool CControl::onWheel(const CPoint&, const float&, const CButtonState&) { return false; }

bool CControl::wheelStep(const float& distance, const CButtonState& buttons) {
  if (!mouseEnabled) return false;
  const float before = getValue();
  // A distance of 1 with wheelInc 0.1 on a range of 0..50 moves the value by 5, or by 0.5 with
  // shift.
  float step = distance * wheelInc * (vmax - vmin);
  if (buttons & kShift) step *= 0.1f;
  beginEdit();
  setValue(before + step);
  bounceValue();
  // Compared after clamping: at a limit the listener hears nothing, yet the gesture is still
  // opened and closed and the wheel counts as handled.
  if (!sameBits(before, getValue())) {
    valueChanged();
    invalid();
  }
  endEdit();
  return true;
}

bool CControl::isDirty() const { return CView::isDirty() || !sameBits(getValue(), getOldValue()); }

void CControl::setDirty(const bool val) {
  // Clearing the flag records the current value as the drawn one. Setting it leaves the old value
  // alone, since the base class flag is enough to make the control dirty.
  if (!val) setOldValue(getValue());
  CView::setDirty(val);
}

bool CControl::isTypeOf(const char* className) const {
  return named(className, "CControl") || CView::isTypeOf(className);
}

// Opens and closes its own gesture, so callers must test it before their own beginEdit and return
// when it is true. Editing is then false, and the rest of that press moves nothing.
bool CControl::checkDefaultValue(CButtonState buttons) {
  if ((buttons & kLButton) && (buttons & kControl)) {
    beginEdit();
    const float before = getValue();
    setValue(defaultValue);
    // The default is stored without a check and may lie outside the range, so it is clamped like
    // other user input.
    bounceValue();
    if (!sameBits(before, getValue())) valueChanged();
    invalid();
    endEdit();
    return true;
  }
  return false;
}

void CControl::drawBackground(CDrawContext* context, const CPoint& offset) {
  if (!pBackground) return;
  if (transparencyEnabled)
    pBackground->drawTransparent(context, size, offset);
  else
    pBackground->draw(context, size, offset);
}

// ---------------------------------------------------------------------------

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {
  // The bitmap decides the image count when it can: a height of 640 with images of 64 gives 10,
  // whatever count was passed. A bitmap shorter than one image keeps the passed count.
  if (background && heightOfOneImage > 0) {
    const int32_t n = background->getHeight() / heightOfOneImage;
    if (n > 0) this->subPixmaps = n;
  }
}

int32_t CAnimKnob::getImageIndex() const { return imageFor(getValueNormalized(), subPixmaps); }

void CAnimKnob::draw(CDrawContext* context) {
  if (!pBackground) return;
  // The images are stacked downwards, so index 3 at height 64 starts 192 below the offset.
  drawBackground(context, CPoint(offset.x, offset.y + heightOfOneImage * getImageIndex()));
}

CMouseEventResult CAnimKnob::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (checkDefaultValue(buttons)) return kMouseEventHandled;
  beginEdit();
  // The press anchors the drag: later moves compute the value from this point and startValue, not
  // from the previous move, so rounding does not add up.
  firstPoint = where;
  startValue = getValue();
  // The pointer distance that covers the whole range: 200 pixels, or zoomFactor times that with
  // shift.
  range = 200.f * ((buttons & kShift) ? zoomFactor : 1.f);
  return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // Without an open gesture, as after a reset to the default, moves are ignored.
  if (!editing || !(buttons & kLButton)) return kMouseEventNotHandled;
  const float wanted = 200.f * ((buttons & kShift) ? zoomFactor : 1.f);
  if (wanted != range) {
    // The shift key changed during the drag: continue from here at the new scale.
    firstPoint = where;
    // With the anchor moved to the pointer, the difference below becomes 0 and the value does not
    // jump when the scale changes.
    startValue = getValue();
    range = wanted;
  }
  // Right and up both raise the value; y grows downwards, hence the swapped operands. Moving 30
  // right and 20 up gives 50, a quarter of the range at 200 pixels.
  const float diff = static_cast<float>((where.x - firstPoint.x) + (firstPoint.y - where.y));
  const float before = getValue();
  setValue(startValue + diff * (vmax - vmin) / (range > 0.f ? range : 200.f));
  bounceValue();
  if (!sameBits(before, getValue())) {
    valueChanged();
    invalid();
  }
  return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseUp(CPoint&, const CButtonState&) {
  // A press that reset the value has already ended its gesture, so this test prevents a second
  // endEdit.
  if (editing) endEdit();
  return kMouseEventHandled;
}

bool CAnimKnob::onWheel(const CPoint&, const float& distance, const CButtonState& buttons) {
  return wheelStep(distance, buttons);
}

bool CAnimKnob::isTypeOf(const char* className) const {
  return named(className, "CAnimKnob") || named(className, "CKnob") || CControl::isTypeOf(className);
}

// ---------------------------------------------------------------------------

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                           CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background), style(style) {}

void COnOffButton::draw(CDrawContext* context) {
  if (!pBackground) return;
  const bool on = getValueNormalized() >= 0.5f;
  // The bitmap holds the off image above the on image, each half its height: at height 40, on
  // starts at 20.
  drawBackground(context, CPoint(0, on ? pBackground->getHeight() / 2 : 0));
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  // Any value between the limits is first read as on or off: 0.3 on 0..1 is off and goes to max.
  // The press is a complete gesture, so no release handler is needed.
  setValue(getValueNormalized() >= 0.5f ? vmin : vmax);
  valueChanged();
  invalid();
  endEdit();
  return kMouseEventHandled;
}

bool COnOffButton::isTypeOf(const char* className) const {
  return named(className, "COnOffButton") || CControl::isTypeOf(className);
}

// ---------------------------------------------------------------------------

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                 int32_t subPixmaps, CCoord heightOfOneImage, int32_t iMaxPositions,
                                 CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      iMaxPositions(iMaxPositions < 1 ? 1 : iMaxPositions),
      offset(offset) {}

int32_t CVerticalSwitch::getImageIndex() const {
  const int32_t position = imageFor(getValueNormalized(), iMaxPositions);
  const int32_t images = subPixmaps < 1 ? 1 : subPixmaps;
  // There may be more positions than images; the surplus ones show the last image. With 5
  // positions and 3 images, position 4 shows image 2.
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
    const CCoord h = size.getHeight() > 0 ? size.getHeight() : 1;
    // The product is 64-bit so that it cannot overflow. With height 60 and 3 positions, a point 45
    // below the top gives 135 / 60, position 2, and so the max value.
    int32_t position = static_cast<int32_t>((static_cast<int64_t>(where.y - size.top) * iMaxPositions) / h);
    // A drag may leave the view at either end; these limits keep it on the first or last position,
    // which also keeps the value in range without bounceValue.
    if (position < 0) position = 0;
    if (position >= iMaxPositions) position = iMaxPositions - 1;
    setValue(vmin + (vmax - vmin) * static_cast<float>(position) / static_cast<float>(iMaxPositions - 1));
  }
  // Moves within one position end here, so the listener hears once per step.
  if (!sameBits(before, getValue())) {
    valueChanged();
    invalid();
  }
}

CMouseEventResult CVerticalSwitch::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (checkDefaultValue(buttons)) return kMouseEventHandled;
  // The gesture opens before the value is set, so the first change falls inside it; onMouseUp
  // closes it.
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
  // A value between two positions is rounded to the nearest before stepping. Only the sign of the
  // distance counts: each event moves one position.
  const int32_t now = imageFor(getValueNormalized(), iMaxPositions);
  // The wheel turned up moves toward the upper positions (lower values).
  int32_t next = now + (distance > 0.f ? -1 : 1);
  if (next < 0) next = 0;
  if (next >= iMaxPositions) next = iMaxPositions - 1;
  // At either end the wheel is consumed, but no gesture is reported.
  if (next == now) return true;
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

// ---------------------------------------------------------------------------

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {
  // This control only displays its value, so it turns the mouse off.
  setMouseEnabled(false);
}

// Unlike the knob, the image count is used as passed and not derived from the bitmap.
int32_t CMovieBitmap::getImageIndex() const { return imageFor(getValueNormalized(), subPixmaps); }

void CMovieBitmap::draw(CDrawContext* context) {
  if (!pBackground) return;
  drawBackground(context, CPoint(offset.x, offset.y + heightOfOneImage * getImageIndex()));
}

bool CMovieBitmap::isTypeOf(const char* className) const {
  return named(className, "CMovieBitmap") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
