// CTabView and its tab buttons.
#include "tab_view.h"

#include <string>

#include "bitmap.h"
#include "draw_context.h"
#include "toolkit_internal.h"

namespace VSTGUI {

// A tab's button: the tab bitmap's upper half when deselected, the lower half
// when selected, with the caption on it. A press reports to the tab view.
class CTabButton : public CControl {
 public:
  // The tab view is passed as the listener, so valueChanged() on a button ends up in
  // CTabView::valueChanged().
  CTabButton(const CRect& size, CTabView* owner, int32_t tag, CBitmap* bitmap, const char* name)
      : CControl(size, owner, tag, bitmap), caption(name ? name : "") {}

  void setStyle(CFont f, CCoord s, CColor selected, CColor deselected) {
    font = f;
    fontSize = s;
    selectedColor = selected;
    deselectedColor = deselected;
    invalid();
  }

  void draw(CDrawContext* context) override {
    const bool selected = getValue() >= 0.5f;
    // The bitmap holds two images: with a height of 40, the deselected one starts at y 0 and the
    // selected one at y 20.
    if (pBackground) drawBackground(context, CPoint(0, selected ? pBackground->getHeight() / 2 : 0));
    if (caption.empty()) return;
    context->setFont(font, fontSize);
    context->setFontColor(selected ? selectedColor : deselectedColor);
    context->drawString(caption.c_str(), size, false, kCenterText);
  }

  CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // The button does not change its own value. It just reports, and selectTab() then sets the
    // values of all buttons, so that one alone appears selected.
    valueChanged();
    return kMouseEventHandled;
  }
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return false; }

 private:
  std::string caption;
  CFont font = kSystemFont;
  CCoord fontSize = 12;
  CColor selectedColor = kBlackCColor;
  CColor deselectedColor = kWhiteCColor;
};

CTabView::CTabView(const CRect& size, CFrame* parent, CBitmap* tabBitmap, CBitmap* background,
                   TabPosition tabPosition, int32_t style)
    : CViewContainer(size, parent, background), tabBitmap(tabBitmap), tabPosition(tabPosition), style(style) {
  if (tabBitmap) {
    tabBitmap->remember();
    tabWidth = tabBitmap->getWidth();
    // Half the height, since the bitmap stacks the two button states. These sizes also apply to
    // tabs that bring their own bitmap.
    tabHeight = tabBitmap->getHeight() / 2;
  }
}

CTabView::~CTabView() {
  removeAll(true);  // the shown page's extra reference and the buttons
  // Each page still holds the reference that addTab() took over from the caller; it is given back
  // here, after the container has let go of its children.
  for (Tab& t : tabs) t.page->forget();
  tabs.clear();
  if (tabBitmap) tabBitmap->forget();
}

// Gives the page area in the tab view's own coordinates, less the strip of buttons: a 300 x 200
// view with buttons 20 high at the top gives (0, 20) to (300, 200).
CRect& CTabView::getTabViewSize(CRect& rect) const {
  rect = CRect(0, 0, size.getWidth(), size.getHeight());
  switch (tabPosition) {
    case kPositionTop: rect.top += tabHeight; break;
    case kPositionBottom: rect.bottom -= tabHeight; break;
    case kPositionLeft: rect.left += tabWidth; break;
    case kPositionRight: rect.right -= tabWidth; break;
  }
  return rect;
}

bool CTabView::addTab(CView* view, const char* name, CBitmap* bitmap) {
  if (!view) return false;
  // A page may appear once only, because removeTab() finds tabs by their page pointer.
  for (const Tab& t : tabs)
    if (t.page == view) return false;
  const int32_t index = getNbTabs();
  // The tag encodes the tab's position; valueChanged() turns it back into an index.
  auto* button = new CTabButton(CRect(0, 0, tabWidth, tabHeight), this, kTabButtonTagStart + index,
                                bitmap ? bitmap : tabBitmap, name);
  button->setStyle(tabFont, tabFontSize, tabSelectedColor, tabDeselectedColor);
  tabs.push_back(Tab{view, button});
  addView(button);
  layoutTabs();
  // The first page shows at once, without a selection.
  if (currentTab < 0) {
    currentTab = 0;
    // The tab list keeps the caller's reference, and this extra one is for the container.
    // removeView(view, true) gives it back when the page is hidden, so a page survives being
    // switched away from.
    view->remember();
    addView(view);
    button->setValue(1.f);
  }
  return true;
}

// Drops the container's hold on the page if it is shown, then the button, then the list's own
// reference. The caller's pointer may be dangling afterwards unless the caller holds a reference
// too.
bool CTabView::removeTab(CView* view) {
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].page != view) continue;
    const bool shown = static_cast<int32_t>(i) == currentTab;
    if (shown) removeView(view, true);
    removeView(tabs[i].button, true);
    view->forget();
    tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(i));
    // The later tabs have moved down by one, so their tags must follow or a press would select the
    // wrong page.
    for (size_t j = i; j < tabs.size(); ++j) tabs[j].button->setTag(kTabButtonTagStart + static_cast<int32_t>(j));
    if (tabs.empty()) {
      currentTab = -1;
    } else if (shown) {
      // The tab that moves into the gap is shown next, or the new last one. Removing shown tab 1
      // of three shows the former tab 2, now at index 1; removing shown tab 2 shows tab 1.
      const int32_t next = static_cast<int32_t>(i < tabs.size() ? i : tabs.size() - 1);
      currentTab = next;
      tabs[static_cast<size_t>(next)].page->remember();
      addView(tabs[static_cast<size_t>(next)].page);
      for (size_t j = 0; j < tabs.size(); ++j) tabs[j].button->setValue(static_cast<int32_t>(j) == next ? 1.f : 0.f);
    } else if (static_cast<int32_t>(i) < currentTab) {
      // The shown page stays, but its index drops: with tab 2 shown, removing tab 0 makes it tab
      // 1.
      --currentTab;
    }
    layoutTabs();
    return true;
  }
  return false;
}

// Works from the back, so no remaining button needs a new tag. Whenever the shown tab goes,
// removeTab() shows its neighbour until none is left.
bool CTabView::removeAllTabs() {
  while (!tabs.empty()) removeTab(tabs.back().page);
  return true;
}

CView* CTabView::getTabView(int32_t index) const {
  if (index < 0 || index >= getNbTabs()) return nullptr;
  return tabs[static_cast<size_t>(index)].page;
}

bool CTabView::selectTab(int32_t index) {
  if (index < 0 || index >= getNbTabs()) return false;
  // Choosing the shown tab again leaves the page in place, yet the button values below are still
  // refreshed.
  if (index != currentTab) {
    if (currentTab >= 0) removeView(tabs[static_cast<size_t>(currentTab)].page, true);
    currentTab = index;
    CView* page = tabs[static_cast<size_t>(index)].page;
    page->remember();
    addView(page);
  }
  for (size_t j = 0; j < tabs.size(); ++j) tabs[j].button->setValue(static_cast<int32_t>(j) == index ? 1.f : 0.f);
  invalid();
  return true;
}

void CTabView::setTabFontStyle(const CFont& font, CCoord fontSize, CColor selectedColor,
                               CColor deselectedColor) {
  tabFont = font;
  tabFontSize = fontSize;
  tabSelectedColor = selectedColor;
  tabDeselectedColor = deselectedColor;
  // The cast holds because addTab() is where the list's buttons are made, and it makes them as
  // CTabButton. Tabs added later take the stored values instead.
  for (Tab& t : tabs)
    static_cast<CTabButton*>(t.button)->setStyle(font, fontSize, selectedColor, deselectedColor);
}

void CTabView::alignTabs(TabAlignment a) {
  alignment = a;
  layoutTabs();
}

// Must run after any change to the number of tabs or the alignment, since button positions are
// worked out from both. The strip runs along the width for top and bottom tabs, and along the
// height for left and right ones.
void CTabView::layoutTabs() {
  const CCoord n = getNbTabs();
  const bool horizontal = tabPosition == kPositionTop || tabPosition == kPositionBottom;
  const CCoord w = size.getWidth(), h = size.getHeight();
  const CCoord total = n * (horizontal ? tabWidth : tabHeight);
  const CCoord room = horizontal ? w : h;
  // In a strip of 300, three tabs of 60 take 180: centred they start at 60, right-aligned at 120.
  // For left and right tabs, kAlignRight means the bottom end. When the tabs need more than the
  // room, start is negative and the first ones begin outside the view.
  CCoord start = 0;
  if (alignment == kAlignCenter)
    start = (room - total) / 2;
  else if (alignment == kAlignRight)
    start = room - total;
  for (CCoord i = 0; i < n; ++i) {
    CRect r;
    switch (tabPosition) {
      case kPositionTop: r = CRect(start + i * tabWidth, 0, start + (i + 1) * tabWidth, tabHeight); break;
      case kPositionBottom: r = CRect(start + i * tabWidth, h - tabHeight, start + (i + 1) * tabWidth, h); break;
      case kPositionLeft: r = CRect(0, start + i * tabHeight, tabWidth, start + (i + 1) * tabHeight); break;
      case kPositionRight: r = CRect(w - tabWidth, start + i * tabHeight, w, start + (i + 1) * tabHeight); break;
    }
    tabs[static_cast<size_t>(i)].button->setViewSize(r);
  }
  invalid();
}

void CTabView::valueChanged(CControl* control) {
  if (!control) return;
  // The range test ignores controls whose tag does not belong to a present tab.
  const int32_t index = control->getTag() - kTabButtonTagStart;
  if (index >= 0 && index < getNbTabs()) selectTab(index);
}

bool CTabView::isTypeOf(const char* className) const {
  return named(className, "CTabView") || CViewContainer::isTypeOf(className);
}

}  // namespace VSTGUI
