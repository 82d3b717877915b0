// AudioEffectX: the VST 2.x operations on top of AudioEffect: names, category,
// capabilities, tail, indexed program names and the host notifications (I/O
// changes, display refresh, edit gestures). The dispatcher serves the 2.x opcodes
// and passes the rest to AudioEffect's.
#pragma once

#include "audioeffect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
      : AudioEffect(audioMaster, numPrograms, numParams) {}

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  virtual bool canParameterBeAutomated(VstInt32 index) { return index >= 0 && index < numParams; }
  virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
  virtual bool getEffectName(char*) { return false; }
  virtual bool getVendorString(char*) { return false; }
  virtual bool getProductString(char*) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }
  // 1 yes, -1 no, 0 unknown (every capability this layer has not been told of).
  virtual VstInt32 canDo(char*) { return 0; }
  // Samples of output after the input stops; 0 means "unknown" to the host.
  virtual VstInt32 getGetTailSize() { return 0; }
  virtual VstInt32 getVstVersion() { return kVstVersion; }
  virtual void setBlockSizeAndSampleRate(VstInt32 newBlockSize, float newSampleRate) {
    setBlockSize(newBlockSize);
    setSampleRate(newSampleRate);
  }

  // Notifications to the host; each returns false when the host does not answer.
  virtual bool ioChanged();        // after setInitialDelay or a change of inputs/outputs
  virtual bool updateDisplay();    // names or values changed outside the host's control
  virtual bool sizeWindow(VstInt32 width, VstInt32 height);
  virtual bool beginEdit(VstInt32 index);
  virtual bool endEdit(VstInt32 index);
  virtual VstInt32 canHostDo(char* text);
};
