// The image-strip display. It draws on the window thread the image for a value
// that any thread may set (control.h); it takes no mouse input and remembers its
// strip bitmap.
#pragma once

#include <cstdint>

#include "control.h"
#include "geometry.h"

namespace VSTGUI {

class CBitmap;

// Shows one image of a strip by value; takes no mouse input.
class CMovieBitmap : public CControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
               CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  CMovieBitmap(const CMovieBitmap& other) = default;

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CMovieBitmap(*this); }
  int32_t getImageIndex() const;

 protected:
  int32_t subPixmaps;
  CCoord heightOfOneImage;
  CPoint offset;
};

}  // namespace VSTGUI
