// The option menu, opened and chosen on the window thread. While its entry list
// is open the menu owns that list and the frame shows it as its modal view;
// removing the menu from the tree closes the list. It remembers its two bitmaps
// and borrows its listener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "color.h"
#include "param_display.h"

namespace VSTGUI {

class CBitmap;

// A menu of text entries; its value is the index of the chosen entry. Closed, it
// shows the chosen entry's text; a left press opens the entry list over the frame
// (a modal view), and a press on an entry chooses it (value, listener); a press
// outside the list closes it unchanged. kCheckStyle marks the chosen entry.
class COptionMenu : public CParamDisplay {
 public:
  COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
              CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32_t style = 0);
  COptionMenu(const COptionMenu& other);
  ~COptionMenu() override;

  // Inserts txt at index (-1 appends); false for a null text or a bad index.
  virtual bool addEntry(const char* txt, int32_t index = -1);
  virtual bool removeEntry(int32_t index);
  virtual bool removeAllEntry();
  int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
  // Copies entry index's text into txt (at most kParamDisplayTextSize bytes); false when none.
  bool getEntry(int32_t index, char* txt) const;
  std::string getEntry(int32_t index) const;
  virtual bool setCurrent(int32_t index, bool countSeparator = true);
  virtual int32_t getCurrent() const;
  virtual bool checkEntry(int32_t index, bool checked);
  bool isCheckEntry(int32_t index) const;
  // Colours of the open entry list.
  void setEntryColors(CColor background, CColor text, CColor selectedBackground,
                      CColor selectedText);

  // Opens the entry list (as a left press does); false without a frame.
  bool openMenu();
  bool isMenuOpen() const { return popup != nullptr; }
  // Chooses entry index as a press on it would (closing the list).
  void chooseEntry(int32_t index);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new COptionMenu(*this); }
  std::string getDisplayText() const override;
  bool removed(CView* parent) override;

 private:
  friend class COptionMenuPopup;
  void closeMenu();

  struct Entry {
    std::string text;
    bool checked = false;
  };
  std::vector<Entry> entries;
  CBitmap* bgWhenClick;
  CView* popup = nullptr;
  CColor listBack = kWhiteCColor;
  CColor listText = kBlackCColor;
  CColor listSelBack = CColor{49, 106, 197, 255};
  CColor listSelText = kWhiteCColor;
};

}  // namespace VSTGUI
