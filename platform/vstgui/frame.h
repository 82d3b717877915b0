// The frame: the root of the view tree and its X11 child window. The editor makes
// it in open, drives it from idle and deletes it in close, all on the window
// thread, where the frame makes every X call on a display connection of its own.
// It owns its views (as a container), its window and that connection; it borrows
// the editor.
#pragma once

#include <cstdint>

#include "editor_interface.h"
#include "geometry.h"
#include "mouse.h"
#include "view_container.h"

struct _cairo_surface;

namespace VSTGUI {

class CDrawContext;
class CView;

// The frame window. With a parent window (the host's X11 Window id, as the
// pointer value) the constructor opens a display connection on the calling
// (window) thread, creates a child window of the parent and maps it; idle()
// handles that window's events (expose, mouse press, drag, release, wheel) and
// redraws what is dirty (an editor on AEffGUIEditor calls it from idleFrame).
// Without a parent window, or when the display cannot be opened or the parent
// does not exist, the frame has no window and draws only where asked
// (draw, draw_to_png). Deleting the frame closes the window and the connection.
class CFrame : public CViewContainer {
 public:
  CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
  ~CFrame() override;

  // Events and redraws; call from the editor's idle, on the window thread.
  void idle();
  // The window is always drawn through an image of the whole frame and copied in
  // one piece (no flicker); the setting is kept for callers that ask for it.
  void useOffscreen(bool b) { offscreen = b; }
  bool getUseOffscreen() const { return offscreen; }

  // A modal view (in frame coordinates, remembered while shown) drawn over
  // everything; while it is shown only it gets the mouse, and presses outside it
  // are dropped. false when another one is shown; null removes it.
  bool setModalView(CView* view);
  CView* getModalView() const { return modalView; }

  VSTGUIEditorInterface* getEditor() const { return editor; }
  void* getSystemWindow() const { return systemWindow; }
  bool isWindowOpen() const { return window != 0; }
  unsigned long getX11Window() const { return window; }
  // Redraws done so far (on expose or for dirty views); for diagnostics and tests.
  uint32_t getRedrawCount() const { return redrawCount; }

  // Draws the whole frame (background, views, modal view) into a PNG file.
  bool draw_to_png(const char* path);

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  bool isDirty() const override;
  bool isTypeOf(const char* className) const override;

 protected:
  // The frame's views are in window coordinates, whatever the frame's own rectangle.
  CPoint childOrigin() const override { return CPoint(0, 0); }

 private:
  void openWindow();
  void closeWindow();
  void handleEvent(void* xevent);
  void redrawWindow();

  VSTGUIEditorInterface* editor;
  void* systemWindow;
  bool offscreen = false;
  CView* modalView = nullptr;
  CView* mouseCapture = nullptr;  // the view (frame itself or modal) owning the press
  void* display = nullptr;        // Display*, this frame's own connection
  unsigned long window = 0;
  _cairo_surface* backBuffer = nullptr;
  _cairo_surface* windowSurface = nullptr;
  bool exposed = false;
  uint32_t redrawCount = 0;
};

}  // namespace VSTGUI
