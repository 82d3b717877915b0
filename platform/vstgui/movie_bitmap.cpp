// CMovieBitmap: the strip image for the value.
#include "movie_bitmap.h"

#include "toolkit_internal.h"

namespace VSTGUI {

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {
  // Set once here, as the control only displays a value.
  setMouseEnabled(false);
}

int32_t CMovieBitmap::getImageIndex() const { return imageFor(getValueNormalized(), subPixmaps); }

void CMovieBitmap::draw(CDrawContext* context) {
  if (!pBackground) return;
  // The images are stacked downwards, so the index moves the source point by whole images: with a
  // height of 65 and offset (0, 0), index 3 starts at y = 195. The index is worked out at each
  // draw, from the value at that time.
  drawBackground(context, CPoint(offset.x, offset.y + heightOfOneImage * getImageIndex()));
}

bool CMovieBitmap::isTypeOf(const char* className) const {
  return named(className, "CMovieBitmap") || CControl::isTypeOf(className);
}

}  // namespace VSTGUI
