// AudioEffect: the base of a plug-in instance at the host boundary.
//
// The instance owns its effect record `cEffect`, which it hands to the host; the
// record's function pointers are static functions that find the instance through
// `object` only and stop every exception at the boundary (the host sees 0). The
// dispatcher maps the host's opcodes onto the virtual operations below; overrides
// run on whatever host thread sent the opcode. The instance owns its editor.
//
// The constructor never calls the host: scanning hosts answer only the version query.
#pragma once

#include <atomic>

#include "aeffectx.h"

class AEffEditor;

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();  // deletes the editor

  // Maps one host opcode onto the operations below; unknown opcodes answer 0.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}

  virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
  virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }

  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
  virtual void processDoubleReplacing(double**, double**, VstInt32) {}

  virtual void setParameter(VstInt32, float) {}
  virtual float getParameter(VstInt32) { return 0.0f; }
  // The editor's change: sets the parameter and tells the host, which records automation.
  virtual void setParameterAutomated(VstInt32 index, float value);

  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char*) {}
  virtual void getProgramName(char* name) { if (name) *name = '\0'; }
  virtual void getParameterLabel(VstInt32, char* label) { if (label) *label = '\0'; }
  virtual void getParameterDisplay(VstInt32, char* text) { if (text) *text = '\0'; }
  virtual void getParameterName(VstInt32, char* text) { if (text) *text = '\0'; }

  // Chunks: getChunk stores the address of the plug-in's own bytes into *data and
  // returns their count; the host reads them before its next call. setChunk copies.
  virtual VstInt32 getChunk(void** data, bool isPreset = false);
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

  // Set-up, normally from the plug-in's constructor.
  virtual void setUniqueID(VstInt32 iD) { cEffect.uniqueID = iD; }
  virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  virtual void canProcessReplacing(bool state = true);
  virtual void canDoubleReplacing(bool state = true);
  virtual void programsAreChunks(bool state = true);
  virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

  // Hands the editor to the instance, which owns it from then on (null: no editor).
  void setEditor(AEffEditor* newEditor);
  AEffEditor* getEditor() const { return editor; }

  virtual float getSampleRate() { return sampleRate; }
  virtual VstInt32 getBlockSize() { return blockSize; }
  AEffect* getAeffect() { return &cEffect; }
  audioMasterCallback getAudioMaster() const { return audioMaster; }
  // The host's VST version (audioMasterVersion), 1 when there is no callback.
  virtual VstInt32 getMasterVersion();
  virtual VstInt32 getCurrentUniqueId();
  virtual void masterIdle();

  // Value-to-text helpers for parameter displays: at most maxLen characters and a
  // terminator (text needs maxLen + 1 bytes). dB2string shows "-oo" for values <= 0.
  static void dB2string(float value, char* text, VstInt32 maxLen);
  static void float2string(float value, char* text, VstInt32 maxLen);
  static void int2string(VstInt32 value, char* text, VstInt32 maxLen);

  // The instance behind an effect record, or null for a record that is not ours.
  static AudioEffect* fromEffect(AEffect* effect);

 protected:
  VstIntPtr callMaster(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.0f;
  VstInt32 blockSize = 1024;
  VstInt32 numPrograms;
  VstInt32 numParams;
  // Written by setProgram and read by other host calls (setSampleRate, chunks) that may
  // come on other threads: each access is one whole atomic one.
  std::atomic<VstInt32> curProgram{0};
  AEffect cEffect;

 private:
  std::atomic<bool> mainsOn{false};  // last effMainsChanged state
};

// Defined by the plug-in: one new instance for the host, or null.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
