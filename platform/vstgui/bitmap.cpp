// CBitmap: images from the resource table, on cairo.
#include "bitmap.h"

#include <cairo.h>

#include <cstring>

#include "draw_context.h"
#include "image_decode.h"
#include "toolkit_internal.h"

namespace VSTGUI {
namespace {

// Copies the pixels unconverted, so they must already be in cairo's ARGB32 layout. The caller owns
// the result; null means cairo could not make the image.
cairo_surface_t* surfaceFromImage(const detail::decoded_image& image) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  // cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // cairo requires a flush before its pixels are touched directly and mark_dirty after they are
  // written.
  cairo_surface_flush(s);
  unsigned char* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Row by row, because cairo's stride may be wider than width * 4.
  for (int32_t y = 0; y < image.height; ++y)
    std::memcpy(base + static_cast<size_t>(y) * stride, image.pixels.data() + static_cast<size_t>(y) * image.width,
                static_cast<size_t>(image.width) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

CBitmap::CBitmap(int32_t id) : resourceID(id) {
  detail::decoded_image image;
  bool ok = false;
  if (const vstgui_resource* r = findResource(id, "PNG"))
    ok = detail::decode_png(r->data, r->size, image, nullptr);
  // Reached when the PNG is missing and also when it does not decode.
  if (!ok) {
    if (const vstgui_resource* r = findResource(id, "BMP"))
      ok = detail::decode_bmp(r->data, r->size, image, nullptr);
  }
  if (!ok) return;
  surface = surfaceFromImage(image);
  // The size is set only together with a surface, so a failed load stays 0 x 0.
  if (surface) {
    width = image.width;
    height = image.height;
  }
}

CBitmap::CBitmap(CCoord w, CCoord h) {
  // Refused sizes leave the bitmap empty. An accepted one starts fully transparent, since cairo
  // clears new images.
  if (w <= 0 || h <= 0 || w > detail::kMaxImageSide || h > detail::kMaxImageSide) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface = s;
  width = w;
  height = h;
}

CBitmap::~CBitmap() {
  if (keyed) cairo_surface_destroy(keyed);
  if (surface) cairo_surface_destroy(surface);
}

void CBitmap::setTransparentColor(const CColor color) {
  if (color == transparentColor) return;
  transparentColor = color;
  // The cached copy was made for the old colour; the next drawTransparent builds a new one.
  if (keyed) {
    cairo_surface_destroy(keyed);
    keyed = nullptr;
  }
}

CColor CBitmap::getPixel(CCoord x, CCoord y) const {
  if (!surface || x < 0 || y < 0 || x >= width || y >= height) return CColor{0, 0, 0, 0};
  cairo_surface_flush(surface);
  const unsigned char* base = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint32_t px;
  std::memcpy(&px, base + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
  return unpackPixel(px);
}

// Returns the copy with the key colour cleared, made on first use and kept. The bitmap owns the
// result, so callers must not destroy it. If the copy cannot be made, the plain surface is
// returned and the next call tries again.
_cairo_surface* CBitmap::transparentSurface() {
  if (keyed || !surface) return keyed ? keyed : surface;
  cairo_surface_flush(surface);
  cairo_surface_t* k = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(k) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(k);
    return surface;
  }
  cairo_surface_flush(k);
  // The key is opaque whatever alpha transparentColor has.
  const uint32_t key = packPixel(CColor{transparentColor.red, transparentColor.green,
                                     transparentColor.blue, 255});
  const unsigned char* src = cairo_image_surface_get_data(surface);
  unsigned char* dst = cairo_image_surface_get_data(k);
  const int ss = cairo_image_surface_get_stride(surface);
  const int ds = cairo_image_surface_get_stride(k);
  for (CCoord y = 0; y < height; ++y) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * ss);
    uint32_t* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * ds);
    // Only exact matches are cleared; a pixel one step away in any channel stays.
    for (CCoord x = 0; x < width; ++x) d[x] = s[x] == key ? 0u : s[x];
  }
  cairo_surface_mark_dirty(k);
  keyed = k;
  return keyed;
}

namespace {

void paintSurface(CDrawContext* context, cairo_surface_t* s, const CRect& rect, const CPoint& offset) {
  if (!context || !s || rect.isEmpty()) return;
  cairo_t* cr = context->getCairo();
  // Save and restore keep the clip, source and operator from reaching later drawing in this
  // context.
  cairo_save(cr);
  const double x = rect.left + context->offset.x;
  const double y = rect.top + context->offset.y;
  cairo_rectangle(cr, x, y, rect.getWidth(), rect.getHeight());
  cairo_clip(cr);
  // Places the image so that its pixel at offset falls on the corner of rect. With y 50 and
  // offset.y 192 the image starts at -142, and its row 192 lands on 50.
  cairo_set_source_surface(cr, s, x - offset.x, y - offset.y);
  // The filter belongs to the source pattern just set, so this must follow
  // cairo_set_source_surface.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  paintSurface(context, surface, rect, offset);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  paintSurface(context, transparentSurface(), rect, offset);
}

}  // namespace VSTGUI
