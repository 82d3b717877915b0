// CTabView_ext1: the editor's outer tab view. Selecting a tab asks the response
// display for a fresh plot. Window thread only.
#pragma once

#include "vstgui.h"

class editor_host;
class SDEditor;

class CTabView_ext1 : public VSTGUI::CTabView {
 public:
  CTabView_ext1(const VSTGUI::CRect& size, VSTGUI::CFrame* parent, VSTGUI::CBitmap* tabBitmap,
                VSTGUI::CBitmap* background, VSTGUI::TabPosition tabPosition, int32_t style);

  void setEffect(editor_host* plugin) { effect = plugin; }
  void setOwnerEditor(SDEditor* editor) { ownerEditor = editor; }

  bool selectTab(int32_t index) override;

 private:
  editor_host* effect = nullptr;  // kept for the editor's sake; not read here
  SDEditor* ownerEditor = nullptr;
};
