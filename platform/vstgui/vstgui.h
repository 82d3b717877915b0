// The plug-in user-interface toolkit: views, controls, bitmaps, drawing and the
// frame window, on cairo (drawing), libpng (images) and Xlib (the window).
//
// Ownership. Every view, bitmap and drawing context is reference counted: it is
// created holding one reference, remember() adds one, forget() drops one and
// deletes the object at zero. A container takes over the reference of every view
// it is given (addView), so `container->addView(new CAnimKnob(...))` leaves the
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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct _cairo;
struct _cairo_surface;

// Image resources of the library: the table the plug-in hands over once, before
// any editor opens. `type` is "PNG" or "BMP"; the table must outlive every bitmap.
struct vstgui_resource {
  int id;
  const char* type;
  const unsigned char* data;
  size_t size;
};

void vstgui_set_resources(const vstgui_resource* table, size_t count);

namespace VSTGUI {

using ::vstgui_resource;
using ::vstgui_set_resources;

using CCoord = int32_t;
using CButtonState = int32_t;

class CFrame;
class CView;
class CViewContainer;
class CControl;
class CDrawContext;
class COffscreenContext;
class CBitmap;

// ---------------------------------------------------------------------------
// Geometry and colours

struct CPoint {
  CCoord x = 0;
  CCoord y = 0;

  CPoint() = default;
  CPoint(CCoord x, CCoord y) : x(x), y(y) {}

  CPoint& offset(CCoord dx, CCoord dy) {
    x += dx;
    y += dy;
    return *this;
  }
  CPoint& operator()(CCoord nx, CCoord ny) {
    x = nx;
    y = ny;
    return *this;
  }
  bool operator==(const CPoint&) const = default;
  bool isInside(const struct CRect& r) const;
};

// Left, top, right, bottom; right and bottom are exclusive (width = right - left).
struct CRect {
  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;

  CRect() = default;
  CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
      : left(left), top(top), right(right), bottom(bottom) {}
  CRect(const CPoint& origin, const CPoint& size)
      : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

  CRect& operator()(CCoord l, CCoord t, CCoord r, CCoord b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
    return *this;
  }
  bool operator==(const CRect&) const = default;

  CCoord getWidth() const { return right - left; }
  CCoord getHeight() const { return bottom - top; }
  CRect& setWidth(CCoord w) {
    right = left + w;
    return *this;
  }
  CRect& setHeight(CCoord h) {
    bottom = top + h;
    return *this;
  }
  CPoint getTopLeft() const { return CPoint(left, top); }
  CPoint getBottomRight() const { return CPoint(right, bottom); }
  CPoint getSize() const { return CPoint(getWidth(), getHeight()); }

  CRect& offset(CCoord x, CCoord y) {
    left += x;
    right += x;
    top += y;
    bottom += y;
    return *this;
  }
  CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  // Moves the rectangle so that its top left corner is (x, y), keeping its size.
  CRect& moveTo(CCoord x, CCoord y) {
    return offset(x - left, y - top);
  }
  CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }

  bool isEmpty() const { return right <= left || bottom <= top; }
  bool pointInside(const CPoint& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  bool rectOverlap(const CRect& r) const {
    return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
  }
  // Intersection with r (an empty rectangle when they do not overlap).
  CRect& bound(const CRect& r);
  CRect& unite(const CRect& r);
};

inline bool CPoint::isInside(const CRect& r) const { return r.pointInside(*this); }

// Red, green, blue, alpha; an aggregate, so `CColor c = {120, 120, 120, 255};`.
struct CColor {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;

  bool operator==(const CColor&) const = default;
};

constexpr CColor MakeCColor(uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0,
                            uint8_t alpha = 255) {
  return CColor{red, green, blue, alpha};
}

inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
inline constexpr CColor kCyanCColor{0, 255, 255, 255};
inline constexpr CColor kMagentaCColor{255, 0, 255, 255};

// ---------------------------------------------------------------------------
// Fonts, text and styles

// The named fonts; all but the system and symbol fonts are Arial (through
// fontconfig, the metric-compatible Liberation Sans), sizes in pixels.
enum CFont {
  kSystemFont = 0,       // 12
  kNormalFontVeryBig,    // 18
  kNormalFontBig,        // 14
  kNormalFont,           // 12
  kNormalFontSmall,      // 11
  kNormalFontSmaller,    // 10
  kNormalFontVerySmall,  // 9
  kSymbolFont,           // 13
  kNumStandardFonts
};

// The font's family name and its own pixel size.
const char* fontName(CFont font);
CCoord fontSize(CFont font);

enum CTxtFace {
  kNormalFace = 0,
  kBoldFace = 1 << 1,
  kItalicFace = 1 << 2,
  kUnderlineFace = 1 << 3,
};

enum CHoriTxtAlign {
  kLeftText = 0,
  kCenterText = 1,
  kRightText = 2,
};

// Style bits of the displays, the menu and the buttons.
enum {
  kHorizontal = 1 << 0,
  kVertical = 1 << 1,
  kShadowText = 1 << 2,
  k3DOut = 1 << 3,
  kNoFrame = 1 << 4,
  kNoDrawStyle = 1 << 5,
  kNoTextStyle = 1 << 6,
  k3DIn = 1 << 7,
  kCheckStyle = 1 << 10,
};

enum CLineStyle {
  kLineSolid = 0,
  kLineOnOffDash,
};

enum CDrawStyle {
  kDrawStroked = 0,
  kDrawFilled,
  kDrawFilledAndStroked,
};

// Mouse buttons and modifier keys, as a bit set.
enum {
  kLButton = 1 << 0,
  kMButton = 1 << 1,
  kRButton = 1 << 2,
  kShift = 1 << 3,
  kControl = 1 << 4,
  kAlt = 1 << 5,
};

enum CMouseEventResult {
  kMouseEventNotImplemented = 0,
  kMouseEventHandled,
  kMouseEventNotHandled,
};

// ---------------------------------------------------------------------------
// Reference counting

class CReferenceCounter {
 public:
  CReferenceCounter() = default;
  // A copy is a new object: it starts with one reference of its own.
  CReferenceCounter(const CReferenceCounter&) {}
  CReferenceCounter& operator=(const CReferenceCounter&) { return *this; }
  virtual ~CReferenceCounter() = default;

  virtual void remember() { nbReference.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; deletes the object when it was the last.
  virtual void forget() {
    if (nbReference.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t getNbReference() const { return nbReference.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> nbReference{1};
};

// ---------------------------------------------------------------------------
// Bitmaps

// An image: from the library's resources by id (looked up as "PNG" first, then
// as a Windows bitmap "BMP"), or a blank one of a given size. A bitmap whose
// resource is missing or malformed is empty (isLoaded false, size 0 x 0) and
// draws nothing.
class CBitmap : public CReferenceCounter {
 public:
  explicit CBitmap(int32_t resourceID);
  CBitmap(CCoord width, CCoord height);
  ~CBitmap() override;
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  CCoord getWidth() const { return width; }
  CCoord getHeight() const { return height; }
  int32_t getResourceID() const { return resourceID; }
  bool isLoaded() const { return surface != nullptr; }

  // Draws the part of the image starting at offset into rect (clipped to rect),
  // blending by the image's alpha.
  void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
  // As draw, and pixels of the transparent colour (magenta unless set) are left out.
  void drawTransparent(CDrawContext* context, const CRect& rect,
                       const CPoint& offset = CPoint(0, 0));
  void setTransparentColor(const CColor color);
  CColor getTransparentColor() const { return transparentColor; }

  // The pixel at (x, y), or transparent black outside the image.
  CColor getPixel(CCoord x, CCoord y) const;
  _cairo_surface* getSurface() const { return surface; }

 private:
  _cairo_surface* transparentSurface();

  int32_t resourceID = -1;
  CCoord width = 0;
  CCoord height = 0;
  _cairo_surface* surface = nullptr;
  _cairo_surface* keyed = nullptr;
  CColor transparentColor = kMagentaCColor;
};

// ---------------------------------------------------------------------------
// Drawing

// A drawing context on a cairo surface: the frame's window image or an offscreen
// image. Coordinates are offset by `offset` (the origin of the container whose
// children draw) and clipped to the clip rectangle (in offset coordinates).
// Lines, points and rectangles are drawn without antialiasing on whole pixels;
// text is antialiased.
class CDrawContext : public CReferenceCounter {
 public:
  // A context drawing on the given cairo surface (the context remembers it).
  CDrawContext(CFrame* frame, _cairo_surface* surface);
  ~CDrawContext() override;
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  void moveTo(const CPoint& point);
  void lineTo(const CPoint& point);
  void getLoc(CPoint& where) const { where = penLoc; }
  void drawLines(const CPoint* points, int32_t numberOfLines);  // pairs of points
  void polyLine(const CPoint* points, int32_t numberOfPoints);
  void drawPolygon(const CPoint* points, int32_t numberOfPoints,
                   const CDrawStyle drawStyle = kDrawStroked);
  void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
  // Fills the pixels left..right-1, top..bottom-1 with the fill colour.
  void fillRect(const CRect& rect);
  void drawEllipse(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
  void fillEllipse(const CRect& rect) { drawEllipse(rect, kDrawFilled); }
  void drawPoint(const CPoint& point, CColor color);
  // The pixel at point (offset applied); transparent black outside the surface.
  CColor getPoint(const CPoint& point);

  void setLineStyle(CLineStyle style) { lineStyle = style; }
  CLineStyle getLineStyle() const { return lineStyle; }
  void setLineWidth(CCoord width) { lineWidth = width < 1 ? 1 : width; }
  CCoord getLineWidth() const { return lineWidth; }

  void setFillColor(const CColor color) { fillColor = color; }
  CColor getFillColor() const { return fillColor; }
  void setFrameColor(const CColor color) { frameColor = color; }
  CColor getFrameColor() const { return frameColor; }
  void setFontColor(const CColor color) { fontColor = color; }
  CColor getFontColor() const { return fontColor; }

  // size 0 keeps the font's own size; style -1 keeps the current style.
  void setFont(CFont fontID, const CCoord& size = 0, int32_t style = -1);
  CFont getFont() const { return font; }
  CCoord getFontSize() const { return fontSizePx; }
  int32_t getFontStyle() const { return fontStyle; }
  CCoord getStringWidth(const char* string);

  // One line of text in rect, vertically centred, aligned horizontally; an
  // opaque string first fills rect with the fill colour.
  void drawString(const char* string, const CRect& rect, const short opaque = false,
                  const CHoriTxtAlign hAlign = kCenterText);

  void setClipRect(const CRect& clip);
  CRect& getClipRect(CRect& clip) const;
  void resetClipRect();

  CFrame* getFrame() const { return frame; }
  _cairo* getCairo() const { return cr; }
  _cairo_surface* getSurface() const { return surface; }
  CCoord getSurfaceWidth() const { return surfaceWidth; }
  CCoord getSurfaceHeight() const { return surfaceHeight; }

  CPoint offset;  // origin of the drawing coordinates on the surface

 protected:
  void applyClip();
  void strokeSetup();

  CFrame* frame;
  _cairo_surface* surface;
  _cairo* cr;
  CCoord surfaceWidth;
  CCoord surfaceHeight;
  CRect clipRect;
  CPoint penLoc;
  CLineStyle lineStyle = kLineSolid;
  CCoord lineWidth = 1;
  CColor fillColor = kWhiteCColor;
  CColor frameColor = kBlackCColor;
  CColor fontColor = kBlackCColor;
  CFont font = kSystemFont;
  CCoord fontSizePx = 12;
  int32_t fontStyle = kNormalFace;
};

// An offscreen image (a cairo image surface) of width x height, cleared to the
// background colour. Throws std::runtime_error when the image cannot be made.
class COffscreenContext : public CDrawContext {
 public:
  COffscreenContext(CFrame* frame, CCoord width, CCoord height,
                    const CColor backgroundColor = kBlackCColor);
  ~COffscreenContext() override;

  CCoord getWidth() const { return surfaceWidth; }
  CCoord getHeight() const { return surfaceHeight; }

  // Copies the image, from srcOffset on, into destRect of dest (dest's offset applies).
  void copyFrom(CDrawContext* dest, CRect destRect, CPoint srcOffset = CPoint(0, 0));
  // Writes the image as PNG; false when the file cannot be written.
  bool writePNG(const char* path) const;
};

// ---------------------------------------------------------------------------
// Views

// The editor side of the frame: the editor class derives from this (besides its
// VST editor base) and passes itself to the CFrame. Controls report their edit
// gestures through it; an editor that also derives from AEffGUIEditor overrides
// beginEdit/endEdit once, which serves both bases.
class VSTGUIEditorInterface {
 public:
  virtual ~VSTGUIEditorInterface() = default;
  virtual void beginEdit(int32_t index) { (void)index; }
  virtual void endEdit(int32_t index) { (void)index; }
  // The host's X11 Display* (or null); the frame opens its own connection to the
  // same display. An editor on AEffGUIEditor returns getHostDisplay().
  virtual void* hostX11Display() const { return nullptr; }
};

class CView : public CReferenceCounter {
 public:
  explicit CView(const CRect& size);
  CView(const CView& other);
  ~CView() override;

  virtual void draw(CDrawContext* context);
  // Draws the view where it overlaps updateRect (the default draws it whole).
  virtual void drawRect(CDrawContext* context, const CRect& updateRect);

  // Mouse points are in the coordinates of the view's size. A view that handles
  // a press gets the moves and the release of that press.
  virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
  // distance > 0 is the wheel turned away from the user (up).
  virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);

  // Marks the view for redrawing at the frame's next idle; safe from any thread.
  virtual void invalid() { setDirty(true); }
  virtual void setDirty(const bool val = true) { dirty.store(val, std::memory_order_release); }
  virtual bool isDirty() const { return dirty.load(std::memory_order_acquire); }

  virtual void setViewSize(const CRect& rect, bool invalidate = true);
  CRect& getViewSize(CRect& rect) const {
    rect = size;
    return rect;
  }
  const CRect& getViewSize() const { return size; }
  CCoord getWidth() const { return size.getWidth(); }
  CCoord getHeight() const { return size.getHeight(); }
  virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
  CRect& getMouseableArea(CRect& rect) const {
    rect = mouseableArea;
    return rect;
  }
  void setMouseEnabled(bool enable = true) { mouseEnabled = enable; }
  bool getMouseEnabled() const { return mouseEnabled; }
  virtual void setTransparency(bool val) { transparencyEnabled = val; }
  bool getTransparency() const { return transparencyEnabled; }

  // The view remembers the bitmap (and forgets the one it had).
  virtual void setBackground(CBitmap* background);
  CBitmap* getBackground() const { return pBackground; }

  CFrame* getFrame() const { return pParentFrame; }
  CView* getParentView() const { return pParentView; }
  // Called by the container that takes the view in and gives it up.
  virtual bool attached(CView* parent);
  virtual bool removed(CView* parent);
  bool isAttached() const { return attached_; }

  // Converts a point in the view's coordinates to frame coordinates and back.
  CPoint& localToFrame(CPoint& point) const;
  CPoint& frameToLocal(CPoint& point) const;

  virtual bool isTypeOf(const char* className) const;
  // A copy of the view, not attached, with one reference (null: not copyable).
  virtual CView* newCopy() const { return nullptr; }

  // The tree's parent links; set by containers, and by the constructors that get a frame.
  void setParentFrame(CFrame* frame) { pParentFrame = frame; }
  void setParentView(CView* parent) { pParentView = parent; }

 protected:
  CRect size;
  CRect mouseableArea;
  CFrame* pParentFrame = nullptr;
  CView* pParentView = nullptr;
  CBitmap* pBackground = nullptr;
  bool mouseEnabled = true;
  bool transparencyEnabled = false;
  bool attached_ = false;

 private:
  std::atomic<bool> dirty{true};
};

class CViewContainer : public CView {
 public:
  CViewContainer(const CRect& size, CFrame* parent, CBitmap* background = nullptr);
  ~CViewContainer() override;
  CViewContainer(const CViewContainer&) = delete;
  CViewContainer& operator=(const CViewContainer&) = delete;

  // Takes over the caller's reference on view (null is refused).
  virtual bool addView(CView* view);
  virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
  // Takes view out; withForget drops the container's reference.
  virtual bool removeView(CView* view, const bool withForget = true);
  virtual bool removeAll(const bool withForget = true);
  bool isChild(const CView* view) const;
  int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
  CView* getView(int32_t index) const;
  // The topmost child under where (container coordinates), or null.
  CView* getViewAt(const CPoint& where) const;

  virtual void setBackgroundColor(const CColor color) { backgroundColor = color; }
  CColor getBackgroundColor() const { return backgroundColor; }
  virtual void setBackgroundOffset(const CPoint& p) { backgroundOffset = p; }
  const CPoint& getBackgroundOffset() const { return backgroundOffset; }

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  // Draws the container's own background at rect (container's parent coordinates).
  virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);

  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

  // Dirty when the container or any view inside it is.
  bool isDirty() const override;
  bool attached(CView* parent) override;
  bool isTypeOf(const char* className) const override;

 protected:
  // Where the children's coordinates start, in this container's own coordinates.
  virtual CPoint childOrigin() const { return size.getTopLeft(); }
  // Draws every child into context, whose offset is this container's origin.
  void drawChildren(CDrawContext* context, const CRect& updateRect);
  std::vector<CView*> children;
  CColor backgroundColor = kBlackCColor;
  CPoint backgroundOffset;
  CView* mouseDownView = nullptr;  // the child that handled the current press
};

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

// ---------------------------------------------------------------------------
// Controls

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  // A control's value changed by user action (window thread).
  virtual void valueChanged(CControl* control) = 0;
};

// A control: a value with a range, a default, a tag and a listener. setValue
// stores the value unclamped (displays show any number); user actions keep it
// within min..max (bounceValue). A control is dirty while its value differs from
// the one it last drew.
class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
           CBitmap* background = nullptr);
  CControl(const CControl& other);
  ~CControl() override;

  virtual void setValue(float val) { value.store(val, std::memory_order_relaxed); }
  virtual float getValue() const { return value.load(std::memory_order_relaxed); }
  virtual void setMin(float val) { vmin = val; }
  virtual float getMin() const { return vmin; }
  virtual void setMax(float val) { vmax = val; }
  virtual float getMax() const { return vmax; }
  virtual void setDefaultValue(float val) { defaultValue = val; }
  virtual float getDefaultValue() const { return defaultValue; }
  virtual void setOldValue(float val) { oldValue.store(val, std::memory_order_relaxed); }
  virtual float getOldValue() const { return oldValue.load(std::memory_order_relaxed); }
  // The value mapped onto 0..1 over min..max (clamped).
  float getValueNormalized() const;
  // Clamps the value into min..max.
  virtual void bounceValue();

  virtual void setTag(int32_t val) { tag = val; }
  virtual int32_t getTag() const { return tag; }
  virtual void setListener(CControlListener* l) { listener = l; }
  CControlListener* getListener() const { return listener; }
  // Tells the listener (when there is one) that the value changed.
  virtual void valueChanged();
  // The edit gesture, reported to the frame's editor with the control's tag.
  virtual void beginEdit();
  virtual void endEdit();
  bool isEditing() const { return editing; }

  void setWheelInc(float val) { wheelInc = val; }
  float getWheelInc() const { return wheelInc; }
  // Controls take no wheel unless they say so (knobs and switches do): a display
  // or a hot area must not move, nor start an edit gesture of its tag.
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

  bool isDirty() const override;
  void setDirty(const bool val = true) override;
  bool isTypeOf(const char* className) const override;

 protected:
  // A press with the left button and the control key resets to the default value.
  bool checkDefaultValue(CButtonState buttons);
  // Moves the value by distance x wheelInc of the range (a tenth of that with
  // shift), as one edit gesture; for the controls that take the wheel.
  bool wheelStep(const float& distance, const CButtonState& buttons);
  // Draws the background from offset at the view's size, keyed when transparent.
  void drawBackground(CDrawContext* context, const CPoint& offset);

  CControlListener* listener;
  int32_t tag;
  float vmin = 0.f;
  float vmax = 1.f;
  float defaultValue = 0.5f;
  float wheelInc = 0.1f;
  bool editing = false;

 private:
  std::atomic<float> value{0.f};
  std::atomic<float> oldValue{1.f};
};

// A knob drawn from a vertical strip of images, the one for the value shown.
// Dragging up or right raises the value, the whole range over 200 pixels; with
// the shift key the range stretches by the zoom factor for fine moves.
class CAnimKnob : public CControl {
 public:
  // subPixmaps is replaced by the strip height / heightOfOneImage when the
  // bitmap has an image height.
  CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
            CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  CAnimKnob(const CAnimKnob& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CAnimKnob(*this); }

  virtual void setZoomFactor(float val) { zoomFactor = val; }
  virtual float getZoomFactor() const { return zoomFactor; }
  int32_t getNumSubPixmaps() const { return subPixmaps; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage; }
  // The strip image for the current value: round(normalised value x (images - 1)).
  int32_t getImageIndex() const;

 protected:
  int32_t subPixmaps;
  CCoord heightOfOneImage;
  CPoint offset;
  float zoomFactor = 1.5f;

 private:
  CPoint firstPoint;
  float startValue = 0.f;
  float range = 0.f;
};

// A two-state button: the bitmap holds the off image above the on image. A left
// press toggles the value between min and max.
class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               int32_t style = 0);
  COnOffButton(const COnOffButton& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return false; }
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new COnOffButton(*this); }
  int32_t getStyle() const { return style; }

 protected:
  int32_t style;
};

// A switch of positions stacked vertically: a press (and a drag) at a height
// selects the position there; value = position / (positions - 1).
class CVerticalSwitch : public CControl {
 public:
  CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                  CCoord heightOfOneImage, int32_t iMaxPositions, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));
  CVerticalSwitch(const CVerticalSwitch& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  // One position per wheel step.
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CVerticalSwitch(*this); }
  int32_t getImageIndex() const;

 protected:
  void setFromPoint(const CPoint& where);
  int32_t subPixmaps;
  CCoord heightOfOneImage;
  int32_t iMaxPositions;
  CPoint offset;
};

// Shows one image of a strip by value; takes no mouse input.
class CMovieBitmap : public CControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
               CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  CMovieBitmap(const CMovieBitmap& other) = default;

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CMovieBitmap(*this); }
  int32_t getImageIndex() const;

 protected:
  int32_t subPixmaps;
  CCoord heightOfOneImage;
  CPoint offset;
};

// Value-to-text callback of a display: writes the text for value into string
// (the display's buffer of kParamDisplayTextSize bytes).
using CParamDisplayValueToStringProc = void (*)(float value, char* string);
constexpr size_t kParamDisplayTextSize = 256;

// Shows its value as text: through the string-convert callback when one is set,
// otherwise "%2.2f". Draws the back colour (or the background bitmap), the frame
// in the frame colour unless kNoFrame, and the text in font and font colour.
class CParamDisplay : public CControl {
 public:
  CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
  CParamDisplay(const CParamDisplay& other) = default;

  void draw(CDrawContext* context) override;
  // A display shows its value; the wheel does not change it.
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return false; }
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CParamDisplay(*this); }

  virtual void setFont(CFont fontID) { fontID_ = fontID; }
  CFont getFont() const { return fontID_; }
  virtual void setFontColor(CColor color) { fontColor = color; }
  CColor getFontColor() const { return fontColor; }
  virtual void setBackColor(CColor color) { backColor = color; }
  CColor getBackColor() const { return backColor; }
  virtual void setFrameColor(CColor color) { frameColor = color; }
  CColor getFrameColor() const { return frameColor; }
  virtual void setShadowColor(CColor color) { shadowColor = color; }
  virtual void setHoriAlign(CHoriTxtAlign align) { horiTxtAlign = align; }
  CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
  virtual void setStringConvert(CParamDisplayValueToStringProc convert) { stringConvert = convert; }
  CParamDisplayValueToStringProc getStringConvert() const { return stringConvert; }
  virtual void setTextTransparency(bool val) { textTransparency = val; }
  bool getTextTransparency() const { return textTransparency; }
  virtual void setStyle(int32_t val) { style = val; }
  int32_t getStyle() const { return style; }

  // The text the display shows now (the callback's text for the current value).
  virtual std::string getDisplayText() const;

 protected:
  // Frame, back colour, then string in rect, as the style says.
  void drawText(CDrawContext* context, const char* string);

  CFont fontID_ = kSystemFont;
  CColor fontColor = kWhiteCColor;
  CColor backColor = kBlackCColor;
  CColor frameColor = kBlackCColor;
  CColor shadowColor = kGreyCColor;
  CHoriTxtAlign horiTxtAlign = kCenterText;
  CParamDisplayValueToStringProc stringConvert = nullptr;
  bool textTransparency = false;
  int32_t style;
};

// A display of a fixed text (at most kParamDisplayTextSize - 1 bytes). setText is
// safe from any thread and allocates nothing, so a host's audio thread may call it.
class CTextLabel : public CParamDisplay {
 public:
  CTextLabel(const CRect& size, const char* txt = nullptr, CBitmap* background = nullptr,
             int32_t style = 0);
  CTextLabel(const CTextLabel& other);

  virtual void setText(const char* txt);
  std::string getText() const;
  std::string getDisplayText() const override { return getText(); }

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CTextLabel(*this); }

 private:
  mutable std::mutex textLock;
  char text[kParamDisplayTextSize] = {};
};

// A menu of text entries; its value is the index of the chosen entry. Closed, it
// shows the chosen entry's text; a left press opens the entry list over the frame
// (a modal view), and a press on an entry chooses it (value, listener); a press
// outside the list closes it unchanged. kCheckStyle marks the chosen entry.
class COptionMenu : public CParamDisplay {
 public:
  COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
              CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32_t style = 0);
  COptionMenu(const COptionMenu& other);
  ~COptionMenu() override;

  // Inserts txt at index (-1 appends); false for a null text or a bad index.
  virtual bool addEntry(const char* txt, int32_t index = -1);
  virtual bool removeEntry(int32_t index);
  virtual bool removeAllEntry();
  int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
  // Copies entry index's text into txt (at most kParamDisplayTextSize bytes); false when none.
  bool getEntry(int32_t index, char* txt) const;
  std::string getEntry(int32_t index) const;
  virtual bool setCurrent(int32_t index, bool countSeparator = true);
  virtual int32_t getCurrent() const;
  virtual bool checkEntry(int32_t index, bool checked);
  bool isCheckEntry(int32_t index) const;
  // Colours of the open entry list.
  void setEntryColors(CColor background, CColor text, CColor selectedBackground,
                      CColor selectedText);

  // Opens the entry list (as a left press does); false without a frame.
  bool openMenu();
  bool isMenuOpen() const { return popup != nullptr; }
  // Chooses entry index as a press on it would (closing the list).
  void chooseEntry(int32_t index);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new COptionMenu(*this); }
  std::string getDisplayText() const override;
  bool removed(CView* parent) override;

 private:
  friend class COptionMenuPopup;
  void closeMenu();

  struct Entry {
    std::string text;
    bool checked = false;
  };
  std::vector<Entry> entries;
  CBitmap* bgWhenClick;
  CView* popup = nullptr;
  CColor listBack = kWhiteCColor;
  CColor listText = kBlackCColor;
  CColor listSelBack = CColor{49, 106, 197, 255};
  CColor listSelText = kWhiteCColor;
};

// The splash screen's default modal view: the image, closed by a left press.
class CDefaultSplashScreenView : public CControl {
 public:
  CDefaultSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* bitmap,
                           const CPoint& offset = CPoint(0, 0));
  CDefaultSplashScreenView(const CDefaultSplashScreenView& other) = default;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool isTypeOf(const char* className) const override;
  CView* newCopy() const override { return new CDefaultSplashScreenView(*this); }

 protected:
  CPoint offset;
};

// A hot area that shows a modal view (by default a CDefaultSplashScreenView of
// the bitmap) at toDisplay, in frame coordinates. A left press on the hot area
// toggles the value; at 1 the frame shows the modal view and the listener hears
// of it. When the modal view reports (valueChanged with itself), the value
// becomes 0, the modal view leaves the frame and the listener hears again.
class CSplashScreen : public CControl, public CControlListener {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
  ~CSplashScreen() override;
  CSplashScreen(const CSplashScreen&) = delete;
  CSplashScreen& operator=(const CSplashScreen&) = delete;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  void valueChanged(CControl* control) override;
  using CControl::valueChanged;
  bool onWheel(const CPoint&, const float&, const CButtonState&) override { return false; }
  bool isTypeOf(const char* className) const override;
  bool removed(CView* parent) override;

  // Replaces the modal view (taking over the caller's reference; the old one is forgotten).
  void setSplashScreenView(CView* view);
  CView* getSplashScreenView() const { return modalView; }
  const CRect& getDisplayRect() const { return toDisplay; }
  // Closes the modal view when it is shown.
  void unSplash();

 protected:
  CView* modalView = nullptr;  // owned: one reference
  CRect toDisplay;
  CPoint offset;
};

// A tab view: a strip of tab buttons (the tab bitmap holds the deselected state
// above the selected one; a button is the bitmap's width by half its height) at
// the top or the bottom, and the selected tab's page below or above it.
enum TabPosition {
  kPositionLeft = 0,
  kPositionRight,
  kPositionTop,
  kPositionBottom,
};

enum TabAlignment {
  kAlignCenter = 0,
  kAlignLeft,
  kAlignRight,
};

constexpr int32_t kTabButtonTagStart = 20000;

class CTabView : public CViewContainer, public CControlListener {
 public:
  CTabView(const CRect& size, CFrame* parent, CBitmap* tabBitmap, CBitmap* background = nullptr,
           TabPosition tabPosition = kPositionTop, int32_t style = 0);
  ~CTabView() override;

  // Adds a page (taking over the caller's reference) with a tab captioned name;
  // the first page added is shown at once. tabBitmap: the page's own button image.
  virtual bool addTab(CView* view, const char* name = nullptr, CBitmap* tabBitmap = nullptr);
  virtual bool removeTab(CView* view);
  virtual bool removeAllTabs();
  // Shows page index; false when there is no such tab.
  virtual bool selectTab(int32_t index);
  int32_t getCurrentSelectedTab() const { return currentTab; }
  int32_t getNbTabs() const { return static_cast<int32_t>(tabs.size()); }
  CView* getTabView(int32_t index) const;
  // The page rectangle: the view's own size at the origin less the tab strip.
  CRect& getTabViewSize(CRect& rect) const;

  virtual void setTabFontStyle(const CFont& font, CCoord fontSize = 12,
                               CColor selectedColor = kBlackCColor,
                               CColor deselectedColor = kWhiteCColor);
  virtual void alignTabs(TabAlignment alignment = kAlignCenter);

  // The tab buttons (tags kTabButtonTagStart + index) report here.
  void valueChanged(CControl* control) override;
  bool isTypeOf(const char* className) const override;

 protected:
  void layoutTabs();

  struct Tab {
    CView* page;
    CControl* button;
  };
  std::vector<Tab> tabs;
  int32_t currentTab = -1;
  CBitmap* tabBitmap;
  TabPosition tabPosition;
  int32_t style;
  TabAlignment alignment = kAlignCenter;
  CCoord tabWidth = 0;
  CCoord tabHeight = 0;
  CFont tabFont = kSystemFont;
  CCoord tabFontSize = 12;
  CColor tabSelectedColor = kBlackCColor;
  CColor tabDeselectedColor = kWhiteCColor;
};

}  // namespace VSTGUI
