// Bitmaps: made, drawn and changed on the window thread (the editor loads its
// artwork while it builds the view tree). A bitmap owns its cairo image; every
// view that uses one remembers it (setBackground and the constructors that take
// one), so the code that made it forgets its own reference once it has handed it
// on.
#pragma once

#include <cstdint>

#include "color.h"
#include "geometry.h"
#include "reference_counter.h"

struct _cairo_surface;

namespace VSTGUI {

class CDrawContext;

// An image: from the library's resources by id (looked up as "PNG" first, then
// as a Windows bitmap "BMP"), or a blank one of a given size. A bitmap whose
// resource is missing or malformed is empty (isLoaded false, size 0 x 0) and
// draws nothing.
class CBitmap : public CReferenceCounter {
 public:
  explicit CBitmap(int32_t resourceID);
  CBitmap(CCoord width, CCoord height);
  ~CBitmap() override;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  CCoord getWidth() const { return width; }
  CCoord getHeight() const { return height; }
  int32_t getResourceID() const { return resourceID; }
  bool isLoaded() const { return surface != nullptr; }

  // Draws the part of the image starting at offset into rect (clipped to rect),
  // blending by the image's alpha.
  void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
  // As draw, and pixels of the transparent colour (magenta unless set) are left out.
  void drawTransparent(CDrawContext* context, const CRect& rect,
                       const CPoint& offset = CPoint(0, 0));
  void setTransparentColor(const CColor color);
  CColor getTransparentColor() const { return transparentColor; }

  // The pixel at (x, y), or transparent black outside the image.
  CColor getPixel(CCoord x, CCoord y) const;
  _cairo_surface* getSurface() const { return surface; }

 private:
  _cairo_surface* transparentSurface();

  int32_t resourceID = -1;
  CCoord width = 0;
  CCoord height = 0;
  _cairo_surface* surface = nullptr;
  _cairo_surface* keyed = nullptr;
  CColor transparentColor = kMagentaCColor;
};

}  // namespace VSTGUI
