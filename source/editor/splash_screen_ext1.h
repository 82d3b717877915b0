// The about view: the hot area CSplashScreen_ext1 in the editor window, and the view
// it shows, CDefaultSplashScreenView_ext1, the about image with the plug-in's version
// and the FIR length with the processing delay it gives. Window thread only.
#pragma once

#include "vstgui.h"

class editor_host;
class SDEditor;

class CDefaultSplashScreenView_ext1 : public VSTGUI::CControl {
 public:
  CDefaultSplashScreenView_ext1(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener,
                                VSTGUI::CBitmap* bitmap, const VSTGUI::CPoint& offset);
  CDefaultSplashScreenView_ext1(const CDefaultSplashScreenView_ext1& other) = default;
  ~CDefaultSplashScreenView_ext1() override = default;

  // The text is drawn only when both are set.
  void setEffectAndEditor(editor_host* plugin, SDEditor* owner) {
    effect = plugin;
    editor = owner;
  }

  void draw(VSTGUI::CDrawContext* context) override;
  // A left press closes the view (through the splash screen, its listener).
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  VSTGUI::CView* newCopy() const override { return new CDefaultSplashScreenView_ext1(*this); }

 private:
  editor_host* effect = nullptr;
  SDEditor* editor = nullptr;
  VSTGUI::CPoint offset;
};

class CSplashScreen_ext1 : public VSTGUI::CSplashScreen {
 public:
  // The base with all six, its default view replaced by the about view.
  CSplashScreen_ext1(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                     VSTGUI::CBitmap* background, const VSTGUI::CRect& toDisplay, const VSTGUI::CPoint& offset);

  void setEffectAndEditor(editor_host* plugin, SDEditor* owner);
  CDefaultSplashScreenView_ext1* getAboutView() const { return aboutView; }

 private:
  CDefaultSplashScreenView_ext1* aboutView;  // owned by the base as its modal view
};
