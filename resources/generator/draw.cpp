/*
 * Turns drawing requests into cairo calls and turns a finished picture into plain RGBA bytes. A
 * canvas owns the surface and the context; painters draw through that context with the helpers
 * below, and rgba() then reads the surface back. The helpers share the context's state: they leave
 * their source, and some their font, behind, so callers set what they need before each stroke or
 * fill. The fill helpers consume the current path unless asked to preserve it.
 */
#include "draw.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <stdexcept>

namespace art {

colour mix(colour a, colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

canvas::canvas(int width, int height, bool opaque) : width_(width), height_(height), opaque_(opaque) {
  surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
  // cairo reports failure through the surface's status, not by a null pointer. The surface must be
  // released here, because the destructor does not run for an object whose constructor throws.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    throw std::runtime_error("cannot create an image surface");
  }
  cr_ = cairo_create(surface_);

  // Fixed text rendering, whatever the user's fontconfig says, so every run draws the same pixels.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  // This governs shapes only; text follows the font options set above.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

canvas::~canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<uint8_t> canvas::rgba() const {
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface_);
  const unsigned char* base = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  size_t o = 0;
  for (int y = 0; y < height_; ++y) {
    // Rows are stride bytes apart, which can be more than width * 4. Each pixel is one
    // native-endian 32-bit word, so the shifts below work on any byte order.
    const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = row[x];
      // RGB24 leaves the top byte undefined, so it must not be read as alpha.
      const unsigned a = opaque_ ? 255u : p >> 24;
      unsigned c[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
      // Division by alpha with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 =
      // 128. Alpha 0 is handled first to avoid dividing by zero.
      for (unsigned& v : c) {
        // cairo stores premultiplied colour; the files hold straight colour.
        v = a == 0 ? 0 : a == 255 ? v : (v * 255 + a / 2) / a;
        if (v > 255) v = 255;
      }
      out[o++] = static_cast<uint8_t>(c[0]);
      out[o++] = static_cast<uint8_t>(c[1]);
      out[o++] = static_cast<uint8_t>(c[2]);
      out[o++] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

void set(cairo_t* cr, colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starts a fresh subpath, so no line is drawn from an earlier current point to the first arc.
  // The arcs then run clockwise from the top right, and cairo joins them with the straight edges.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Colours beyond y0 and y1 continue as the nearest end colour. With preserve the path survives for
// an outline, but the gradient is still the source, so set a colour before stroking.
void fill_vertical(cairo_t* cr, double y0, double y1, colour top, colour bottom, bool preserve) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, g);
  if (preserve)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  // The context holds its own reference to the pattern; this drops only ours.
  cairo_pattern_destroy(g);
}

void text(cairo_t* cr, const char* s, double x, double y, double w, double h, double size, colour c, align a,
          bool bold) {
  // "Arial" is what the editor's own texts ask for; Liberation Sans has its metrics.
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_extents_t fe;
  // Both measurements depend on the face and size just selected, so they must follow them.
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, s, &te);
  double tx = x;
  if (a == align::centre)
    tx = x + (w - te.x_advance) / 2;
  else if (a == align::right)
    tx = x + w - te.x_advance;
  // Pixel-aligned baselines keep small text crisp.
  const double baseline = std::round(y + h / 2 + (fe.ascent - fe.descent) / 2);
  // Alignment uses the advance width, not the inked width. Text wider than its box is not clipped:
  // centred text spills over both sides.
  cairo_move_to(cr, std::round(tx), baseline);
  set(cr, c);
  cairo_show_text(cr, s);
  cairo_new_path(cr);  // showing text leaves a current point that the next arc would join
}

void label(cairo_t* cr, const char* s, double x, double y, double w, double h, double size, colour c, align a,
           bool bold) {
  // The shadow goes first so that the text proper covers it where they overlap.
  text(cr, s, x, y + 1, w, h, size, rgb(0x000000, 0.55), a, bold);
  text(cr, s, x, y, w, h, size, c, a, bold);
}

void lamp(cairo_t* cr, double cx, double cy, double radius, colour lit, double glow) {
  // Bezel: a dark ring with a light lower edge, as a lens set into the panel.
  cairo_arc(cr, cx, cy, radius + 1.5, 0, 2 * M_PI);
  cairo_pattern_t* bezel = cairo_pattern_create_linear(0, cy - radius - 1.5, 0, cy + radius + 1.5);
  cairo_pattern_add_color_stop_rgba(bezel, 0, 0.05, 0.05, 0.06, 1);
  cairo_pattern_add_color_stop_rgba(bezel, 1, 0.36, 0.38, 0.42, 1);
  cairo_set_source(cr, bezel);
  cairo_fill(cr);
  cairo_pattern_destroy(bezel);

  // Even an unlit lens keeps 22% of its lit colour, so its hue stays recognisable; glow then moves
  // the body from that shade to the full colour.
  const colour dark = mix(rgb(0x101214), lit, 0.22);
  const colour body = mix(dark, lit, glow);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_pattern_t* lens =
      cairo_pattern_create_radial(cx - radius * 0.3, cy - radius * 0.35, radius * 0.1, cx, cy, radius);
  // The highlight is 25% white when dark and 70% at full glow. Its inner circle sits up and left
  // of the centre, fading to a slightly darkened body at the rim.
  const colour hot = mix(body, rgb(0xffffff), 0.25 + 0.45 * glow);
  cairo_pattern_add_color_stop_rgba(lens, 0, hot.r, hot.g, hot.b, 1);
  cairo_pattern_add_color_stop_rgba(lens, 1, body.r * 0.8, body.g * 0.8, body.b * 0.8, 1);
  cairo_set_source(cr, lens);
  cairo_fill(cr);
  cairo_pattern_destroy(lens);

  // A small specular spot.
  cairo_arc(cr, cx - radius * 0.35, cy - radius * 0.4, radius * 0.3, 0, 2 * M_PI);
  set(cr, rgb(0xffffff, 0.18 + 0.3 * glow));
  cairo_fill(cr);
}

// cairo goes first because its cached fonts hold fontconfig objects, which must be released before
// FcFini. No canvas may be alive at this point.
void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace art
