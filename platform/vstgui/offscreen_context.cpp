// COffscreenContext: an image to draw into, copy from and write as PNG.
#include "offscreen_context.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit_internal.h"

namespace VSTGUI {
namespace {

cairo_surface_t* newImage(CCoord width, CCoord height) {
  // Refuses impossible sizes before cairo is asked. The exception leaves the constructor, so no
  // context of such a size exists.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
    throw std::runtime_error("Offscreen image of " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels cannot be made");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // cairo reports failure through the status of the surface it returns, not by a null pointer, and
  // that surface is released too.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw std::runtime_error("Offscreen image cannot be allocated");
  }
  return s;
}

}  // namespace

COffscreenContext::COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                                     const CColor backgroundColor)
    : CDrawContext(frame, newImage(width, height)) {
  cairo_surface_destroy(surface);  // the base holds the reference it took
  cairo_save(cr);
  // SOURCE stores the background colour with its own alpha instead of blending it; the save and
  // restore keep the operator from later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setSourceColor(cr, backgroundColor);
  cairo_paint(cr);
  cairo_restore(cr);
  fillColor = backgroundColor;
}

COffscreenContext::~COffscreenContext() = default;

void COffscreenContext::copyFrom(CDrawContext* dest, CRect destRect, CPoint srcOffset) {
  // The target rectangle is in the coordinates of dest, whose offset is added below. Its size
  // decides how much is copied.
  if (!dest || destRect.isEmpty()) return;
  cairo_surface_flush(surface);
  cairo_t* d = dest->getCairo();
  cairo_save(d);
  const double x = destRect.left + dest->offset.x, y = destRect.top + dest->offset.y;
  cairo_rectangle(d, x, y, destRect.getWidth(), destRect.getHeight());
  // The clip confines the SOURCE paint, which would otherwise also clear pixels outside the
  // rectangle.
  cairo_clip(d);
  cairo_set_operator(d, CAIRO_OPERATOR_SOURCE);
  // Places the image so that srcOffset falls on the target corner: with x = 100 and srcOffset.x =
  // 30 its left edge lies at 70, and column 30 lands on 100.
  cairo_set_source_surface(d, surface, x - srcOffset.x, y - srcOffset.y);
  cairo_pattern_set_filter(cairo_get_source(d), CAIRO_FILTER_NEAREST);
  cairo_paint(d);
  cairo_restore(d);
}

bool COffscreenContext::writePNG(const char* path) const {
  if (!path) return false;
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* base = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<unsigned char> rgba(static_cast<size_t>(surfaceWidth) * surfaceHeight * 4);
  for (CCoord y = 0; y < surfaceHeight; ++y) {
    for (CCoord x = 0; x < surfaceWidth; ++x) {
      uint32_t px;
      // Rows are found by cairo's stride, which may be larger than width * 4. The copy reads the
      // pixel as a native 32-bit value without aliasing the byte buffer.
      std::memcpy(&px, base + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
      const CColor c = unpackPixel(px);
      unsigned char* o = &rgba[(static_cast<size_t>(y) * surfaceWidth + x) * 4];
      // Writing channel by channel gives the R, G, B, A order of PNG_FORMAT_RGBA on either byte
      // order.
      o[0] = c.red;
      o[1] = c.green;
      o[2] = c.blue;
      o[3] = c.alpha;
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surfaceWidth);
  image.height = static_cast<png_uint_32>(surfaceHeight);
  image.format = PNG_FORMAT_RGBA;
  // The second 0 is the row stride, which tells libpng that the rows are packed. A file that
  // cannot be written gives false.
  const bool ok = png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace VSTGUI
