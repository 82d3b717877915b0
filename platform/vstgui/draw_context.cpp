// CDrawContext: lines, shapes, pixels and text on a cairo surface.
#include "draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolkit_internal.h"

namespace VSTGUI {

// Takes its own reference on the surface, so the caller may release its one while the context
// lives. The clip rectangle starts as the whole surface, matching a new cairo context, which is
// unclipped.
CDrawContext::CDrawContext(CFrame* frame, _cairo_surface* target)
    : frame(frame), surface(cairo_surface_reference(target)), cr(cairo_create(target)) {
  surfaceWidth = cairo_image_surface_get_width(target);
  surfaceHeight = cairo_image_surface_get_height(target);
  clipRect = CRect(0, 0, surfaceWidth, surfaceHeight);
  fontSizePx = fontSize(font);
}

CDrawContext::~CDrawContext() {
  // Drops this context's references only; the surface survives if someone else still holds one.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void CDrawContext::setClipRect(const CRect& clip) {
  clipRect = clip;
  // Stored in surface coordinates, so a later change of offset does not move the clip. With offset
  // 10, a left edge of 5 is kept as 15; once the offset is 12, getClipRect reports 3.
  clipRect.offset(offset.x, offset.y);
  applyClip();
}

CRect& CDrawContext::getClipRect(CRect& clip) const {
  clip = clipRect;
  clip.offset(-offset.x, -offset.y);
  return clip;
}

void CDrawContext::resetClipRect() {
  clipRect = CRect(0, 0, surfaceWidth, surfaceHeight);
  applyClip();
}

void CDrawContext::applyClip() {
  // Cairo can only shrink a clip by intersection, so the old one must be reset before a larger or
  // different one can apply.
  cairo_reset_clip(cr);
  cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.getWidth(), clipRect.getHeight());
  cairo_clip(cr);
}

// Changes the cairo state for good, so callers wrap it in save and restore. It leaves the frame
// colour as source; a fill has to set its own colour afterwards.
void CDrawContext::strokeSetup() {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  if (lineStyle == kLineOnOffDash) {
    const double dash[2] = {1.0 * lineWidth, 1.0 * lineWidth};
    cairo_set_dash(cr, dash, 2, 0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  setSourceColor(cr, frameColor);
}

// Lines run between pixel centres; like the platform's own line drawing the end
// pixel is left out, so that joined lines do not paint their joints twice.
void CDrawContext::moveTo(const CPoint& point) { penLoc = point; }

void CDrawContext::lineTo(const CPoint& point) {
  cairo_save(cr);
  strokeSetup();
  // An odd width is centred on the middle of a pixel, an even one on the border between two: width
  // 1 at y = 3 runs along 3.5 and covers row 3.
  const double half = (lineWidth % 2) ? 0.5 : 0.0;
  cairo_move_to(cr, penLoc.x + offset.x + half, penLoc.y + offset.y + half);
  cairo_line_to(cr, point.x + offset.x + half, point.y + offset.y + half);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The pen is kept without the offset, so consecutive calls join up, as polyLine relies on.
  penLoc = point;
}

void CDrawContext::drawLines(const CPoint* points, int32_t numberOfLines) {
  if (!points) return;
  for (int32_t i = 0; i < numberOfLines; ++i) {
    // Each line takes two points, so the array must hold 2 * numberOfLines entries.
    moveTo(points[2 * i]);
    lineTo(points[2 * i + 1]);
  }
}

void CDrawContext::polyLine(const CPoint* points, int32_t numberOfPoints) {
  if (!points || numberOfPoints < 1) return;
  moveTo(points[0]);
  for (int32_t i = 1; i < numberOfPoints; ++i) lineTo(points[i]);
}

void CDrawContext::drawPolygon(const CPoint* points, int32_t numberOfPoints, const CDrawStyle drawStyle) {
  if (!points || numberOfPoints < 2) return;
  cairo_save(cr);
  strokeSetup();
  for (int32_t i = 0; i < numberOfPoints; ++i) {
    const double x = points[i].x + offset.x + 0.5, y = points[i].y + offset.y + 0.5;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  if (drawStyle != kDrawStroked) {
    setSourceColor(cr, fillColor);
    if (drawStyle == kDrawFilledAndStroked) {
      // Keeps the path for the stroke that follows; a plain fill would consume it. The outline is
      // drawn last and lies over the fill.
      cairo_fill_preserve(cr);
      setSourceColor(cr, frameColor);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  } else {
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void CDrawContext::fillRect(const CRect& rect) {
  if (rect.isEmpty()) return;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  setSourceColor(cr, fillColor);
  cairo_rectangle(cr, rect.left + offset.x, rect.top + offset.y, rect.getWidth(), rect.getHeight());
  cairo_fill(cr);
  cairo_restore(cr);
}

// A stroked rectangle is the outline of its outermost pixels (left..right-1, top..bottom-1).
void CDrawContext::drawRect(const CRect& rect, const CDrawStyle drawStyle) {
  if (rect.isEmpty()) return;
  if (drawStyle != kDrawStroked) fillRect(rect);
  if (drawStyle == kDrawFilled) return;
  cairo_save(cr);
  strokeSetup();
  // Moves the path inwards by half the line so the stroke stays within the rectangle. For 0..10
  // and width 1 it runs from 0.5 to 9.5, covering pixels 0 to 9.
  const double inset = lineWidth / 2.0;
  cairo_rectangle(cr, rect.left + offset.x + inset, rect.top + offset.y + inset,
                  rect.getWidth() - lineWidth, rect.getHeight() - lineWidth);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void CDrawContext::drawEllipse(const CRect& rect, const CDrawStyle drawStyle) {
  if (rect.isEmpty()) return;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_width(cr, lineWidth);
  cairo_translate(cr, rect.left + offset.x + rect.getWidth() / 2.0,
                  rect.top + offset.y + rect.getHeight() / 2.0);
  // A unit circle is scaled into the ellipse: a 20 by 10 rectangle scales by 10 and 5.
  cairo_scale(cr, rect.getWidth() / 2.0, rect.getHeight() / 2.0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // The path is not part of the saved state and survives this restore, while the scale is undone.
  // Stroking under the scale would give a line of uneven thickness.
  cairo_restore(cr);
  cairo_save(cr);
  if (drawStyle != kDrawStroked) {
    setSourceColor(cr, fillColor);
    cairo_fill_preserve(cr);
  }
  if (drawStyle != kDrawFilled) {
    cairo_set_line_width(cr, lineWidth);
    setSourceColor(cr, frameColor);
    cairo_stroke(cr);
  }
  // A fill without a stroke leaves its preserved path behind, which would become part of the next
  // shape.
  cairo_new_path(cr);
  cairo_restore(cr);
}

void CDrawContext::drawPoint(const CPoint& point, CColor color) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  setSourceColor(cr, color);
  cairo_rectangle(cr, point.x + offset.x, point.y + offset.y, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

CColor CDrawContext::getPoint(const CPoint& point) {
  const CCoord x = point.x + offset.x, y = point.y + offset.y;
  // This check must precede the read below, which addresses the pixel memory directly.
  if (x < 0 || y < 0 || x >= surfaceWidth || y >= surfaceHeight) return CColor{0, 0, 0, 0};
  // Pending drawing must reach the pixel memory before it is read.
  cairo_surface_flush(surface);
  const unsigned char* base = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint32_t px;
  std::memcpy(&px, base + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
  // In this format the top byte is unused and undefined, so it is set to opaque.
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) px |= 0xFF000000u;
  return unpackPixel(px);
}

void CDrawContext::setFont(CFont fontID, const CCoord& size, int32_t style) {
  font = fontID;
  fontSizePx = size > 0 ? size : fontSize(fontID);
  // Style 0 is a real style and clears bold, italic and underline; only a negative one keeps the
  // current faces.
  if (style >= 0) fontStyle = style;
}

CCoord CDrawContext::getStringWidth(const char* string) {
  if (!string || !*string) return 0;
  cairo_save(cr);
  selectFont(cr, font, fontSizePx, fontStyle);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, string, &ext);
  cairo_restore(cr);
  // Uses the advance, which counts trailing spaces, unlike the inked width. Rounding up, 30.2 to
  // 31, keeps a rectangle of this width from cutting the text.
  return static_cast<CCoord>(std::ceil(ext.x_advance));
}

void CDrawContext::drawString(const char* string, const CRect& rect, const short opaque,
                              const CHoriTxtAlign hAlign) {
  if (rect.isEmpty()) return;
  // Comes before the test for an empty string, so an opaque empty text still clears its rectangle.
  if (opaque) fillRect(rect);
  if (!string || !*string) return;
  cairo_save(cr);
  cairo_rectangle(cr, rect.left + offset.x, rect.top + offset.y, rect.getWidth(), rect.getHeight());
  // Intersects with the current clip, and the restore at the end brings that one back. Text too
  // wide for the rectangle is cut off, at both ends when centred.
  cairo_clip(cr);
  selectFont(cr, font, fontSizePx, fontStyle);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, string, &te);
  double x = rect.left + offset.x;
  if (hAlign == kCenterText)
    x += (rect.getWidth() - te.x_advance) / 2.0;
  else if (hAlign == kRightText)
    x += rect.getWidth() - te.x_advance;
  // Centres the font's line height, not the glyphs, so the baseline is the same for every string.
  // With height 20, ascent 9 and descent 3 it lies 4 + 9 = 13 below the top.
  const double y = rect.top + offset.y + (rect.getHeight() - (fe.ascent + fe.descent)) / 2.0 + fe.ascent;
  x = std::round(x);
  const double baseline = std::round(y);
  setSourceColor(cr, fontColor);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, string);
  if (fontStyle & kUnderlineFace) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    // The half pixel puts the one-pixel underline exactly on the row below the baseline row.
    cairo_move_to(cr, x, baseline + 1.5);
    cairo_line_to(cr, x + te.x_advance, baseline + 1.5);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace VSTGUI
