// The editor's background, its pages, the about image and the response display's backdrop.
//
// Where the views sit (editor coordinates): the outer tab view at (4,4)-(603,154) with its tab
// strip in the top 16 rows and the global page below it at (4,20); the band tab view on that
// page at (137,20)-(462,132) of the page, its band pages 325 x 99 at the top and its tab strip
// in the 13 rows below; the response display at (5,181)-(602,378); the about hot area at
// (526,156)-(603,167). Labels are painted where the layout puts the controls they name.

#include "artwork.h"

#include <cmath>
#include <cstdio>

namespace art {

namespace {

using namespace palette;

// A one-pixel engraved line: dark above/left, light below/right.
void groove_h(cairo_t* cr, double x0, double x1, double y) {
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x0, y + 0.5);
  cairo_line_to(cr, x1, y + 0.5);
  set(cr, rgb(0x000000, 0.45));
  cairo_stroke(cr);
  cairo_move_to(cr, x0, y + 1.5);
  cairo_line_to(cr, x1, y + 1.5);
  set(cr, rgb(0xffffff, 0.06));
  cairo_stroke(cr);
}

void groove_v(cairo_t* cr, double x, double y0, double y1) {
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x + 0.5, y0);
  cairo_line_to(cr, x + 0.5, y1);
  set(cr, rgb(0x000000, 0.45));
  cairo_stroke(cr);
  cairo_move_to(cr, x + 1.5, y0);
  cairo_line_to(cr, x + 1.5, y1);
  set(cr, rgb(0xffffff, 0.06));
  cairo_stroke(cr);
}

// A recess in which the toolkit draws a white value display.
void display_well(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x - 1, y - 1, w + 2, h + 2);
  set(cr, rgb(0x000000, 0.5));
  cairo_fill(cr);
  cairo_rectangle(cr, x - 1, y + h + 1, w + 2, 1);
  set(cr, rgb(0xffffff, 0.08));
  cairo_fill(cr);
  cairo_rectangle(cr, x, y, w, h);
  set(cr, rgb(0xffffff));
  cairo_fill(cr);
}

// The frequency of a column of the response display, and its inverse, on the display's warped
// logarithmic axis: t = log10(9 log10(9 f / 22050 + 1) + 1).
double axis_position(double f) { return std::log10(9 * std::log10(9 * f / 22050 + 1) + 1); }

}  // namespace

void paint_global_page(cairo_t* cr, int w, int h) {
  // Flat: the band tab view shows this picture's top left corner behind its own tab strip,
  // so that corner must look like the page itself.
  cairo_rectangle(cr, 0, 0, w, h);
  set(cr, page);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 0, w, 1);
  set(cr, rgb(0xffffff, 0.07));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, h - 1, w, 1);
  set(cr, rgb(0x000000, 0.4));
  cairo_fill(cr);

  // Output: the Gain knob at (46,60) with its display at (47,98)-(91,112).
  label(cr, "OUTPUT", 16, 14, 98, 12, 8.5, muted, align::centre, true);
  groove_h(cr, 24, 106, 28);
  label(cr, "Gain", 36, 44, 58, 13, 11, caption);
  // No recess around the gain display: it lies in the corner the band tab strip shows.

  // Right column, beside the band tab view (which ends at x 462): the "Filters" button at
  // (582,4)-(598,20) and the menu at (509,116)-(599,130) with its caption above it.
  label(cr, "Filters", 480, 4, 96, 16, 11, caption, align::right);
  groove_h(cr, 488, 597, 28);
  label(cr, "FIR length", 470, 100, 127, 14, 11, caption, align::right);
  // The menu's field below its 12-row picture, in the field's own gradient.
  cairo_rectangle(cr, 509, 116 + 12, 90, menu_field_rows - 12);
  fill_vertical(cr, 116, 116 + menu_field_rows, menu_field_top, menu_field_bottom);
}

void paint_band_page(cairo_t* cr, int w, int h) {
  // Corners in the colour of the page behind the band tab view.
  cairo_rectangle(cr, 0, 0, w, h);
  set(cr, page);
  cairo_fill(cr);
  rounded_rect(cr, 0.5, 0.5, w - 1, h - 1, 4);
  fill_vertical(cr, 0, h, card_top, card_bottom, true);
  cairo_set_line_width(cr, 1);
  set(cr, rgb(0x15171a));
  cairo_stroke(cr);
  cairo_move_to(cr, 4, 1.5);
  cairo_line_to(cr, w - 4, 1.5);
  set(cr, rgb(0xffffff, 0.08));
  cairo_stroke(cr);

  // Knobs at x 16, 62 and 108 (38 wide) from y 40; their displays below at y 78.
  label(cr, "BAND", 12, 6, 140, 12, 8.5, muted, align::left, true);
  label(cr, "Gain", 16, 26, 38, 13, 11, caption);
  label(cr, "Freq", 62, 26, 38, 13, 11, caption);
  label(cr, "Q", 108, 26, 38, 13, 11, caption);
  display_well(cr, 13, 78, 45, 14);
  display_well(cr, 59, 78, 45, 14);
  display_well(cr, 105, 78, 45, 14);

  groove_v(cr, 172, 12, 90);

  // Mode switch at (200,42)-(240,74) with the type label below it; on button at (255,47).
  label(cr, "Mode", 200, 26, 40, 13, 11, caption);
  display_well(cr, 197, 78, 45, 14);
  label(cr, "On", 245, 26, 40, 13, 11, caption);
}

void paint_main_tab_background(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 0, 0, w, h);
  set(cr, page);
  cairo_fill(cr);
  // The tab strip: a darker bar the tab buttons stand on.
  cairo_rectangle(cr, 0, 0, w, 16);
  fill_vertical(cr, 0, 16, rgb(0x191b1f), tab_bar);
  cairo_rectangle(cr, 0, 15, w, 1);
  set(cr, rgb(0x0e0f11));
  cairo_fill(cr);
}

void paint_response_background(cairo_t* cr, int w, int h) {
  // What the response display draws itself: white, a centre line, the axis, the dB scale
  // and the frequency ticks. Only this picture's size is used, as the plot size.
  cairo_rectangle(cr, 0, 0, w, h);
  set(cr, rgb(0xffffff));
  cairo_fill(cr);
  const colour grid = rgb(0x828282);
  const int mid = h / 2;
  cairo_rectangle(cr, 34, mid, w - 34, 1);
  cairo_rectangle(cr, 34, 0, 1, h);
  set(cr, grid);
  cairo_fill(cr);

  const int step = 2 + (h - 8) / 9;
  for (int n = 0; n < 9; ++n) {
    char s[16];
    std::snprintf(s, sizeof s, "%i dB", 20 - 5 * n);
    text(cr, s, 0, 2 + n * step, 32, 8, 10, rgb(0x5a5a5a), align::right);
  }
  const int ticks[] = {100,  200,  300,  400,  500,  600,  700,  800,  900,   1000,
                       2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
  for (int f : ticks) {
    const int x = 34 + static_cast<int>((w - 34) * axis_position(f));
    cairo_rectangle(cr, x, mid - 2, 1, 8);
    set(cr, grid);
    cairo_fill(cr);
    if (f == 100 || f == 1000 || f == 10000) {
      char s[16];
      if (f < 1000)
        std::snprintf(s, sizeof s, "%i Hz", f);
      else
        std::snprintf(s, sizeof s, "%i kHz", f / 1000);
      text(cr, s, x - 15, mid + 8, 30, 10, 10, rgb(0x5a5a5a));
    }
  }
}

void paint_splash(cairo_t* cr, int w, int h) {
  // Upper part: the name on a dark panel. Lower part: light, for the two lines of text the
  // about view writes in black at 12 and 24 pixels above the bottom.
  const int split = 66;
  cairo_rectangle(cr, 0, 0, w, split);
  fill_vertical(cr, 0, split, rgb(0x343941), rgb(0x1e2125));
  cairo_rectangle(cr, 0, split, w, h - split);
  fill_vertical(cr, split, h, rgb(0xeef0f2), rgb(0xdadde1));
  cairo_rectangle(cr, 0, split - 2, w, 2);
  set(cr, green_deep);
  cairo_fill(cr);

  label(cr, "Tessary", 14, 8, 200, 34, 30, rgb(0xf0f2f5), align::left, true);
  label(cr, "Vanta Edition", 16, 42, 200, 14, 12, green, align::left);

  // A small response curve on the right, in the display's colours.
  const double x0 = 200, x1 = w - 16, yc = 26;
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x0, yc + 0.5);
  cairo_line_to(cr, x1, yc + 0.5);
  set(cr, rgb(0x828282, 0.6));
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i <= 120; ++i) {
    const double t = i / 120.0;
    // A low cut, a boost, a notch and a high shelf.
    const double up = -10 / (1 + std::exp((t - 0.12) / 0.04)) +
                      8 * std::exp(-std::pow((t - 0.42) / 0.08, 2)) -
                      6 * std::exp(-std::pow((t - 0.7) / 0.06, 2)) + 5 / (1 + std::exp(-(t - 0.88) / 0.03));
    const double yy = yc - up;
    if (i == 0)
      cairo_move_to(cr, x0 + (x1 - x0) * t, yy);
    else
      cairo_line_to(cr, x0 + (x1 - x0) * t, yy);
  }
  set(cr, green);
  cairo_stroke(cr);
  label(cr, "five-band linear-phase equaliser", 150, 44, w - 166, 12, 10, muted, align::right);

  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_set_line_width(cr, 1);
  set(cr, rgb(0x0c0d0f));
  cairo_stroke(cr);
}

void paint_background(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 0, 0, w, h);
  fill_vertical(cr, 0, h, backdrop_top, backdrop_bottom);

  // The outer tab view's area with a shadow line around it, and its pictures as they lie.
  cairo_rectangle(cr, 3, 3, 601, 152);
  set(cr, rgb(0x000000, 0.5));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 4, 4);
  cairo_rectangle(cr, 0, 0, 599, 150);
  cairo_clip(cr);
  paint_main_tab_background(cr, 599, 196);
  cairo_translate(cr, 0, 16);
  paint_global_page(cr, 599, 134);
  cairo_translate(cr, 137, 20);
  paint_band_page(cr, 325, 99);
  cairo_restore(cr);

  // Between the tabs and the response display: the name, and the about hot area.
  label(cr, "Tessary", 10, 157, 120, 22, 16, rgb(0xe6e9ed), align::left, true);
  label(cr, "Vanta Edition", 86, 159, 120, 20, 10, green, align::left);
  label(cr, "five-band linear-phase equaliser", 170, 159, 260, 20, 10, muted, align::centre);
  cairo_arc(cr, 566.5, 161.5, 4.5, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1);
  set(cr, muted);
  cairo_stroke(cr);
  text(cr, "i", 562, 156, 9, 11, 8, muted, align::centre, true);
  label(cr, "About", 572, 156, 30, 11, 9.5, muted, align::right);

  // The response display's well.
  cairo_rectangle(cr, 4, 180, 599, 199);
  set(cr, rgb(0x000000, 0.6));
  cairo_fill(cr);
  cairo_rectangle(cr, 4, 379, 599, 1);
  set(cr, rgb(0xffffff, 0.07));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 5, 181);
  paint_response_background(cr, 597, 197);
  cairo_restore(cr);
}

}  // namespace art
