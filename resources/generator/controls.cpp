// Knob strips, switches, buttons, lamps, tabs and the menu field.
//
// Strips hold their frames top to bottom: frame i of a knob is the value i / (frames - 1),
// a button's first frame is off and its second on, a tab's first frame deselected.

#include "artwork.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

using namespace palette;

// ---- knobs --------------------------------------------------------------------------------

struct knob_style {
  colour accent;
  bool bipolar;  // the value arc starts at the top (the centre value) instead of the minimum
};

// The knob sweeps 270 degrees, from the lower left (value 0) to the lower right (value 1);
// cairo's angles grow clockwise from three o'clock.
constexpr double sweep_start = 0.75 * M_PI;
constexpr double sweep = 1.5 * M_PI;

void knob(cairo_t* cr, double size, double value, const knob_style& style) {
  const double c = size / 2;
  const double track_r = size / 2 - size * 0.075;
  const double track_w = std::max(1.6, size * 0.07);
  const double body_r = size * 0.31;
  const double angle = sweep_start + sweep * value;

  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, track_w);
  cairo_arc(cr, c, c, track_r, sweep_start, sweep_start + sweep);
  set(cr, rgb(0x0c0d0f, 0.75));
  cairo_stroke(cr);

  const double from = style.bipolar ? 1.5 * M_PI : sweep_start;
  if (std::fabs(angle - from) > 1e-9) {
    if (angle > from)
      cairo_arc(cr, c, c, track_r, from, angle);
    else
      cairo_arc_negative(cr, c, c, track_r, from, angle);
    set(cr, style.accent);
    cairo_stroke(cr);
  }

  // Drop shadow, body, rim.
  cairo_arc(cr, c, c + size * 0.03, body_r + 1, 0, 2 * M_PI);
  set(cr, rgb(0x000000, 0.45));
  cairo_fill(cr);
  cairo_arc(cr, c, c, body_r, 0, 2 * M_PI);
  fill_vertical(cr, c - body_r, c + body_r, rgb(0x6a7079), rgb(0x2a2d32), true);
  cairo_set_line_width(cr, 1);
  set(cr, rgb(0x0f1113));
  cairo_stroke(cr);

  // The cap: a slightly sunken disc with a light upper edge.
  const double cap_r = body_r * 0.74;
  cairo_arc(cr, c, c, cap_r, 0, 2 * M_PI);
  fill_vertical(cr, c - cap_r, c + cap_r, rgb(0x3a3e45), rgb(0x4d525a));
  cairo_set_line_width(cr, 0.8);
  cairo_arc(cr, c, c, body_r - 0.9, 1.15 * M_PI, 1.85 * M_PI);
  set(cr, rgb(0xffffff, 0.16));
  cairo_stroke(cr);

  // Pointer from near the centre to the rim.
  cairo_set_line_width(cr, std::max(1.4, size * 0.055));
  const double dx = std::cos(angle), dy = std::sin(angle);
  cairo_move_to(cr, c + dx * body_r * 0.3, c + dy * body_r * 0.3);
  cairo_line_to(cr, c + dx * (body_r - 1.6), c + dy * (body_r - 1.6));
  set(cr, rgb(0xf2f4f6));
  cairo_stroke(cr);
}

void knob_strip(cairo_t* cr, int w, int h, const knob_style& style) {
  const int frames = h / w;
  for (int i = 0; i < frames; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 0, i * w);
    cairo_rectangle(cr, 0, 0, w, w);
    cairo_clip(cr);
    knob(cr, w, frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0, style);
    cairo_restore(cr);
  }
}

// ---- mode switches ------------------------------------------------------------------------

enum class shape { peak, low_cut, low_shelf, high_cut, high_shelf };

// The filter's magnitude over 0..1 of the icon's width, 0 the centre line, +-1 full height.
double response(shape s, double x) {
  switch (s) {
    case shape::peak:
      return 0.9 * std::exp(-std::pow((x - 0.5) / 0.14, 2));
    case shape::low_cut:
      return -1.0 / (1.0 + std::exp((x - 0.28) / 0.07)) + 0.0;
    case shape::high_cut:
      return -1.0 / (1.0 + std::exp(-(x - 0.72) / 0.07));
    case shape::low_shelf:
      return 0.8 / (1.0 + std::exp((x - 0.45) / 0.08)) - 0.15;
    case shape::high_shelf:
      return 0.8 / (1.0 + std::exp(-(x - 0.55) / 0.08)) - 0.15;
  }
  return 0;
}

struct mode_position {
  shape s;
  const char* name;
};

void mode_frame(cairo_t* cr, int w, int h, mode_position p, int position, int positions) {
  // Button face.
  rounded_rect(cr, 0.5, 0.5, w - 1, h - 1, 3);
  fill_vertical(cr, 0, h, rgb(0x24272c), rgb(0x1a1c20), true);
  cairo_set_line_width(cr, 1);
  set(cr, rgb(0x4a5058));
  cairo_stroke(cr);
  cairo_move_to(cr, 3, 1.5);
  cairo_line_to(cr, w - 3, 1.5);
  set(cr, rgb(0xffffff, 0.07));
  cairo_stroke(cr);

  // The response icon over its centre line, with one dot per position beside it (the
  // current one lit), and the position's type name below.
  const double x0 = 5, x1 = w - 10, yc = 9.5, amp = 5;
  cairo_set_line_width(cr, 0.8);
  cairo_move_to(cr, x0, yc + 0.5);
  cairo_line_to(cr, x1, yc + 0.5);
  set(cr, rgb(0x5a6068));
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    const double y = yc - amp * response(p.s, t);
    if (i == 0)
      cairo_move_to(cr, x0 + (x1 - x0) * t, y);
    else
      cairo_line_to(cr, x0 + (x1 - x0) * t, y);
  }
  set(cr, green);
  cairo_stroke(cr);

  const double spacing = 4.5;
  const double top = yc - spacing * (positions - 1) / 2.0;
  for (int i = 0; i < positions; ++i) {
    cairo_arc(cr, w - 5, top + spacing * i, 1.4, 0, 2 * M_PI);
    set(cr, i == position ? green : rgb(0x4f555d));
    cairo_fill(cr);
  }

  text(cr, p.name, 1, 18, w - 2, 11, 8.5, rgb(0xd4d9df));
}

void mode_strip(cairo_t* cr, int w, int h, const mode_position* positions, int count) {
  const int frame_h = h / count;
  for (int i = 0; i < count; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 0, i * frame_h);
    mode_frame(cr, w, frame_h, positions[i], i, count);
    cairo_restore(cr);
  }
}

// ---- buttons, lamps, tabs -----------------------------------------------------------------

// Two frames stacked: off on top, on below.
template <typename Paint>
void two_frames(cairo_t* cr, int h, Paint paint) {
  for (int on = 0; on < 2; ++on) {
    cairo_save(cr);
    cairo_translate(cr, 0, on * (h / 2));
    cairo_rectangle(cr, 0, 0, 4096, h / 2);
    cairo_clip(cr);
    paint(on != 0);
    cairo_restore(cr);
  }
}

void halo(cairo_t* cr, double cx, double cy, double r, colour c, double strength) {
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, strength);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void tab(cairo_t* cr, int w, int h, bool selected, bool on_top) {
  // Rounded on the side that points away from the page.
  const double r = 3;
  cairo_new_path(cr);
  if (on_top) {
    cairo_move_to(cr, 0.5, h);
    cairo_arc(cr, 0.5 + r, 0.5 + r, r, M_PI, 1.5 * M_PI);
    cairo_arc(cr, w - 0.5 - r, 0.5 + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_line_to(cr, w - 0.5, h);
  } else {
    cairo_move_to(cr, 0.5, 0);
    cairo_arc_negative(cr, 0.5 + r, h - 0.5 - r, r, M_PI, 0.5 * M_PI);
    cairo_arc_negative(cr, w - 0.5 - r, h - 0.5 - r, r, 0.5 * M_PI, 0);
    cairo_line_to(cr, w - 0.5, 0);
  }
  if (selected)
    fill_vertical(cr, 0, h, rgb(0xf0f2f4), rgb(0xd6dade), true);
  else
    fill_vertical(cr, 0, h, rgb(0xbcc1c8), rgb(0xa6acb4), true);
  cairo_set_line_width(cr, 1);
  set(cr, rgb(0x121417));
  cairo_stroke(cr);
  if (selected) {
    // An accent bar on the outer edge.
    cairo_rectangle(cr, 2, on_top ? 1 : h - 3, w - 4, 2);
    set(cr, green_deep);
    cairo_fill(cr);
  }
}

}  // namespace

void paint_gain_knob(cairo_t* cr, int w, int h) { knob_strip(cr, w, h, {amber, true}); }
void paint_freq_q_knob(cairo_t* cr, int w, int h) { knob_strip(cr, w, h, {green, false}); }
void paint_plain_knob(cairo_t* cr, int w, int h) { knob_strip(cr, w, h, {steel, false}); }
void paint_small_knob(cairo_t* cr, int w, int h) { knob_strip(cr, w, h, {teal, false}); }
void paint_medium_knob(cairo_t* cr, int w, int h) { knob_strip(cr, w, h, {green, true}); }

// Bands 1 and 2 step through peaking, high pass and low shelf; bands 4 and 5 through
// peaking, low pass and high shelf; band 3 is always peaking.
void paint_mode_switch_low(cairo_t* cr, int w, int h) {
  const mode_position p[] = {
      {shape::peak, "Peak"}, {shape::low_cut, "Low Cut"}, {shape::low_shelf, "L. Shelf"}};
  mode_strip(cr, w, h, p, 3);
}

void paint_mode_switch_mid(cairo_t* cr, int w, int h) {
  const mode_position p[] = {{shape::peak, "Peak"}};
  mode_strip(cr, w, h, p, 1);
}

void paint_mode_switch_high(cairo_t* cr, int w, int h) {
  const mode_position p[] = {
      {shape::peak, "Peak"}, {shape::high_cut, "High Cut"}, {shape::high_shelf, "H. Shelf"}};
  mode_strip(cr, w, h, p, 3);
}

void paint_busy_lamp(cairo_t* cr, int w, int h) {
  two_frames(cr, h, [&](bool on) {
    if (on) halo(cr, w / 2.0, w / 2.0, w / 2.0, amber, 0.45);
    lamp(cr, w / 2.0, w / 2.0, w * 0.26, amber, on ? 1.0 : 0.0);
  });
}

void paint_state_lamp(cairo_t* cr, int w, int h) {
  // Four frames: off, green, amber, red.
  const colour lit[] = {green, green, amber, red};
  for (int i = 0; i < h / w; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 0, i * w);
    if (i > 0) halo(cr, w / 2.0, w / 2.0, w / 2.0, lit[i], 0.4);
    lamp(cr, w / 2.0, w / 2.0, w * 0.26, lit[i], i > 0 ? 1.0 : 0.0);
    cairo_restore(cr);
  }
}

void paint_filters_button(cairo_t* cr, int w, int h) {
  two_frames(cr, h, [&](bool on) {
    rounded_rect(cr, 1.5, 1.5, w - 3, w - 3, 2.5);
    fill_vertical(cr, 1, w - 1, on ? rgb(0x3f444b) : rgb(0x5e646c), on ? rgb(0x2b2e33) : rgb(0x33363c), true);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(0x0e0f11));
    cairo_stroke(cr);
    rounded_rect(cr, 2.5, 2.5, w - 5, w - 5, 2);
    set(cr, rgb(0xffffff, on ? 0.05 : 0.12));
    cairo_stroke(cr);
    if (on) halo(cr, w / 2.0, w / 2.0, w * 0.4, green, 0.5);
    cairo_arc(cr, w / 2.0, w / 2.0, w * 0.16, 0, 2 * M_PI);
    set(cr, on ? mix(green, rgb(0xffffff), 0.3) : rgb(0x2a3320));
    cairo_fill(cr);
  });
}

void paint_band_button(cairo_t* cr, int w, int h) {
  two_frames(cr, h, [&](bool on) {
    const double c = w / 2.0;
    cairo_arc(cr, c, c + 0.6, c - 0.8, 0, 2 * M_PI);
    set(cr, rgb(0x000000, 0.45));
    cairo_fill(cr);
    cairo_arc(cr, c, c, c - 1.5, 0, 2 * M_PI);
    fill_vertical(cr, 1, w - 1, rgb(0x60666e), rgb(0x2c2f34), true);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(0x0e0f11));
    cairo_stroke(cr);

    // A power symbol: open ring and stem.
    const colour sign = on ? mix(green, rgb(0xffffff), 0.2) : rgb(0x8b929b);
    if (on) halo(cr, c, c, c * 0.85, green, 0.35);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.6);
    cairo_arc(cr, c, c + 0.5, w * 0.22, -0.5 * M_PI + 0.7, 1.5 * M_PI - 0.7);
    set(cr, sign);
    cairo_stroke(cr);
    cairo_move_to(cr, c, c - w * 0.3);
    cairo_line_to(cr, c, c - w * 0.02);
    cairo_stroke(cr);
  });
}

void paint_small_checkbox(cairo_t* cr, int w, int h) {
  // A bitmap has no alpha: the panel colour is part of it.
  cairo_rectangle(cr, 0, 0, w, h);
  set(cr, page);
  cairo_fill(cr);
  two_frames(cr, h, [&](bool on) {
    rounded_rect(cr, 1.5, 1.5, w - 3, w - 3, 2);
    fill_vertical(cr, 1, w - 1, rgb(0x16181b), rgb(0x24272c), true);
    cairo_set_line_width(cr, 1);
    set(cr, rgb(0x5a6068));
    cairo_stroke(cr);
    if (on) {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_width(cr, 1.7);
      cairo_move_to(cr, w * 0.27, w * 0.52);
      cairo_line_to(cr, w * 0.44, w * 0.7);
      cairo_line_to(cr, w * 0.74, w * 0.3);
      set(cr, green);
      cairo_stroke(cr);
    }
  });
}

void paint_menu_background(cairo_t* cr, int w, int h) {
  // A light field: the menu writes its text in black (red while a change is pending),
  // right-aligned, and its trailing blanks leave room for the arrow. The control is two rows
  // taller than the picture and centres its text on all of them, so the field has no edge of
  // its own: it runs on into the page below (paint_global_page), and the menu draws its sunken
  // frame around the whole.
  cairo_rectangle(cr, 0, 0, w, h);
  fill_vertical(cr, 0, menu_field_rows, menu_field_top, menu_field_bottom);
  const double ax = w - 9.5, ay = menu_field_rows / 2.0 + 1.5;
  cairo_move_to(cr, ax - 3.5, ay - 3);
  cairo_line_to(cr, ax + 3.5, ay - 3);
  cairo_line_to(cr, ax, ay + 1);
  cairo_close_path(cr);
  set(cr, rgb(0x3a3f46));
  cairo_fill(cr);
}

void paint_main_tab(cairo_t* cr, int w, int h) {
  two_frames(cr, h, [&](bool on) { tab(cr, w, h / 2, on, true); });
}

void paint_band_tab(cairo_t* cr, int w, int h) {
  two_frames(cr, h, [&](bool on) { tab(cr, w, h / 2, on, false); });
}

}  // namespace art
