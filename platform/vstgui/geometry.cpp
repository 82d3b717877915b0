// The rectangle operations that are not one line.
#include "geometry.h"

#include <algorithm>

namespace VSTGUI {

CRect& CRect::bound(const CRect& r) {
  left = std::max(left, r.left);
  top = std::max(top, r.top);
  right = std::min(right, r.right);
  bottom = std::min(bottom, r.bottom);
  // Sides that cross mean no overlap: 0 to 10 bound by 20 to 30 gives left 20, right 10, and right
  // becomes 20.
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  return *this;
}

CRect& CRect::unite(const CRect& r) {
  // An empty rectangle adds nothing, so its position must not stretch the result.
  if (r.isEmpty()) return *this;
  if (isEmpty()) return *this = r;
  left = std::min(left, r.left);
  top = std::min(top, r.top);
  right = std::max(right, r.right);
  bottom = std::max(bottom, r.bottom);
  return *this;
}

}  // namespace VSTGUI
