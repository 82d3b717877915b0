// AEffGUIEditor: an editor built on the toolkit's frame window.
//
// It registers itself with its effect (setEditor) when constructed, keeps the
// editor rectangle the host asks for, and forwards idle to the frame when the
// editor is open and not already inside an idle pass. The toolkit lives in its own
// layer: this base only holds the frame pointer, and runs the frame's idle pass
// through idleFrame(), which the editor (or a toolkit mix-in) overrides with the
// frame's own idle.
#pragma once

#include "aeffeditor.h"

// The toolkit's frame window (platform/vstgui), named here without its header.
namespace VSTGUI {
class CFrame;
}
using VSTGUI::CFrame;

class AEffGUIEditor : public AEffEditor {
 public:
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override = default;

  bool getRect(ERect** ppRect) override;
  bool open(void* ptr) override;
  void close() override;
  void idle() override;

  // A parameter changed in the plug-in; the editor refreshes its control.
  virtual void setParameter(VstInt32, float) {}
  // Edit gestures of a control, passed to the host (which groups automation).
  virtual void beginEdit(VstInt32 index);
  virtual void endEdit(VstInt32 index);

  CFrame* getFrame() const { return frame; }

 protected:
  // The frame's idle pass (redraws, events); called from idle only while open.
  virtual void idleFrame() {}

  CFrame* frame = nullptr;
  ERect rect{0, 0, 0, 0};
  bool inIdleUpdate = false;
};
