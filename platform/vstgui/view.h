// The view: a rectangle in its parent container's coordinates that draws itself
// and takes the mouse. Built, drawn and changed on the window thread; from any
// other thread only invalid() and setDirty() (and a control's value, a label's
// text) may be called while the view exists. A view remembers its background
// bitmap and borrows its parent and frame (set when a container takes it in).
#pragma once

#include <atomic>
#include <cstdint>

#include "geometry.h"
#include "mouse.h"
#include "reference_counter.h"

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;

class CView : public CReferenceCounter {
 public:
  explicit CView(const CRect& size);
  CView(const CView& other);
  ~CView() override;

  virtual void draw(CDrawContext* context);
  // Draws the view where it overlaps updateRect (the default draws it whole).
  virtual void drawRect(CDrawContext* context, const CRect& updateRect);

  // Mouse points are in the coordinates of the view's size. A view that handles
  // a press gets the moves and the release of that press.
  virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
  // distance > 0 is the wheel turned away from the user (up).
  virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);

  // Marks the view for redrawing at the frame's next idle; safe from any thread.
  virtual void invalid() { setDirty(true); }
  virtual void setDirty(const bool val = true) { dirty.store(val, std::memory_order_release); }
  virtual bool isDirty() const { return dirty.load(std::memory_order_acquire); }

  virtual void setViewSize(const CRect& rect, bool invalidate = true);
  CRect& getViewSize(CRect& rect) const {
    rect = size;
    return rect;
  }
  const CRect& getViewSize() const { return size; }
  CCoord getWidth() const { return size.getWidth(); }
  CCoord getHeight() const { return size.getHeight(); }
  virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
  CRect& getMouseableArea(CRect& rect) const {
    rect = mouseableArea;
    return rect;
  }
  void setMouseEnabled(bool enable = true) { mouseEnabled = enable; }
  bool getMouseEnabled() const { return mouseEnabled; }
  virtual void setTransparency(bool val) { transparencyEnabled = val; }
  bool getTransparency() const { return transparencyEnabled; }

  // The view remembers the bitmap (and forgets the one it had).
  virtual void setBackground(CBitmap* background);
  CBitmap* getBackground() const { return pBackground; }

  CFrame* getFrame() const { return pParentFrame; }
  CView* getParentView() const { return pParentView; }
  // Called by the container that takes the view in and gives it up.
  virtual bool attached(CView* parent);
  virtual bool removed(CView* parent);
  bool isAttached() const { return attached_; }

  // Converts a point in the view's coordinates to frame coordinates and back.
  CPoint& localToFrame(CPoint& point) const;
  CPoint& frameToLocal(CPoint& point) const;

  virtual bool isTypeOf(const char* className) const;
  // A copy of the view, not attached, with one reference (null: not copyable).
  virtual CView* newCopy() const { return nullptr; }

  // The tree's parent links; set by containers, and by the constructors that get a frame.
  void setParentFrame(CFrame* frame) { pParentFrame = frame; }
  void setParentView(CView* parent) { pParentView = parent; }

 protected:
  CRect size;
  CRect mouseableArea;
  CFrame* pParentFrame = nullptr;
  CView* pParentView = nullptr;
  CBitmap* pBackground = nullptr;
  bool mouseEnabled = true;
  bool transparencyEnabled = false;
  bool attached_ = false;

 private:
  std::atomic<bool> dirty{true};
};

}  // namespace VSTGUI
