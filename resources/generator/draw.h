// Drawing vocabulary of the artwork generator: a cairo image surface of one picture and
// the few shapes, gradients and texts the artwork is made of.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace art {

struct colour {
  double r, g, b, a;
};

// 0xRRGGBB with an alpha of 0..1.
constexpr colour rgb(uint32_t hex, double alpha = 1.0) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
}

constexpr colour with_alpha(colour c, double alpha) { return {c.r, c.g, c.b, alpha}; }

// Linear blend: t = 0 gives a, t = 1 gives b.
colour mix(colour a, colour b, double t);

// One picture being drawn. Pixels start fully transparent (or black for opaque pictures,
// which are expected to paint every pixel).
class canvas {
 public:
  canvas(int width, int height, bool opaque);
  ~canvas();
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool opaque() const { return opaque_; }

  // Rows top to bottom, 4 bytes a pixel, red, green, blue, alpha, not premultiplied.
  std::vector<uint8_t> rgba() const;

 private:
  int width_, height_;
  bool opaque_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

enum class align { left, centre, right };

void set(cairo_t* cr, colour c);
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path with a vertical gradient from top (at y0) to bottom (at y1).
void fill_vertical(cairo_t* cr, double y0, double y1, colour top, colour bottom, bool preserve = false);

// One line of text, vertically centred in the box. Size is the font's pixel size.
void text(cairo_t* cr, const char* s, double x, double y, double w, double h, double size, colour c,
          align a = align::centre, bool bold = false);

// An engraved text: a one-pixel dark shadow under the text, as printed on a panel.
void label(cairo_t* cr, const char* s, double x, double y, double w, double h, double size, colour c,
           align a = align::centre, bool bold = false);

// A round lamp lens with its bezel; glow 0 is dark, 1 fully lit.
void lamp(cairo_t* cr, double cx, double cy, double radius, colour lit, double glow);

// Releases what cairo and fontconfig keep for the whole process (so leak checkers stay quiet).
void release_font_caches();

}  // namespace art
