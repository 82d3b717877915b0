// COptionMenu and its open entry list.
#include "option_menu.h"

#include <algorithm>
#include <cstdio>

#include "bitmap.h"
#include "draw_context.h"
#include "frame.h"
#include "toolkit_internal.h"

namespace VSTGUI {

// The open entry list: a modal view over the whole frame that draws the list
// below (or above) the menu; a press in the list chooses, elsewhere cancels.
class COptionMenuPopup : public CView {
 public:
  // The view's own size is the whole frame and list is just the part it paints, so presses beside
  // the list arrive here too and can cancel it. menu is a plain pointer without a reference; the
  // menu closes this view in its destructor.
  COptionMenuPopup(COptionMenu* menu, const CRect& frameRect, const CRect& list, CCoord entryHeight)
      : CView(frameRect), menu(menu), list(list), entryHeight(entryHeight) {}

  void draw(CDrawContext* context) override {
    const CFont font = menu->getFont();
    context->setFillColor(menu->listBack);
    context->fillRect(list);
    context->setLineWidth(1);
    context->setFrameColor(kBlackCColor);
    context->drawRect(list);
    context->setFont(font);
    const int32_t current = menu->getCurrent();
    // Off the list, hover is -1 and the chosen entry is highlighted instead; when nothing valid is
    // chosen either, this is -1 and no row matches.
    const int32_t highlighted = hover >= 0 ? hover : current;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
      const CRect r = entryRect(i);
      const bool selected = i == highlighted;
      if (selected) {
        context->setFillColor(menu->listSelBack);
        context->fillRect(r);
      }
      const CColor textColor = selected ? menu->listSelText : menu->listText;
      const bool checked = ((menu->getStyle() & kCheckStyle) && i == current) || menu->isCheckEntry(i);
      if (checked) {
        // A tick in the left margin.
        const CCoord x = r.left + 3, y = r.top + r.getHeight() / 2;
        // For a row with left 101, top 51 and height 16, x is 104 and y is 59, so the tick runs
        // (104,59), (106,62), (111,56) and ends before the text, which starts at 115.
        const CPoint tick[3] = {CPoint(x, y), CPoint(x + 2, y + 3), CPoint(x + 7, y - 3)};
        context->setFrameColor(textColor);
        context->setLineWidth(2);
        context->polyLine(tick, 3);
        context->setLineWidth(1);
      }
      CRect textRect = r;
      textRect.left += kTextMargin;
      textRect.right -= 4;
      context->setFontColor(textColor);
      context->drawString(menu->entries[static_cast<size_t>(i)].text.c_str(), textRect, false, kLeftText);
    }
  }

  CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override {
    remember();  // choosing closes the list, which releases this view
    if (list.pointInside(where))
      menu->chooseEntry(indexAt(where));
    else
      menu->closeMenu();
    // This may delete the view, so no member may be touched after it.
    forget();
    return kMouseEventHandled;
  }

  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override {
    const int32_t h = list.pointInside(where) ? indexAt(where) : -1;
    if (h != hover) {
      hover = h;
      invalid();
    }
    return kMouseEventHandled;
  }

  // The choice is made on the press; releases and the wheel are consumed here while the list is
  // open.
  CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return true; }

  static constexpr CCoord kTextMargin = 14;

 private:
  // Rows lie inside the one-pixel border. With list.top 50 and entryHeight 16, entry 0 spans y 51
  // to 67 and entry 2 spans 83 to 99.
  CRect entryRect(int32_t i) const {
    return CRect(list.left + 1, list.top + 1 + i * entryHeight, list.right - 1,
                 list.top + 1 + (i + 1) * entryHeight);
  }
  int32_t indexAt(const CPoint& where) const {
    // The border belongs to no row, so the result is clamped. With three rows of 16 and list.top
    // 50, y 99 gives 48 / 16 = 3, which becomes entry 2.
    const int32_t i = (where.y - list.top - 1) / entryHeight;
    return std::clamp(i, 0, menu->getNbEntries() - 1);
  }

  COptionMenu* menu;
  CRect list;
  CCoord entryHeight;
  int32_t hover = -1;
};

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* bgWhenClick, int32_t style)
    : CParamDisplay(size, background, style), bgWhenClick(bgWhenClick) {
  // The CParamDisplay constructor passes on no listener and the tag -1, so both are set here.
  this->listener = listener;
  this->tag = tag;
  vmin = 0.f;
  vmax = 0.f;
  defaultValue = 0.f;
  if (bgWhenClick) bgWhenClick->remember();
}

// The popup is left out, so a copy starts closed even when the source is open. The fields are
// listed by hand: one added to the class must be added here too, or copies fall back to its
// default.
COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other),
      entries(other.entries),
      bgWhenClick(other.bgWhenClick),
      listBack(other.listBack),
      listText(other.listText),
      listSelBack(other.listSelBack),
      listSelText(other.listSelText) {
  if (bgWhenClick) bgWhenClick->remember();
}

COptionMenu::~COptionMenu() {
  closeMenu();
  if (bgWhenClick) bgWhenClick->forget();
}

bool COptionMenu::addEntry(const char* txt, int32_t index) {
  if (!txt) return false;
  // An index equal to the number of entries is accepted and appends, just as -1 does.
  if (index < -1 || index > getNbEntries()) return false;
  Entry e;
  e.text = txt;
  if (index == -1)
    entries.push_back(e);
  else
    entries.insert(entries.begin() + index, e);
  // The value is an entry index, so the range follows the list: four entries give a maximum of 3.
  vmax = static_cast<float>(getNbEntries() - 1);
  invalid();
  return true;
}

bool COptionMenu::removeEntry(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return false;
  entries.erase(entries.begin() + index);
  vmax = static_cast<float>(getNbEntries() > 0 ? getNbEntries() - 1 : 0);
  invalid();
  return true;
}

bool COptionMenu::removeAllEntry() {
  entries.clear();
  vmax = 0.f;
  invalid();
  return true;
}

// The caller's buffer must hold kParamDisplayTextSize bytes; longer text is cut to 255 characters
// plus the terminator. A bad index leaves an empty string in it.
bool COptionMenu::getEntry(int32_t index, char* txt) const {
  if (!txt) return false;
  if (index < 0 || index >= getNbEntries()) {
    txt[0] = 0;
    return false;
  }
  std::snprintf(txt, kParamDisplayTextSize, "%s", entries[static_cast<size_t>(index)].text.c_str());
  return true;
}

std::string COptionMenu::getEntry(int32_t index) const {
  if (index < 0 || index >= getNbEntries()) return std::string();
  return entries[static_cast<size_t>(index)].text;
}

// Sets the value without calling valueChanged(), unlike chooseEntry().
bool COptionMenu::setCurrent(int32_t index, bool) {
  if (index < 0 || index >= getNbEntries()) return false;
  setValue(static_cast<float>(index));
  invalid();
  return true;
}

int32_t COptionMenu::getCurrent() const {
  const float v = getValue();
  // The negated test also catches NaN. With three entries, 2.0 gives 2 while 3.0 gives -1, and an
  // empty menu gives -1 for every value; getDisplayText() then yields an empty string.
  if (!(v >= 0.f) || v >= static_cast<float>(getNbEntries())) return -1;
  return static_cast<int32_t>(v);
}

bool COptionMenu::checkEntry(int32_t index, bool checked) {
  if (index < 0 || index >= getNbEntries()) return false;
  entries[static_cast<size_t>(index)].checked = checked;
  invalid();
  return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const {
  return index >= 0 && index < getNbEntries() && entries[static_cast<size_t>(index)].checked;
}

void COptionMenu::setEntryColors(CColor background, CColor text, CColor selectedBackground,
                                 CColor selectedText) {
  listBack = background;
  listText = text;
  listSelBack = selectedBackground;
  listSelText = selectedText;
}

std::string COptionMenu::getDisplayText() const { return getEntry(getCurrent()); }

void COptionMenu::draw(CDrawContext* context) {
  // drawText() paints whatever pBackground points to, so the open-state bitmap is lent to it for
  // this one call. No reference is taken, hence the normal pointer must be put back.
  if (popup && bgWhenClick) {
    CBitmap* normal = pBackground;
    pBackground = bgWhenClick;
    drawText(context, getDisplayText().c_str());
    pBackground = normal;
  } else {
    drawText(context, getDisplayText().c_str());
  }
}

bool COptionMenu::openMenu() {
  CFrame* frame = getFrame();
  if (!frame || popup || entries.empty()) return false;
  const CCoord frameW = frame->getWidth(), frameH = frame->getHeight();
  // A font size of 12 gives rows of 16; sizes below 8 still get rows of 12.
  const CCoord entryHeight = std::max<CCoord>(fontSize(fontID_) + 4, 12);
  CCoord width = size.getWidth();
  for (const Entry& e : entries)
    width = std::max(width, measureString(e.text.c_str(), fontID_, 0) + COptionMenuPopup::kTextMargin + 8);
  const CCoord height = entryHeight * getNbEntries() + 2;

  // The menu's rectangle is in its parent's coordinates, but the modal view covers the frame, so
  // the corner is converted first.
  CPoint below(size.left, size.bottom);
  localToFrame(below);
  CRect list(below.x, below.y, below.x + width, below.y + height);
  // Flips the list above the menu when it would pass the frame's bottom. With below.y 190, a menu
  // 20 high, a list 50 high and a frame of 200, the list moves to 120 and ends at 170, the menu's
  // top edge.
  if (list.bottom > frameH) list.offset(0, (below.y - size.getHeight() - height) - list.top);
  if (list.top < 0) list.offset(0, -list.top);
  if (list.right > frameW) list.offset(frameW - list.right, 0);
  // The left edge is corrected last, so a list wider than the frame starts at 0 and is cut on the
  // right.
  if (list.left < 0) list.offset(-list.left, 0);

  auto* view = new COptionMenuPopup(this, CRect(0, 0, frameW, frameH), list, entryHeight);
  // When the frame refuses the view, dropping the creation reference deletes it, and popup stays
  // null so that the menu still counts as closed.
  if (!frame->setModalView(view)) {
    view->forget();
    return false;
  }
  popup = view;
  invalid();
  return true;
}

void COptionMenu::closeMenu() {
  if (!popup) return;
  CView* view = popup;
  // Cleared before the frame is called, so a nested closeMenu() returns at once and the reference
  // is dropped a single time.
  popup = nullptr;
  CFrame* frame = getFrame();
  // The frame is left alone if it is showing some other modal view by now.
  if (frame && frame->getModalView() == view) frame->setModalView(nullptr);
  view->forget();
  invalid();
}

void COptionMenu::chooseEntry(int32_t index) {
  // The list closes even for a bad index. This can release the popup that made the call, which is
  // why its onMouseDown() holds a reference to itself.
  closeMenu();
  if (index < 0 || index >= getNbEntries()) return;
  setValue(static_cast<float>(index));
  valueChanged();
  invalid();
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  openMenu();
  return kMouseEventHandled;
}

bool COptionMenu::removed(CView* parent) {
  // Done before the base class handles the removal, because closeMenu() needs getFrame() to take
  // the list down.
  closeMenu();
  return CParamDisplay::removed(parent);
}

bool COptionMenu::isTypeOf(const char* className) const {
  return named(className, "COptionMenu") || CParamDisplay::isTypeOf(className);
}

}  // namespace VSTGUI
