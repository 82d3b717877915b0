// Helpers shared by the toolkit's sources.
#pragma once

#include <cairo.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "color.h"
#include "font.h"
#include "geometry.h"
#include "resource_table.h"

namespace VSTGUI {

// isTypeOf's test of one class name (a null name matches none).
inline bool named(const char* className, const char* name) {
  return className && std::strcmp(className, name) == 0;
}

// Values compared bit for bit: a NaN equals itself, and -0 differs from +0.
inline bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Index of the image for normalised value v of n images: round(v * (n - 1)).
inline int32_t imageFor(float v, int32_t n) {
  if (n <= 1) return 0;
  const int32_t i = static_cast<int32_t>(v * static_cast<float>(n - 1) + 0.5f);
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// A colour as a premultiplied ARGB32 pixel, and such a pixel as a colour (straight alpha).
inline uint32_t packPixel(CColor c) {
  const uint32_t a = c.alpha;
  auto pm = [a](uint32_t v) { return a == 255 ? v : (v * a + 127) / 255; };
  return (a << 24) | (pm(c.red) << 16) | (pm(c.green) << 8) | pm(c.blue);
}

inline CColor unpackPixel(uint32_t px) {
  const uint32_t a = px >> 24;
  if (a == 0) return CColor{0, 0, 0, 0};
  auto un = [a](uint32_t v) { return static_cast<uint8_t>(a == 255 ? v : (v * 255 + a / 2) / a); };
  return CColor{un((px >> 16) & 0xFF), un((px >> 8) & 0xFF), un(px & 0xFF), static_cast<uint8_t>(a)};
}

inline void setSourceColor(cairo_t* cr, const CColor& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Selects font, size and style on cr (no context needed, e.g. to measure text).
void selectFont(cairo_t* cr, CFont font, CCoord size, int32_t style);

// The width of string in the font, measured on a scratch surface.
CCoord measureString(const char* string, CFont font, CCoord size, int32_t style = kNormalFace);

// The resource of that id and type ("PNG", "BMP") in the table handed over, or null.
const vstgui_resource* findResource(int id, const char* type);

}  // namespace VSTGUI
