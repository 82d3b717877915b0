// The splash screen's hot area, pressed on the window thread. It owns its modal
// view (one reference), and the frame holds another while that view is shown;
// leaving the tree takes the modal view down.
#pragma once

#include <cstdint>

#include "control.h"
#include "geometry.h"

namespace VSTGUI {

class CBitmap;

// A hot area that shows a modal view (by default a CDefaultSplashScreenView of
// the bitmap) at toDisplay, in frame coordinates. A left press on the hot area
// toggles the value; at 1 the frame shows the modal view and the listener hears
// of it. When the modal view reports (valueChanged with itself), the value
// becomes 0, the modal view leaves the frame and the listener hears again.
class CSplashScreen : public CControl, public CControlListener {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
  ~CSplashScreen() override;
  CSplashScreen(const CSplashScreen&) = delete;
  CSplashScreen& operator=(const CSplashScreen&) = delete;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  void valueChanged(CControl* control) override;
  using CControl::valueChanged;
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return false; }
  bool isTypeOf(const char* className) const override;
  bool removed(CView* parent) override;

  // Replaces the modal view (taking over the caller's reference; the old one is forgotten).
  void setSplashScreenView(CView* view);
  CView* getSplashScreenView() const { return modalView; }
  const CRect& getDisplayRect() const { return toDisplay; }
  // Closes the modal view when it is shown.
  void unSplash();

 protected:
  CView* modalView = nullptr;  // owned: one reference
  CRect toDisplay;
  CPoint offset;
};

}  // namespace VSTGUI
