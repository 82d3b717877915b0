/*
 * Shows the about image with up to two lines of text over its lower left corner. The hot area
 * creates the view, hands it to its base class and registers itself as the view's listener, so a
 * left press in the view comes back to it as a value change. The host and editor pointers arrive
 * later through setEffectAndEditor; until both are set, a draw gives the image alone.
 */
#include "splash_screen_ext1.h"

#include <cstring>
#include <exception>
#include <string>

#include "about_text.h"
#include "editor_host.h"
#include "settings.h"

using namespace VSTGUI;

CDefaultSplashScreenView_ext1::CDefaultSplashScreenView_ext1(const CRect& size, CControlListener* listener,
                                                             CBitmap* bitmap, const CPoint& offset)
    : CControl(size, listener, 0, nullptr), offset(offset) {
  setBackground(bitmap);
}

void CDefaultSplashScreenView_ext1::draw(CDrawContext* context) {
  drawBackground(context, offset);
  setDirty(false);
  // The image is drawn and the dirty flag cleared before this test, so leaving here still
  // completes the draw.
  if (!effect || !editor) return;

  const std::string version = about_text::version_line(effect->getVendorVersion());
  context->setFont(kNormalFontSmaller, 0, -1);
  context->setFontColor(kBlackCColor);
  context->drawString(version.c_str(), CRect(size.left + 4, size.bottom - 28, size.left + 204, size.bottom - 16),
                      false, kLeftText);
  // The version line is already out at this point, so a failed settings read costs only the second
  // line.
  try {
    // Read at every draw: the delay shown follows the setting, as the next start will.
    const int block_setting = get_cuda_block_size_setting();
    const std::string delay =
        about_text::delay_line(effect->get_fir_length(), block_setting, effect->get_integer_sample_rate());
    context->drawString(delay.c_str(), CRect(size.left + 4, size.bottom - 16, size.left + 404, size.bottom - 4),
                        false, kLeftText);
  } catch (const std::exception&) {
    // No setting to show: the line is left out.
  }
  // Reached after the catch as well, so the context gets its normal font back in both cases.
  context->setFont(kNormalFont, 0, -1);
}

CMouseEventResult CDefaultSplashScreenView_ext1::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (listener) listener->valueChanged(this);
  return kMouseEventHandled;
}

bool CDefaultSplashScreenView_ext1::isTypeOf(const char* className) const {
  return std::strcmp(className, "CDefaultSplashScreenView_ext1") == 0 || CControl::isTypeOf(className);
}

CSplashScreen_ext1::CSplashScreen_ext1(const CRect& size, CControlListener* listener, int32_t tag,
                                       CBitmap* background, const CRect& toDisplay, const CPoint& offset)
    : CSplashScreen(size, listener, tag, background, toDisplay, offset),
      aboutView(new CDefaultSplashScreenView_ext1(toDisplay, this, background, offset)) {
  setSplashScreenView(aboutView);  // the base forgets its own default view
}

void CSplashScreen_ext1::setEffectAndEditor(editor_host* plugin, SDEditor* owner) {
  aboutView->setEffectAndEditor(plugin, owner);
}
