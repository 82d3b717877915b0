// Points and rectangles in integer pixel coordinates. Plain values: copy them
// freely, on any thread.
#pragma once

#include <cstdint>

namespace VSTGUI {

using CCoord = int32_t;

struct CPoint {
  CCoord x = 0;
  CCoord y = 0;

  CPoint() = default;
  CPoint(CCoord x, CCoord y) : x(x), y(y) {}

  CPoint& offset(CCoord dx, CCoord dy) {
    x += dx;
    y += dy;
    return *this;
  }
  CPoint& operator()(CCoord nx, CCoord ny) {
    x = nx;
    y = ny;
    return *this;
  }
  bool operator==(const CPoint&) const = default;
  bool isInside(const struct CRect& r) const;
};

// Left, top, right, bottom; right and bottom are exclusive (width = right - left).
struct CRect {
  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;

  CRect() = default;
  CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
      : left(left), top(top), right(right), bottom(bottom) {}
  CRect(const CPoint& origin, const CPoint& size)
      : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

  CRect& operator()(CCoord l, CCoord t, CCoord r, CCoord b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
    return *this;
  }
  bool operator==(const CRect&) const = default;

  CCoord getWidth() const { return right - left; }
  CCoord getHeight() const { return bottom - top; }
  CRect& setWidth(CCoord w) {
    right = left + w;
    return *this;
  }
  CRect& setHeight(CCoord h) {
    bottom = top + h;
    return *this;
  }
  CPoint getTopLeft() const { return CPoint(left, top); }
  CPoint getBottomRight() const { return CPoint(right, bottom); }
  CPoint getSize() const { return CPoint(getWidth(), getHeight()); }

  CRect& offset(CCoord x, CCoord y) {
    left += x;
    right += x;
    top += y;
    bottom += y;
    return *this;
  }
  CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  // Moves the rectangle so that its top left corner is (x, y), keeping its size.
  CRect& moveTo(CCoord x, CCoord y) {
    return offset(x - left, y - top);
  }
  CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }

  bool isEmpty() const { return right <= left || bottom <= top; }
  bool pointInside(const CPoint& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  bool rectOverlap(const CRect& r) const {
    return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
  }
  // Intersection with r (an empty rectangle when they do not overlap).
  CRect& bound(const CRect& r);
  CRect& unite(const CRect& r);
};

inline bool CPoint::isInside(const CRect& r) const { return r.pointInside(*this); }

}  // namespace VSTGUI
