// The plug-in user-interface toolkit: views, controls, bitmaps, drawing and the
// frame window, on cairo (drawing), libpng (images) and Xlib (the window). The
// editor's single include; each header below says the contract of its class.
//
// Ownership. Every view, bitmap and drawing context is reference counted
// (reference_counter.h). A container takes over the reference of every view it
// is given (addView), so `container->addView(new CAnimKnob(...))` leaves the
// container the only owner and the caller's pointer a borrowed one; deleting the
// frame (forget, or delete) releases the whole tree. Bitmaps are remembered by
// every view that uses them, so the caller forgets its own reference after use.
//
// Coordinates are integers. A view's size is given in the coordinates of its
// parent container; drawing contexts carry the container's origin as an offset,
// so a view draws (and receives mouse points) in the same coordinates as its size.
//
// Threads. The view tree is built, drawn and changed on the window thread (the
// host's GUI thread: open, idle, close). From any other thread only setValue,
// getValue, setText (CTextLabel), invalid and setDirty may be called on a view
// that exists; invalid() only marks the view dirty, and the frame redraws dirty
// views at its next idle. The frame makes every X call on the window thread, on
// its own display connection opened there; nothing connects to the display
// before a frame is opened on a parent window.
#pragma once

#include "geometry.h"
#include "color.h"
#include "font.h"
#include "mouse.h"
#include "reference_counter.h"
#include "resource_table.h"

#include "bitmap.h"
#include "draw_context.h"
#include "offscreen_context.h"

#include "editor_interface.h"
#include "view.h"
#include "view_container.h"
#include "frame.h"

#include "control.h"
#include "anim_knob.h"
#include "on_off_button.h"
#include "vertical_switch.h"
#include "movie_bitmap.h"
#include "param_display.h"
#include "text_label.h"
#include "option_menu.h"
#include "default_splash_screen_view.h"
#include "splash_screen.h"
#include "tab_view.h"
