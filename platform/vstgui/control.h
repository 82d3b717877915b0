// Controls: views with a value that the user changes, and the listener they
// tell. A control is built, drawn and handled on the window thread; its value
// is atomic, so setValue and getValue may be called from any thread while the
// control exists, and the next idle redraws a changed value. The listener is
// borrowed and hears of changes made by user action, on the window thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "geometry.h"
#include "mouse.h"
#include "view.h"

namespace VSTGUI {

class CBitmap;
class CControl;
class CDrawContext;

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

}  // namespace VSTGUI
