// The tab view, on the window thread. It owns one reference on every page it
// was given and on its tab buttons, and the container's reference on the page
// shown; it remembers its tab bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "color.h"
#include "control.h"
#include "font.h"
#include "view_container.h"

namespace VSTGUI {

class CBitmap;
class CFrame;

// A tab view: a strip of tab buttons (the tab bitmap holds the deselected state
// above the selected one; a button is the bitmap's width by half its height) at
// the top or the bottom, and the selected tab's page below or above it.
enum TabPosition {
  kPositionLeft = 0,
  kPositionRight,
  kPositionTop,
  kPositionBottom,
};

enum TabAlignment {
  kAlignCenter = 0,
  kAlignLeft,
  kAlignRight,
};

constexpr int32_t kTabButtonTagStart = 20000;

class CTabView : public CViewContainer, public CControlListener {
 public:
  CTabView(const CRect& size, CFrame* parent, CBitmap* tabBitmap, CBitmap* background = nullptr,
           TabPosition tabPosition = kPositionTop, int32_t style = 0);
  ~CTabView() override;

  // Adds a page (taking over the caller's reference) with a tab captioned name;
  // the first page added is shown at once. tabBitmap: the page's own button image.
  virtual bool addTab(CView* view, const char* name = nullptr, CBitmap* tabBitmap = nullptr);
  virtual bool removeTab(CView* view);
  virtual bool removeAllTabs();
  // Shows page index; false when there is no such tab.
  virtual bool selectTab(int32_t index);
  int32_t getCurrentSelectedTab() const { return currentTab; }
  int32_t getNbTabs() const { return static_cast<int32_t>(tabs.size()); }
  CView* getTabView(int32_t index) const;
  // The page rectangle: the view's own size at the origin less the tab strip.
  CRect& getTabViewSize(CRect& rect) const;

  virtual void setTabFontStyle(const CFont& font, CCoord fontSize = 12,
                               CColor selectedColor = kBlackCColor,
                               CColor deselectedColor = kWhiteCColor);
  virtual void alignTabs(TabAlignment alignment = kAlignCenter);

  // The tab buttons (tags kTabButtonTagStart + index) report here.
  void valueChanged(CControl* control) override;
  bool isTypeOf(const char* className) const override;

 protected:
  void layoutTabs();

  struct Tab {
    CView* page;
    CControl* button;
  };
  std::vector<Tab> tabs;
  int32_t currentTab = -1;
  CBitmap* tabBitmap;
  TabPosition tabPosition;
  int32_t style;
  TabAlignment alignment = kAlignCenter;
  CCoord tabWidth = 0;
  CCoord tabHeight = 0;
  CFont tabFont = kSystemFont;
  CCoord tabFontSize = 12;
  CColor tabSelectedColor = kBlackCColor;
  CColor tabDeselectedColor = kWhiteCColor;
};

}  // namespace VSTGUI
