#include "tab_view_ext1.h"

#include "sd_editor.h"
#include "vis_panel.h"

using namespace VSTGUI;

CTabView_ext1::CTabView_ext1(const CRect& size, CFrame* parent, CBitmap* tabBitmap, CBitmap* background,
                             TabPosition tabPosition, int32_t style)
    : CTabView(size, parent, tabBitmap, background, tabPosition, style) {}

bool CTabView_ext1::selectTab(int32_t index) {
  // While the editor builds its tab views the response display does not exist yet.
  if (CVisPanel* panel = ownerEditor ? ownerEditor->getVisPanel() : nullptr) {
    if (index == 0) panel->setPlotHidden(0);
    panel->setPlotDirty();
    panel->invalid();
  }
  return CTabView::selectTab(index);
}
