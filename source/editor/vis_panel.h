// CVisPanel: the editor's frequency-response display.
//
// Plots the combined magnitude response of the five bands, from the a0-normalised
// coefficients of the plug-in's channel-0 band objects, into an offscreen image. The
// plot is recomputed at a draw only after something set it dirty (a parameter
// refresh, the FIR worker after a design, a tab selection); every other draw copies
// the image. draw runs on the window thread; setPlotDirty and invalid may come from
// any thread. The background bitmap is never drawn: its size is the plot's size.
#pragma once

#include <atomic>
#include <cstdint>

#include "vstgui.h"

class editor_host;
class SDEditor;

class CVisPanel : public VSTGUI::CControl {
 public:
  CVisPanel(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
            VSTGUI::CBitmap* background);
  CVisPanel(const CVisPanel& other);
  ~CVisPanel() override;

  void setEffect(editor_host* plugin) { effect = plugin; }
  void setOwnerEditor(SDEditor* editor) { ownerEditor = editor; }

  // The next draw recomputes the plot (the caller follows with invalid()); any thread.
  void setPlotDirty() { plotDirty.store(true, std::memory_order_release); }
  bool isPlotDirty() const { return plotDirty.load(std::memory_order_acquire); }
  int32_t isPlotHidden() const { return plotHidden; }
  void setPlotHidden(int32_t hidden) { plotHidden = hidden; }

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* className) const override;
  VSTGUI::CView* newCopy() const override { return new CVisPanel(*this); }

  // The cached plot (null before the first draw).
  VSTGUI::COffscreenContext* getOffscreen() const { return offscreen; }

  // Colours of the plot.
  static constexpr VSTGUI::CColor kGridColor{130, 130, 130, 255};
  static constexpr VSTGUI::CColor kLabelColor{90, 90, 90, 255};
  static constexpr VSTGUI::CColor kOffLineColor{200, 200, 200, 255};
  static constexpr VSTGUI::CColor kOffRunColor{242, 242, 242, 255};
  static constexpr VSTGUI::CColor kOnLineColor{115, 156, 37, 255};
  static constexpr VSTGUI::CColor kOnRunColor{155, 196, 77, 255};

 private:
  void plot(int width, int height);

  editor_host* effect = nullptr;
  SDEditor* ownerEditor = nullptr;
  VSTGUI::COffscreenContext* offscreen = nullptr;
  std::atomic<bool> plotDirty{true};
  int32_t plotHidden = 0;
};
