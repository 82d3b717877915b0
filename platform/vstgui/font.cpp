// The named fonts, and how text is set in them on cairo.
#include "font.h"

#include <cmath>

#include "toolkit_internal.h"

namespace VSTGUI {
namespace {

struct FontInfo {
  const char* name;
  CCoord size;
};

constexpr FontInfo kFonts[kNumStandardFonts] = {
    {"Arial", 12}, {"Arial", 18}, {"Arial", 14}, {"Arial", 12},
    {"Arial", 11}, {"Arial", 10}, {"Arial", 9},  {"Symbol", 13},
};

const FontInfo& info(CFont font) {
  const int i = static_cast<int>(font);
  return kFonts[(i >= 0 && i < kNumStandardFonts) ? i : 0];
}

}  // namespace

const char* fontName(CFont font) { return info(font).name; }
CCoord fontSize(CFont font) { return info(font).size; }

void selectFont(cairo_t* cr, CFont font, CCoord size, int32_t style) {
  cairo_select_font_face(cr, fontName(font),
                         (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // The size is the font's cell height, ascent plus descent, as the Windows font mapper reads a positive height:
  // the editors' text rectangles are laid out for it (Arial 10 fills a 10-pixel line with an em of 8.95 pixels).
  constexpr double kProbe = 1000.0;
  cairo_set_font_size(cr, kProbe);
  cairo_font_extents_t probe;
  cairo_font_extents(cr, &probe);
  const double cell = probe.ascent + probe.descent;
  const double wanted = size > 0 ? size : fontSize(font);
  cairo_set_font_size(cr, cell > 0 ? wanted * kProbe / cell : wanted);
}

CCoord measureString(const char* string, CFont font, CCoord size, int32_t style) {
  if (!string || !*string) return 0;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  selectFont(cr, font, size, style);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, string, &ext);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return static_cast<CCoord>(std::ceil(ext.x_advance));
}

}  // namespace VSTGUI
