// The frame's X11 child window: opening and closing it, its events, and copying
// the drawn frame into it. Every call here runs on the window thread.
#include "frame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <cstdint>
#include <cstring>

#include "draw_context.h"
#include "toolkit_internal.h"

namespace VSTGUI {
namespace {

// Errors of our own display connection are recorded instead of ending the
// process (Xlib's default); the host's handler gets every other display's.
thread_local Display* trappedDisplay = nullptr;
thread_local bool trappedError = false;
XErrorHandler previousHandler = nullptr;

int trapErrors(Display* display, XErrorEvent* event) {
  if (display == trappedDisplay) {
    trappedError = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, event) : 0;
}

struct ErrorTrap {
  explicit ErrorTrap(Display* d) {
    trappedDisplay = d;
    trappedError = false;
    previousHandler = XSetErrorHandler(trapErrors);
  }
  ~ErrorTrap() {
    XSetErrorHandler(previousHandler);
    trappedDisplay = nullptr;
  }
  bool failed(Display* d) {
    XSync(d, False);
    return trappedError;
  }
};

// The window's cairo surface, finished before its window goes.
void releaseWindowSurface(cairo_surface_t*& surface) {
  if (!surface) return;
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  surface = nullptr;
}

CButtonState modifiers(unsigned int state) {
  CButtonState b = 0;
  if (state & ShiftMask) b |= kShift;
  if (state & ControlMask) b |= kControl;
  if (state & Mod1Mask) b |= kAlt;
  return b;
}

CButtonState heldButtons(unsigned int state) {
  CButtonState b = modifiers(state);
  if (state & Button1Mask) b |= kLButton;
  if (state & Button2Mask) b |= kMButton;
  if (state & Button3Mask) b |= kRButton;
  return b;
}

CButtonState pressedButton(unsigned int button) {
  switch (button) {
    case Button1: return kLButton;
    case Button2: return kMButton;
    case Button3: return kRButton;
    default: return 0;
  }
}

}  // namespace

void CFrame::openWindow() {
  const char* name = nullptr;
  if (editor && editor->hostX11Display())
    name = XDisplayString(static_cast<Display*>(editor->hostX11Display()));
  Display* d = XOpenDisplay(name);
  if (!d) return;
  const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(systemWindow));
  const unsigned int w = static_cast<unsigned int>(size.getWidth() > 0 ? size.getWidth() : 1);
  const unsigned int h = static_cast<unsigned int>(size.getHeight() > 0 ? size.getHeight() : 1);

  ErrorTrap trap(d);
  XSetWindowAttributes attrs;
  std::memset(&attrs, 0, sizeof attrs);
  attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     StructureNotifyMask;
  attrs.background_pixmap = None;
  attrs.border_pixel = 0;
  const Window win = XCreateWindow(d, parent, 0, 0, w, h, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWEventMask | CWBackPixmap | CWBorderPixel, &attrs);
  XWindowAttributes wa;
  bool ok = !trap.failed(d) && win != 0 && XGetWindowAttributes(d, win, &wa) != 0;
  if (ok) {
    XMapWindow(d, win);
    ok = !trap.failed(d);
  }
  if (!ok) {
    if (win) XDestroyWindow(d, win);
    trap.failed(d);
    XCloseDisplay(d);
    return;
  }
  display = d;
  window = win;
  windowSurface = cairo_xlib_surface_create(d, win, wa.visual, static_cast<int>(w), static_cast<int>(h));
  XFlush(d);
}

void CFrame::closeWindow() {
  if (backBuffer) {
    cairo_surface_destroy(backBuffer);
    backBuffer = nullptr;
  }
  if (!display) return;
  Display* d = static_cast<Display*>(display);
  releaseWindowSurface(windowSurface);
  if (window) {
    ErrorTrap trap(d);  // the host may already have destroyed its parent window (and ours)
    XDestroyWindow(d, window);
    trap.failed(d);
  }
  XCloseDisplay(d);
  display = nullptr;
  window = 0;
}

void CFrame::idle() {
  if (!display) return;
  Display* d = static_cast<Display*>(display);
  // A host may destroy its window (and ours with it) before it closes the editor:
  // the errors of drawing into a window that is gone must not end the process.
  ErrorTrap trap(d);
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    handleEvent(&event);
  }
  if (window && windowSurface && (exposed || isDirty())) redrawWindow();
  trap.failed(d);
}

void CFrame::handleEvent(void* raw) {
  XEvent& event = *static_cast<XEvent*>(raw);
  if (!window || event.xany.window != window) return;
  switch (event.type) {
    case DestroyNotify:
      // The parent went and took our window along: stop drawing into it.
      if (event.xdestroywindow.window == window) {
        releaseWindowSurface(windowSurface);
        window = 0;
      }
      break;
    case Expose:
      if (event.xexpose.count == 0) exposed = true;
      break;
    case ButtonPress: {
      CPoint where(event.xbutton.x, event.xbutton.y);
      const unsigned int b = event.xbutton.button;
      if (b == Button4 || b == Button5) {
        onWheel(where, b == Button4 ? 1.f : -1.f, modifiers(event.xbutton.state));
      } else if (const CButtonState pressed = pressedButton(b)) {
        onMouseDown(where, pressed | modifiers(event.xbutton.state));
      }
      break;
    }
    case ButtonRelease: {
      if (const CButtonState released = pressedButton(event.xbutton.button)) {
        CPoint where(event.xbutton.x, event.xbutton.y);
        onMouseUp(where, released | modifiers(event.xbutton.state));
      }
      break;
    }
    case MotionNotify: {
      // Only the latest position of a run of moves matters.
      Display* d = static_cast<Display*>(display);
      XEvent next;
      while (XCheckTypedWindowEvent(d, window, MotionNotify, &next)) event = next;
      CPoint where(event.xmotion.x, event.xmotion.y);
      onMouseMoved(where, heldButtons(event.xmotion.state));
      break;
    }
    default:
      break;
  }
}

void CFrame::redrawWindow() {
  const CCoord w = size.getWidth(), h = size.getHeight();
  if (w <= 0 || h <= 0 || !windowSurface) return;
  if (!backBuffer) {
    backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(backBuffer) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(backBuffer);
      backBuffer = nullptr;
      return;
    }
  }
  exposed = false;
  {
    CDrawContext context(this, backBuffer);
    drawRect(&context, CRect(0, 0, w, h));
  }
  cairo_surface_flush(backBuffer);
  cairo_t* cr = cairo_create(windowSurface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, backBuffer, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(windowSurface);
  XFlush(static_cast<Display*>(display));
  ++redrawCount;
}

}  // namespace VSTGUI
