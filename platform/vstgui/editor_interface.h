// The frame's way back to the editor that made it. The frame and its controls
// call it on the window thread; the frame only borrows it, so the editor outlives
// its frame.
#pragma once

#include <cstdint>

namespace VSTGUI {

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

}  // namespace VSTGUI
