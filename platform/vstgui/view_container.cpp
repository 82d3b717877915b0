// CViewContainer: its children, their drawing and the mouse.
#include "view_container.h"

#include <algorithm>

#include "bitmap.h"
#include "draw_context.h"
#include "toolkit_internal.h"

namespace VSTGUI {
namespace {

// Offers an event at local to the mouse-enabled children under it, topmost first,
// and returns the first that takes it. It walks a copy of the list: a child's
// handler may add or remove views.
template <typename Offer>
CView* firstTaker(std::vector<CView*> views, const CPoint& local, Offer offer) {
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    CView* child = *it;
    if (!child->getMouseEnabled()) continue;
    CRect area;
    child->getMouseableArea(area);
    // The mouse area decides here, not the view's size. A child that declines the event lets the
    // search go on to the one below.
    if (area.pointInside(local) && offer(child)) return child;
  }
  return nullptr;
}

}  // namespace

CViewContainer::CViewContainer(const CRect& size, CFrame* parent, CBitmap* background)
    : CView(size) {
  // Set directly, so children added before this container is attached can already get the frame
  // from it.
  pParentFrame = parent;
  if (background) setBackground(background);
}

// Derived parts are already destroyed here, so this runs the container's own removeAll and not a
// subclass's override.
CViewContainer::~CViewContainer() { removeAll(true); }

bool CViewContainer::addView(CView* view) {
  // A view already in the list is refused, since a second entry would make the container drop a
  // reference it was never given. On false the caller still owns its reference.
  if (!view || view == this || isChild(view)) return false;
  children.push_back(view);
  view->attached(this);
  invalid();
  return true;
}

bool CViewContainer::addView(CView* view, const CRect& area, bool enabled) {
  if (!addView(view)) return false;
  // Set after the view is added, so a refused view keeps its mouse settings.
  view->setMouseableArea(area);
  view->setMouseEnabled(enabled);
  return true;
}

bool CViewContainer::removeView(CView* view, const bool withForget) {
  auto it = std::find(children.begin(), children.end(), view);
  if (it == children.end()) return false;
  children.erase(it);
  // Otherwise the moves and the release of the current press would still go to a view that has
  // left.
  if (mouseDownView == view) mouseDownView = nullptr;
  view->removed(this);
  // This comes last because it may delete the view; nothing below touches it.
  if (withForget) view->forget();
  invalid();
  return true;
}

bool CViewContainer::removeAll(const bool withForget) {
  mouseDownView = nullptr;
  // One by one from the front, so a child's removal may look at the others.
  while (!children.empty()) {
    CView* view = children.front();
    children.erase(children.begin());
    view->removed(this);
    if (withForget) view->forget();
  }
  invalid();
  return true;
}

bool CViewContainer::isChild(const CView* view) const {
  return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int32_t index) const {
  if (index < 0 || index >= getNbViews()) return nullptr;
  return children[static_cast<size_t>(index)];
}

// Goes by view size alone, so it can return a view that the mouse handlers pass over because its
// mouse is disabled or its mouse area is smaller.
CView* CViewContainer::getViewAt(const CPoint& where) const {
  const CPoint o = childOrigin();
  const CPoint local(where.x - o.x, where.y - o.y);
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->getViewSize().pointInside(local)) return *it;
  return nullptr;
}

// Without a bitmap, an opaque container fills rect with its background colour, while a transparent
// one draws nothing and leaves what lies beneath visible.
void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect) {
  if (pBackground) {
    if (transparencyEnabled)
      pBackground->drawTransparent(context, rect, backgroundOffset);
    else
      pBackground->draw(context, rect, backgroundOffset);
  } else if (!transparencyEnabled) {
    const CColor saved = context->getFillColor();
    context->setFillColor(backgroundColor);
    context->fillRect(rect);
    context->setFillColor(saved);
  }
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, size); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (!context) return;
  CRect oldClip;
  context->getClipRect(oldClip);
  // The clip is the part common to the container, the update and the caller's clip. A container at
  // (100, 50)-(300, 150) with an update of (0, 0)-(150, 100) draws in (100, 50)-(150, 100), which
  // is (0, 0)-(50, 50) for its children.
  CRect clip = size;
  clip.bound(updateRect);
  clip.bound(oldClip);
  if (clip.isEmpty()) return;
  context->setClipRect(clip);
  drawBackgroundRect(context, size);

  const CPoint savedOffset = context->offset;
  const CPoint o = childOrigin();
  // Added to the offset already there, so nested containers accumulate their origins and each
  // child draws in its parent's coordinates.
  context->offset.offset(o.x, o.y);
  CRect local = clip;
  local.offset(-o.x, -o.y);
  drawChildren(context, local);
  // The offset goes back before the clip, because oldClip was read under the old offset.
  context->offset = savedOffset;
  context->setClipRect(oldClip);
  CView::setDirty(false);
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& updateRect) {
  CRect containerClip;
  context->getClipRect(containerClip);
  // A copy: a child's draw may not change the list, but must not break the loop if it does.
  const std::vector<CView*> views = children;
  for (CView* child : views) {
    CRect r = child->getViewSize();
    r.bound(updateRect);
    r.bound(containerClip);
    if (r.isEmpty()) {
      child->setDirty(false);
      continue;
    }
    // Each child gets its own clip, cut to its size, so it can't paint over its siblings or
    // outside the container.
    context->setClipRect(r);
    // Cleared before drawing: a change that arrives while the view draws marks it again.
    child->setDirty(false);
    child->drawRect(context, r);
  }
  context->setClipRect(containerClip);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!mouseEnabled) return kMouseEventNotHandled;
  const CPoint o = childOrigin();
  const CPoint local(where.x - o.x, where.y - o.y);
  CView* taker = firstTaker(children, local, [&](CView* child) {
    // Each child gets a fresh point, since a handler takes it by reference and may change it
    // before declining.
    CPoint p = local;
    return child->onMouseDown(p, buttons) == kMouseEventHandled;
  });
  if (!taker) return kMouseEventNotHandled;
  // The handler may have removed its own view. isChild only compares pointers, so the check is
  // valid even if that view has been deleted.
  mouseDownView = isChild(taker) ? taker : nullptr;
  return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // Moves go to the child that took the press, even when the pointer has left its area, so a drag
  // carries on outside it.
  if (!mouseDownView) return kMouseEventNotHandled;
  const CPoint o = childOrigin();
  CPoint p(where.x - o.x, where.y - o.y);
  return mouseDownView->onMouseMoved(p, buttons);
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (!mouseDownView) return kMouseEventNotHandled;
  CView* view = mouseDownView;
  // Cleared before the call, so the press is already over if the handler removes the view or
  // changes the container.
  mouseDownView = nullptr;
  const CPoint o = childOrigin();
  CPoint p(where.x - o.x, where.y - o.y);
  return view->onMouseUp(p, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  if (!mouseEnabled) return false;
  const CPoint o = childOrigin();
  const CPoint local(where.x - o.x, where.y - o.y);
  // The wheel goes by the pointer's place and ignores any press in progress; a child that returns
  // false passes it to the next one below.
  return firstTaker(children, local,
                    [&](CView* child) { return child->onWheel(local, distance, buttons); }) != nullptr;
}

bool CViewContainer::isDirty() const {
  if (CView::isDirty()) return true;
  for (const CView* child : children)
    if (child->isDirty()) return true;
  return false;
}

bool CViewContainer::attached(CView* parent) {
  // Runs first because it fetches the frame that the test below depends on.
  CView::attached(parent);
  // Views added before the container had its frame learn it now.
  if (pParentFrame)
    for (CView* child : children) child->attached(this);
  return true;
}

bool CViewContainer::isTypeOf(const char* className) const {
  return named(className, "CViewContainer") || CView::isTypeOf(className);
}

}  // namespace VSTGUI
