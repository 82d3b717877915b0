// The host's side of a window test: its own connection to the process's private X server and a mapped top-level
// window that it hands to the window under test as its parent. ok() is false (and problem() says why) when the
// server cannot be started or reached; such a test is skipped. Include it after GoogleTest: Xlib defines macros
// (None, Bool) that GoogleTest's headers use as names.
//
//   x_host host{607, 383};
//   if (!host.ok()) GTEST_SKIP() << host.problem();
//   editor->open(host.parent());
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "x_server.h"

class x_host {
 public:
  x_host(unsigned width, unsigned height) {
    const x_server& server = process_x_server();
    if (server.name.empty()) {
      problem_ = "Xvfb cannot be started";
      return;
    }
    display = XOpenDisplay(server.name.c_str());
    if (!display) {
      problem_ = "cannot connect to " + server.name;
      return;
    }
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
  }
  ~x_host() {
    if (!display) return;
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  x_host(const x_host&) = delete;
  x_host& operator=(const x_host&) = delete;

  bool ok() const { return display != nullptr; }
  const std::string& problem() const { return problem_; }

  // The window as a host passes it to what it opens.
  void* parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

  // The host takes its window away before the window under test has closed.
  void destroy_window() {
    XDestroyWindow(display, window);
    XSync(display, False);
    window = 0;
  }

  // The colour (0xRRGGBB) of pixel (x, y) of window `w`; ~0 when it cannot be read.
  unsigned long pixel_at(Window w, int x, int y) const {
    XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p & 0xFFFFFF;
  }

  // A press and release of button 1 at (x, y) of window `w`, sent through the server.
  void click(Window w, int x, int y) const {
    XEvent ev{};
    ev.xbutton.type = ButtonPress;
    ev.xbutton.display = display;
    ev.xbutton.window = w;
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.button = Button1;
    ev.xbutton.same_screen = True;
    XSendEvent(display, w, False, ButtonPressMask, &ev);
    ev.xbutton.type = ButtonRelease;
    XSendEvent(display, w, False, ButtonReleaseMask, &ev);
    XFlush(display);
  }

  // The host window's children, once everything this connection sent has arrived; nothing when the server
  // cannot tell.
  std::optional<std::vector<Window>> children() const {
    XSync(display, False);
    Window root, up, *list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &up, &list, &count)) return std::nullopt;
    std::vector<Window> found(list, list + count);
    if (list) XFree(list);
    return found;
  }

  Display* display = nullptr;
  Window window = 0;

 private:
  std::string problem_;
};
