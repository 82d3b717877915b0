// Helpers shared by the toolkit's sources.
#pragma once

#include <cairo.h>

#include <cstring>

#include "vstgui.h"

namespace VSTGUI {

// isTypeOf's test of one class name (a null name matches none).
inline bool named(const char* className, const char* name) {
  return className && std::strcmp(className, name) == 0;
}

// A premultiplied ARGB32 pixel as a colour (straight alpha).
CColor unpackPixel(uint32_t px);

inline void setSourceColor(cairo_t* cr, const CColor& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Selects font, size and style on cr (no context needed, e.g. to measure text).
void selectFont(cairo_t* cr, CFont font, CCoord size, int32_t style);

// The width of string in the font, measured on a scratch surface.
CCoord measureString(const char* string, CFont font, CCoord size, int32_t style = kNormalFace);

}  // namespace VSTGUI
