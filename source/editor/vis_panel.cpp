/*
 * Paints the response curve, its grid and its labels into a cached offscreen image and copies that
 * image to the window. draw creates the image at its first call and runs plot only if the dirty
 * flag was raised since the last run. plot clears the image, collects the band coefficients, lets
 * vis_response turn them into one row per column, and then paints curve, grid and labels in that
 * order, so later parts lie on top.
 */
#include "vis_panel.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "biquad.h"
#include "editor_host.h"
#include "fir_cascaded_biquad.h"
#include "message_title.h"
#include "sd_editor.h"
#include "vis_response.h"
#include "win32.h"

using namespace VSTGUI;

CVisPanel::CVisPanel(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(size, listener, tag, background) {}

// The offscreen image is not copied: the copy starts with null and builds its own, since sharing
// the pointer would release one reference twice. The atomic flag has no copy constructor, hence
// the explicit load.
CVisPanel::CVisPanel(const CVisPanel& other)
    : CControl(other),
      effect(other.effect),
      ownerEditor(other.ownerEditor),
      plotDirty(other.plotDirty.load()),
      plotHidden(other.plotHidden) {}

CVisPanel::~CVisPanel() {
  if (offscreen) offscreen->forget();
}

bool CVisPanel::isTypeOf(const char* className) const {
  return std::strcmp(className, "CVisPanel") == 0 || CControl::isTypeOf(className);
}

void CVisPanel::draw(CDrawContext* context) {
  // The plot size is the background's; without one, the view's own.
  const int width = pBackground && pBackground->getWidth() > 0 ? pBackground->getWidth() : size.getWidth();
  const int height = pBackground && pBackground->getHeight() > 0 ? pBackground->getHeight() : size.getHeight();
  try {
    // Created here and not in the constructor because it needs the frame, which a view has only
    // once it is attached.
    if (!offscreen) offscreen = new COffscreenContext(getFrame(), width, height, kWhiteCColor);
    // The flag is cleared before plotting, not after: a setPlotDirty from another thread during
    // the plot then survives and causes another run at the next draw.
    if (plotDirty.exchange(false, std::memory_order_acq_rel)) plot(width, height);
    offscreen->copyFrom(context, size, CPoint(0, 0));
    setDirty(false);
  } catch (const std::exception& e) {
    const std::string text = std::string(e.what()) + ": Editor: Draw ir vis area";
    MessageBoxA(nullptr, text.c_str(), kMessageTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
}

void CVisPanel::plot(int width, int height) {
  using vis_response::kAxisX;
  COffscreenContext* image = offscreen;
  image->setFillColor(kWhiteCColor);
  image->fillRect(CRect(-1, -1, width + 2, height + 2));
  // The fill has already run, so a hidden plot is a blank image and not the last curve.
  if (plotHidden != 0) return;

  // The "Filters" button decides the colours: exactly 0 is off.
  CControl* filters = ownerEditor ? ownerEditor->getControl(1) : nullptr;
  // Without an editor or a button the plot counts as on.
  const bool on = !(filters && filters->getValue() == 0.0f);
  const CColor line = on ? kOnLineColor : kOffLineColor;
  const CColor run = on ? kOnRunColor : kOffRunColor;

  // The band objects of channel 0; a bank that does not exist plots as pass-through.
  vis_response::band_coefficients bands[vis_response::kBands];
  // Used when band 0 does not exist. Otherwise band 0's rate serves for all five bands.
  float fs = 44100.0f;
  fir_cascaded_biquad* bank = effect ? effect->get_fir_eq() : nullptr;
  for (int j = 0; j < vis_response::kBands; ++j) {
    const biquad* band = bank ? bank->get_biquad(j, 0) : nullptr;
    if (band) {
      bands[j] = {band->get_a(1), band->get_a(2), band->get_b(0), band->get_b(1), band->get_b(2)};
      if (j == 0) fs = band->get_sample_rate();
    } else {
      // With only b0 set to 1, numerator and denominator are both z squared, so the band adds 0
      // dB.
      bands[j] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    }
  }

  const int columns = width - kAxisX;
  // An image no wider than the axis margin has no curve columns, and a negative count must not
  // reach the vector's size.
  if (columns <= 0 || height <= 2) return;
  std::vector<int> rows(static_cast<size_t>(columns));
  vis_response::curve_rows(bands, fs, width, height, rows.data());

  // Each column: the pixels from the previous column's row up to (not including) its
  // own row in the run colour, its own row in the line colour.
  int p = height / 2;
  // p carries the last row over to the next column, which joins the curve. Going from row 100 to
  // 103, rows 100 to 102 end in the run colour and 103 in the line colour.
  for (int x = 0; x < columns; ++x) {
    const int X = x + kAxisX;
    const int y = rows[x];
    image->drawPoint(CPoint(X, p), line);
    while (p != y) {
      image->drawPoint(CPoint(X, p), run);
      p += y > p ? 1 : -1;
      image->drawPoint(CPoint(X, p), line);
    }
  }

  // The grid over the curve: centre line and vertical axis.
  for (int X = kAxisX; X < width; ++X) image->drawPoint(CPoint(X, height / 2), kGridColor);
  for (int Y = 0; Y < height; ++Y) image->drawPoint(CPoint(kAxisX, Y), kGridColor);

  image->setFont(kNormalFontSmaller);
  image->setFontColor(kLabelColor);
  char text[32];
  // Spreads nine labels, 20 dB down to -20 dB, over the height. For 206 rows the step is 2 + 198 /
  // 9 = 24, so the last label starts at row 194.
  const int step = 2 + (height - 8) / 9;
  for (int n = 0; n <= 8; ++n) {
    std::snprintf(text, sizeof text, "%i dB", 20 - 5 * n);
    image->drawString(text, CRect(0, 2 + n * step, kAxisX, 10 + n * step), false, kRightText);
  }

  static const int kTicks[] = {100,  200,  300,  400,  500,  600,  700,  800,  900,  1000,
                               2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
  for (int hz : kTicks) {
    // This inverts the curve's own frequency warp, so a tick stands under the column that plots
    // its frequency.
    const int X = vis_response::tick_column(static_cast<float>(hz), width);
    for (int Y = height / 2 - 2; Y <= height / 2 + 5; ++Y) image->drawPoint(CPoint(X, Y), kGridColor);
    if (hz == 100 || hz == 1000 || hz == 10000) {
      if (hz < 1000)
        std::snprintf(text, sizeof text, "%i Hz", hz);
      else
        std::snprintf(text, sizeof text, "%i kHz", hz / 1000);
      image->drawString(text, CRect(X - 15, height / 2 + 8, X + 15, height / 2 + 18), false, kCenterText);
    }
  }

  image->setFont(kNormalFont);
  image->setFontColor(kBlackCColor);
}
