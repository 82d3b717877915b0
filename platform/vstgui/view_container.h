// A container of views, on the window thread. It owns one reference on every
// child it was given: addView takes over the caller's, and removing a child or
// deleting the container drops it. Children draw and take mouse points in the
// container's coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "color.h"
#include "geometry.h"
#include "mouse.h"
#include "view.h"

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;

class CViewContainer : public CView {
 public:
  CViewContainer(const CRect& size, CFrame* parent, CBitmap* background = nullptr);
  ~CViewContainer() override;
  CViewContainer(const CViewContainer&) = delete;
  CViewContainer& operator=(const CViewContainer&) = delete;

  // Takes over the caller's reference on view (null is refused).
  virtual bool addView(CView* view);
  virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
  // Takes view out; withForget drops the container's reference.
  virtual bool removeView(CView* view, const bool withForget = true);
  virtual bool removeAll(const bool withForget = true);
  bool isChild(const CView* view) const;
  int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
  CView* getView(int32_t index) const;
  // The topmost child under where (container coordinates), or null.
  CView* getViewAt(const CPoint& where) const;

  virtual void setBackgroundColor(const CColor color) { backgroundColor = color; }
  CColor getBackgroundColor() const { return backgroundColor; }
  virtual void setBackgroundOffset(const CPoint& p) { backgroundOffset = p; }
  const CPoint& getBackgroundOffset() const { return backgroundOffset; }

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  // Draws the container's own background at rect (container's parent coordinates).
  virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);

  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

  // Dirty when the container or any view inside it is.
  bool isDirty() const override;
  bool attached(CView* parent) override;
  bool isTypeOf(const char* className) const override;

 protected:
  // Where the children's coordinates start, in this container's own coordinates.
  virtual CPoint childOrigin() const { return size.getTopLeft(); }
  // Draws every child into context, whose offset is this container's origin.
  void drawChildren(CDrawContext* context, const CRect& updateRect);
  std::vector<CView*> children;
  CColor backgroundColor = kBlackCColor;
  CPoint backgroundOffset;
  CView* mouseDownView = nullptr;  // the child that handled the current press
};

}  // namespace VSTGUI
