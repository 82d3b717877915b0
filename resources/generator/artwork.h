// The editor's pictures: ids, kinds, sizes and the painter of each.
//
// The sizes are fixed by the editor's layout, which is computed from them; the looks are ours.
#pragma once

#include "draw.h"

#include <vector>

namespace art {

struct picture {
  int id;
  const char* type;  // "PNG" or "BMP"
  int width, height;
  bool opaque;
  void (*paint)(cairo_t* cr, int width, int height);
};

// Every picture of the resources, sorted by id.
const std::vector<picture>& catalogue();

// The panel colours shared by the pictures.
namespace palette {
inline constexpr colour backdrop_top = rgb(0x2a2d32);
inline constexpr colour backdrop_bottom = rgb(0x1c1e22);
inline constexpr colour tab_bar = rgb(0x1e2125);
inline constexpr colour page = rgb(0x2c3036);
inline constexpr colour card_top = rgb(0x373b43);
inline constexpr colour card_bottom = rgb(0x30343a);
inline constexpr colour caption = rgb(0xc5cbd3);
inline constexpr colour muted = rgb(0x8a919b);
inline constexpr colour green = rgb(0x9bc44d);       // the response curve's "on" run colour
inline constexpr colour green_deep = rgb(0x739c25);  // and its "on" line colour
inline constexpr colour amber = rgb(0xffb02e);
inline constexpr colour red = rgb(0xf0483c);
inline constexpr colour steel = rgb(0xaab4c0);
inline constexpr colour teal = rgb(0x4fb8c8);
// The FIR-length menu's field, top to bottom over the whole control: its 12-row picture, then the
// two rows of the page below it.
inline constexpr colour menu_field_top = rgb(0xf6f7f8);
inline constexpr colour menu_field_bottom = rgb(0xdcdfe3);
inline constexpr int menu_field_rows = 14;
}  // namespace palette

// Panels (panels.cpp).
void paint_background(cairo_t* cr, int w, int h);           // 130
void paint_splash(cairo_t* cr, int w, int h);               // 131
void paint_response_background(cairo_t* cr, int w, int h);  // 145
void paint_main_tab_background(cairo_t* cr, int w, int h);  // 149
void paint_global_page(cairo_t* cr, int w, int h);          // 150
void paint_band_page(cairo_t* cr, int w, int h);            // 151

// Controls (controls.cpp).
void paint_small_checkbox(cairo_t* cr, int w, int h);    // 132
void paint_mode_switch_low(cairo_t* cr, int w, int h);   // 133
void paint_mode_switch_mid(cairo_t* cr, int w, int h);   // 134
void paint_mode_switch_high(cairo_t* cr, int w, int h);  // 135
void paint_plain_knob(cairo_t* cr, int w, int h);        // 136
void paint_gain_knob(cairo_t* cr, int w, int h);         // 137
void paint_freq_q_knob(cairo_t* cr, int w, int h);       // 138
void paint_small_knob(cairo_t* cr, int w, int h);        // 139
void paint_medium_knob(cairo_t* cr, int w, int h);       // 140
void paint_state_lamp(cairo_t* cr, int w, int h);        // 141
void paint_busy_lamp(cairo_t* cr, int w, int h);         // 142
void paint_filters_button(cairo_t* cr, int w, int h);    // 143
void paint_band_button(cairo_t* cr, int w, int h);       // 144
void paint_menu_background(cairo_t* cr, int w, int h);   // 146
void paint_main_tab(cairo_t* cr, int w, int h);          // 147
void paint_band_tab(cairo_t* cr, int w, int h);          // 148

}  // namespace art
