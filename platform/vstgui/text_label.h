// The text label: its text may be set from any thread, under a lock of its own,
// and is drawn on the window thread.
#pragma once

#include <mutex>
#include <string>

#include "param_display.h"

namespace VSTGUI {

class CBitmap;

// A display of a fixed text (at most kParamDisplayTextSize - 1 bytes). setText is
// safe from any thread and allocates nothing, so a host's audio thread may call it.
class CTextLabel : public CParamDisplay {
 public:
  CTextLabel(const CRect& size, const char* txt = nullptr, CBitmap* background = nullptr,
             int32_t style = 0);
  CTextLabel(const CTextLabel& other);

  virtual void setText(const char* txt);
  std::string getText() const;
  std::string getDisplayText() const override { return getText(); }

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CTextLabel(*this); }

 private:
  mutable std::mutex textLock;
  char text[kParamDisplayTextSize] = {};
};

}  // namespace VSTGUI
