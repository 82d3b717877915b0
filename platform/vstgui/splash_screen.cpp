// CSplashScreen: the hot area that shows and hides its modal view.
#include "splash_screen.h"

#include "default_splash_screen_view.h"
#include "frame.h"
#include "toolkit_internal.h"

namespace VSTGUI {

// Shows a modal view on a left press and takes it down again, using the control's value as the
// shown flag: 1 while shown, 0 otherwise. The modal view gets this object as its listener, so its
// report arrives in valueChanged(CControl*) and leads to unSplash(). The overload without
// arguments goes the other way and tells this control's own listener.
CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag,
                             CBitmap* background, const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), offset(offset) {
  modalView = new CDefaultSplashScreenView(toDisplay, this, background, offset);
  defaultValue = 0.f;
}

CSplashScreen::~CSplashScreen() {
  if (modalView) modalView->forget();
}

// The hot area itself is invisible: the frame's background shows through.
void CSplashScreen::draw(CDrawContext*) {}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (getValue() != 0.f) {
    unSplash();
    return kMouseEventHandled;
  }
  CFrame* frame = getFrame();
  if (!frame || !modalView) return kMouseEventHandled;
  modalView->setViewSize(toDisplay, false);
  // If the frame refuses the view, the value stays 0 and the listener hears nothing.
  if (!frame->setModalView(modalView)) return kMouseEventHandled;
  setValue(1.f);
  modalView->invalid();
  valueChanged();
  return kMouseEventHandled;
}

void CSplashScreen::valueChanged(CControl* control) {
  if (control && control == modalView) unSplash();
}

void CSplashScreen::unSplash() {
  if (getValue() == 0.f) return;
  // Cleared before anything else, so a nested call stops at the test above and the listener is
  // told once.
  setValue(0.f);
  CFrame* frame = getFrame();
  if (frame && modalView && frame->getModalView() == modalView) {
    modalView->invalid();
    frame->setModalView(nullptr);
  }
  valueChanged();
}

void CSplashScreen::setSplashScreenView(CView* view) {
  if (view == modalView) return;
  CFrame* frame = getFrame();
  if (frame && modalView && frame->getModalView() == modalView) {
    frame->setModalView(nullptr);
    // Replacing a view that is on screen closes it and resets the value, but does not notify the
    // listener.
    setValue(0.f);
  }
  if (modalView) modalView->forget();
  modalView = view;
}

bool CSplashScreen::removed(CView* parent) {
  // Leaving the tree (the frame closing): take the modal view down without telling the listener.
  CFrame* frame = getFrame();
  // This precedes the base class call because the frame must still be reachable.
  if (frame && modalView && frame->getModalView() == modalView) frame->setModalView(nullptr);
  setValue(0.f);
  return CControl::removed(parent);
}

bool CSplashScreen::isTypeOf(const char* className) const {
  return named(className, "CSplashScreen") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
