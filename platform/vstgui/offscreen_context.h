// An offscreen image that views draw into and copy from, on the window thread.
// It owns its image; a view that keeps one between draws owns that reference.
#pragma once

#include "color.h"
#include "draw_context.h"
#include "geometry.h"

namespace VSTGUI {

class CFrame;

// An offscreen image (a cairo image surface) of width x height, cleared to the
// background colour. Throws std::runtime_error when the image cannot be made.
class COffscreenContext : public CDrawContext {
 public:
  COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                    const CColor backgroundColor = kBlackCColor);
  ~COffscreenContext() override;

  CCoord getWidth() const { return surfaceWidth; }
  CCoord getHeight() const { return surfaceHeight; }

  // Copies the image, from srcOffset on, into destRect of dest (dest's offset applies).
  void copyFrom(CDrawContext* dest, CRect destRect, CPoint srcOffset = CPoint(0, 0));
  // Writes the image as PNG; false when the file cannot be written.
  bool writePNG(const char* path) const;
};

}  // namespace VSTGUI
