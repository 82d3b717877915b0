// CFrame as the root of the view tree: drawing, the modal view and the mouse.
#include "frame.h"

#include <exception>

#include "draw_context.h"
#include "offscreen_context.h"
#include "toolkit_internal.h"

namespace VSTGUI {

CFrame::CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(size, nullptr, nullptr), editor(editor), systemWindow(systemWindow) {
  // The frame is the root, so it names itself as parent frame and counts as attached from the
  // start. This comes before openWindow(), which may leave it without a window.
  pParentFrame = this;
  attached_ = true;
  if (systemWindow) openWindow();
}

CFrame::~CFrame() {
  // The modal view leaves first, while the frame passed to its removed() is still whole. The
  // window and its connection go last, once no view is left.
  setModalView(nullptr);
  mouseCapture = nullptr;
  removeAll(true);
  closeWindow();
}

bool CFrame::draw_to_png(const char* path) {
  const CCoord w = size.getWidth(), h = size.getHeight();
  if (!path || w <= 0 || h <= 0) return false;
  try {
    // Throws for a side above 32767 or a failed allocation; the handler below turns that into
    // false.
    COffscreenContext context(this, w, h, kBlackCColor);
    drawRect(&context, CRect(0, 0, w, h));
    return context.writePNG(path);
  } catch (const std::exception&) {
    return false;
  }
}

void CFrame::draw(CDrawContext* context) { drawRect(context, CRect(0, 0, size.getWidth(), size.getHeight())); }

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (!context) return;
  CRect oldClip;
  context->getClipRect(oldClip);
  // The area drawn is what the frame, the request and the caller's clip have in common: in a 400 x
  // 300 frame under a wider clip, a request for (350, 250, 500, 400) draws (350, 250, 400, 300).
  CRect clip(0, 0, size.getWidth(), size.getHeight());
  clip.bound(updateRect);
  clip.bound(oldClip);
  if (clip.isEmpty()) return;
  context->setClipRect(clip);
  drawBackgroundRect(context, CRect(0, 0, size.getWidth(), size.getHeight()));
  drawChildren(context, clip);
  if (modalView) {
    CRect r = modalView->getViewSize();
    r.bound(clip);
    if (!r.isEmpty()) {
      context->setClipRect(r);
      // Cleared before drawing, so a mark the view sets on itself while drawing is not wiped here.
      modalView->setDirty(false);
      modalView->drawRect(context, r);
    }
  }
  // The clip was narrowed twice on the way; the caller gets its own back.
  context->setClipRect(oldClip);
  CView::setDirty(false);
}

// Each remember() here is paired with the forget() on removal. Showing a view while one is up
// fails, even for the same view, and null with nothing shown succeeds.
bool CFrame::setModalView(CView* view) {
  if (view) {
    if (modalView) return false;
    view->remember();
    modalView = view;
    view->attached(this);
    view->invalid();
    return true;
  }
  if (!modalView) return true;
  CView* old = modalView;
  // Cleared before removed() runs, so code called from there already finds no modal view. The
  // local pointer keeps the reference until forget(), after which the view may be gone.
  modalView = nullptr;
  if (mouseCapture == old) mouseCapture = nullptr;
  old->removed(this);
  CView::setDirty(true);  // what the modal view covered shows again
  old->forget();
  return true;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons) {
  // A press starts afresh, dropping a capture whose release never arrived.
  mouseCapture = nullptr;
  if (modalView) {
    CView* modal = modalView;
    CRect area;
    modal->getMouseableArea(area);
    if (!modal->getMouseEnabled() || !area.pointInside(where)) return kMouseEventNotHandled;
    CPoint p = where;
    const CMouseEventResult r = modal->onMouseDown(p, buttons);
    // The press may have closed the modal view.
    if (r == kMouseEventHandled && modalView == modal) mouseCapture = modal;
    return r;
  }
  const CMouseEventResult r = CViewContainer::onMouseDown(where, buttons);
  // The frame stands for its whole child tree here: later moves and the release go through
  // CViewContainer.
  if (r == kMouseEventHandled) mouseCapture = this;
  return r;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // A drag that began in the frame before the modal view appeared stays with the frame until its
  // release.
  if (modalView) {
    // The modal view also sees moves without a press (an open menu follows the pointer).
    if (mouseCapture != this) {
      CPoint p = where;
      return modalView->onMouseMoved(p, buttons);
    }
  }
  if (mouseCapture == this) return CViewContainer::onMouseMoved(where, buttons);
  return kMouseEventNotHandled;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons) {
  CView* capture = mouseCapture;
  // Cleared before the release is passed on, so the handler runs with no press owned.
  mouseCapture = nullptr;
  if (capture == this) return CViewContainer::onMouseUp(where, buttons);
  if (capture && capture == modalView) {
    CPoint p = where;
    return capture->onMouseUp(p, buttons);
  }
  return kMouseEventNotHandled;
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  if (modalView) return modalView->onWheel(where, distance, buttons);
  return CViewContainer::onWheel(where, distance, buttons);
}

bool CFrame::isDirty() const {
  return CViewContainer::isDirty() || (modalView && modalView->isDirty());
}

bool CFrame::isTypeOf(const char* className) const {
  return named(className, "CFrame") || CViewContainer::isTypeOf(className);
}

}  // namespace VSTGUI
