// AEffEditor: the plug-in's editor window as the dispatcher drives it.
//
// The host's window thread calls open (with the parent window; on Linux the X11
// Window id, the host's Display arriving separately), idle every 40-50 ms while the
// window is open, and close. getRect hands the host the window size. The effect
// instance owns its editor and deletes it with itself.
#pragma once

#include "aeffectx.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() = default;

  // Stores a pointer to the editor's rectangle in *rect; false when there is none.
  virtual bool getRect(ERect** rect) {
    if (rect) *rect = nullptr;
    return false;
  }
  virtual bool open(void* ptr) {
    systemWindow = ptr;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual bool onKeyDown(VstInt32, VstInt32, VstInt32) { return false; }
  virtual bool onKeyUp(VstInt32, VstInt32, VstInt32) { return false; }
  virtual bool onWheel(float) { return false; }
  virtual bool setKnobMode(VstInt32) { return false; }

  AudioEffect* getEffect() const { return effect; }
  void* getSystemWindow() const { return systemWindow; }
  // The host's X11 Display* passed with effEditOpen (null when the host gave none).
  // Only informational: the editor opens its own connection on the window thread.
  void* getHostDisplay() const { return hostDisplay; }
  void setHostDisplay(void* display) { hostDisplay = display; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
  void* hostDisplay = nullptr;
};
