// CControl: the value, its range, the edit gesture and the wheel.
#include "control.h"

#include <cmath>

#include "bitmap.h"
#include "editor_interface.h"
#include "frame.h"
#include "toolkit_internal.h"

namespace VSTGUI {

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
  if (background) setBackground(background);
}

// The values are read through the getters because another thread may be setting them during the
// copy.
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
  // Equal ends would divide by zero. A reversed range works: vmin 1, vmax 0 and value 0.25 give
  // -0.75 / -1 = 0.75.
  if (!(range != 0.f)) return 0.f;
  const float v = (getValue() - vmin) / range;
  if (!(v > 0.f)) return 0.f;  // NaN included
  return v > 1.f ? 1.f : v;
}

void CControl::bounceValue() {
  const float v = getValue();
  // Sorted first, so that a reversed range clamps correctly too.
  const float lo = vmin < vmax ? vmin : vmax, hi = vmin < vmax ? vmax : vmin;
  // NaN fails both comparisons below and would otherwise stay in the value.
  if (std::isnan(v))
    setValue(lo);
  else if (v > hi)
    setValue(hi);
  else if (v < lo)
    setValue(lo);
}

void CControl::valueChanged() {
  if (listener) listener->valueChanged(this);
}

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
  // With wheelInc 0.1 and a range of 0 to 10, distance 1 moves the value by 1, or by 0.1 with
  // shift.
  float step = distance * wheelInc * (vmax - vmin);
  if (buttons & kShift) step *= 0.1f;
  // A wheel step has no press or release, so each one is a whole gesture, with valueChanged called
  // inside it.
  beginEdit();
  setValue(before + step);
  bounceValue();
  if (!sameBits(before, getValue())) {
    valueChanged();
    invalid();
  }
  endEdit();
  return true;
}

// The comparison with the old value catches a setValue that no invalid() followed, for example
// from another thread.
bool CControl::isDirty() const { return CView::isDirty() || !sameBits(getValue(), getOldValue()); }

void CControl::setDirty(const bool val) {
  // Takes the current value as the old one; without this the control would stay dirty after any
  // change.
  if (!val) setOldValue(getValue());
  CView::setDirty(val);
}

bool CControl::isTypeOf(const char* className) const {
  return named(className, "CControl") || CView::isTypeOf(className);
}

// Control with the left button restores the default. True means the press is used up, even if the
// value was already the default; the listener hears only of a real change.
bool CControl::checkDefaultValue(CButtonState buttons) {
  if ((buttons & kLButton) && (buttons & kControl)) {
    beginEdit();
    const float before = getValue();
    setValue(defaultValue);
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

}  // namespace VSTGUI
