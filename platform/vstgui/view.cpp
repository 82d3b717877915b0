// CView: what every view does unless it says otherwise, and its place in the tree.
#include "view.h"

#include "bitmap.h"
#include "frame.h"
#include "toolkit_internal.h"

namespace VSTGUI {

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

// The parent, frame, attached and dirty members aren't copied but take their defaults, so the copy
// starts outside any tree and marked for drawing.
CView::CView(const CView& other)
    : CReferenceCounter(other),
      size(other.size),
      mouseableArea(other.mouseableArea),
      pBackground(other.pBackground),
      mouseEnabled(other.mouseEnabled),
      transparencyEnabled(other.transparencyEnabled) {
  // Both views share the bitmap, and each destructor forgets it once, so the copy needs its own
  // reference.
  if (pBackground) pBackground->remember();
}

CView::~CView() {
  if (pBackground) pBackground->forget();
}

void CView::draw(CDrawContext* context) {
  if (pBackground) {
    if (transparencyEnabled)
      pBackground->drawTransparent(context, size);
    else
      pBackground->draw(context, size);
  }
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

// A container stops only at kMouseEventHandled, so a plain view lets a press go on to the views
// beneath it.
CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
bool CView::onWheel(const CPoint&, const float&, const CButtonState&) { return false; }

void CView::setViewSize(const CRect& rect, bool invalidate) {
  size = rect;
  // A new size also resets the mouse area, so a custom area has to be set again after this call.
  mouseableArea = rect;
  if (invalidate) invalid();
}

void CView::setBackground(CBitmap* background) {
  if (background == pBackground) return;
  if (background) background->remember();
  if (pBackground) pBackground->forget();
  pBackground = background;
  invalid();
}

bool CView::attached(CView* parent) {
  pParentView = parent;
  if (parent) {
    CFrame* f = parent->getFrame();
    // A parent that has no frame yet leaves the pointer alone; the container attaches its children
    // again once it knows its frame.
    if (f) pParentFrame = f;
  }
  attached_ = true;
  return true;
}

bool CView::removed(CView*) {
  pParentView = nullptr;
  attached_ = false;
  return true;
}

CPoint& CView::localToFrame(CPoint& point) const {
  // The point is already in the parent's coordinates, so the walk starts with the parent's own
  // origin and stops short of the frame. With a parent at (10, 20) inside a container at (100,
  // 50), (15, 25) becomes (25, 45) and then (125, 95).
  for (const CView* v = pParentView; v && v != pParentFrame; v = v->pParentView)
    point.offset(v->size.left, v->size.top);
  return point;
}

CPoint& CView::frameToLocal(CPoint& point) const {
  for (const CView* v = pParentView; v && v != pParentFrame; v = v->pParentView)
    point.offset(-v->size.left, -v->size.top);
  return point;
}

bool CView::isTypeOf(const char* className) const {
  return named(className, "CView");
}

}  // namespace VSTGUI
