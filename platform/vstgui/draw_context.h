// Drawing contexts, used on the window thread only: the frame makes one for each
// redraw (and for draw_to_png), and a view may keep an offscreen one between
// draws (offscreen_context.h). A context holds a reference on its cairo surface
// and owns its cairo state; it borrows the frame it was made for.
#pragma once

#include <cstdint>

#include "color.h"
#include "font.h"
#include "geometry.h"
#include "reference_counter.h"

struct _cairo;
struct _cairo_surface;

namespace VSTGUI {

class CFrame;

enum CLineStyle {
  kLineSolid = 0,
  kLineOnOffDash,
};

enum CDrawStyle {
  kDrawStroked = 0,
  kDrawFilled,
  kDrawFilledAndStroked,
};

// A drawing context on a cairo surface: the frame's window image or an offscreen
// image. Coordinates are offset by `offset` (the origin of the container whose
// children draw) and clipped to the clip rectangle (in offset coordinates).
// Lines, points and rectangles are drawn without antialiasing on whole pixels;
// text is antialiased.
class CDrawContext : public CReferenceCounter {
 public:
  // A context drawing on the given cairo surface (the context remembers it).
  CDrawContext(CFrame* frame, _cairo_surface* surface);
  ~CDrawContext() override;
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  void moveTo(const CPoint& point);
  void lineTo(const CPoint& point);
  void getLoc(CPoint& where) const { where = penLoc; }
  void drawLines(const CPoint* points, int32_t numberOfLines);  // pairs of points
  void polyLine(const CPoint* points, int32_t numberOfPoints);
  void drawPolygon(const CPoint* points, int32_t numberOfPoints,
                   const CDrawStyle drawStyle = kDrawStroked);
  void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
  // Fills the pixels left..right-1, top..bottom-1 with the fill colour.
  void fillRect(const CRect& rect);
  void drawEllipse(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
  void fillEllipse(const CRect& rect) { drawEllipse(rect, kDrawFilled); }
  void drawPoint(const CPoint& point, CColor color);
  // The pixel at point (offset applied); transparent black outside the surface.
  CColor getPoint(const CPoint& point);

  void setLineStyle(CLineStyle style) { lineStyle = style; }
  CLineStyle getLineStyle() const { return lineStyle; }
  void setLineWidth(CCoord width) { lineWidth = width < 1 ? 1 : width; }
  CCoord getLineWidth() const { return lineWidth; }

  void setFillColor(const CColor color) { fillColor = color; }
  CColor getFillColor() const { return fillColor; }
  void setFrameColor(const CColor color) { frameColor = color; }
  CColor getFrameColor() const { return frameColor; }
  void setFontColor(const CColor color) { fontColor = color; }
  CColor getFontColor() const { return fontColor; }

  // size 0 keeps the font's own size; style -1 keeps the current style.
  void setFont(CFont fontID, const CCoord& size = 0, int32_t style = -1);
  CFont getFont() const { return font; }
  CCoord getFontSize() const { return fontSizePx; }
  int32_t getFontStyle() const { return fontStyle; }
  CCoord getStringWidth(const char* string);

  // One line of text in rect, vertically centred, aligned horizontally; an
  // opaque string first fills rect with the fill colour.
  void drawString(const char* string, const CRect& rect, const short opaque = false,
                  const CHoriTxtAlign hAlign = kCenterText);

  void setClipRect(const CRect& clip);
  CRect& getClipRect(CRect& clip) const;
  void resetClipRect();

  CFrame* getFrame() const { return frame; }
  _cairo* getCairo() const { return cr; }
  _cairo_surface* getSurface() const { return surface; }
  CCoord getSurfaceWidth() const { return surfaceWidth; }
  CCoord getSurfaceHeight() const { return surfaceHeight; }

  CPoint offset;  // origin of the drawing coordinates on the surface

 protected:
  void applyClip();
  void strokeSetup();

  CFrame* frame;
  _cairo_surface* surface;
  _cairo* cr;
  CCoord surfaceWidth;
  CCoord surfaceHeight;
  CRect clipRect;
  CPoint penLoc;
  CLineStyle lineStyle = kLineSolid;
  CCoord lineWidth = 1;
  CColor fillColor = kWhiteCColor;
  CColor frameColor = kBlackCColor;
  CColor fontColor = kBlackCColor;
  CFont font = kSystemFont;
  CCoord fontSizePx = 12;
  int32_t fontStyle = kNormalFace;
};

}  // namespace VSTGUI
