// A small effect on the layer, used in-process by the dispatcher tests and built as
// a plug-in library for the entry and host tests: 2 in, 2 out, three parameters,
// four programs kept as chunks, a fixed latency and an editor that counts its calls.
// Some inputs make it throw, to show that nothing thrown reaches the host.
#pragma once

#include <cstring>
#include <stdexcept>

#include "aeffguieditor.h"
#include "audioeffectx.h"

// Holds a gain effect whose whole state is an array of fixed-size programs, so the same bytes
// serve audio, parameters, names and chunks. curProgram, inherited from the base, picks the entry
// that processing and the parameter methods work on. The effect and its editor share one optional
// block of counters that outlives neither by design but is written as late as the effect's
// destructor, so its owner must keep it alive until then. The chosen inputs that throw do so
// before any state or output is touched.
struct sample_program {
  char name[16];
  float params[3];
};

// Owned by the caller and passed by pointer; a null pointer turns counting off, so each use checks
// it first.
struct sample_counters {
  int resumes = 0;
  int suspends = 0;
  int opens = 0;
  int closes = 0;
  int editor_idles = 0;
  void* editor_parent = nullptr;
  void* editor_display = nullptr;
  int destroyed = 0;
};

class sample_editor : public AEffGUIEditor {
 public:
  sample_editor(AudioEffect* effect, sample_counters* counters) : AEffGUIEditor(effect), counters(counters) {}
  bool open(void* parent) override {
    AEffGUIEditor::open(parent);
    rect = {0, 0, 120, 200};
    // The pointer is a marker and must not be followed, since this object is not a CFrame.
    frame = reinterpret_cast<CFrame*>(this);  // any non-null frame: only idleFrame uses it
    if (counters) {
      counters->editor_parent = parent;
      counters->editor_display = getHostDisplay();
    }
    return true;
  }
  // The marker is cleared before the base class closes, so the base never sees it as a frame.
  void close() override {
    frame = nullptr;
    AEffGUIEditor::close();
  }

 protected:
  void idleFrame() override {
    if (counters) ++counters->editor_idles;
  }

 private:
  sample_counters* counters;
};

class sample_effect : public AudioEffectX {
 public:
  static constexpr int kPrograms = 4;
  static constexpr int kParams = 3;
  static constexpr int kLatency = 64;

  explicit sample_effect(audioMasterCallback master, sample_counters* counters = nullptr)
      : AudioEffectX(master, kPrograms, kParams), counters(counters) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(vst_four_cc('T', 's', 'm', 'p'));
    canProcessReplacing(true);
    programsAreChunks(true);
    setInitialDelay(kLatency);
    std::memset(bank, 0, sizeof bank);
    for (int p = 0; p < kPrograms; ++p) {
      // The copy writes five bytes and the digit then replaces its terminator at index 4. The name
      // still ends, because the memset above left index 5 at zero: p = 2 gives "Init2".
      std::strcpy(bank[p].name, "Init");
      bank[p].name[4] = static_cast<char>('0' + p);
      bank[p].params[0] = 0.5f;
      bank[p].params[1] = 1.0f;
      bank[p].params[2] = 0.25f;
    }
    new sample_editor(this, counters);  // registers itself through setEditor
  }
  ~sample_effect() override {
    if (counters) ++counters->destroyed;
  }

  void open() override { if (counters) ++counters->opens; }
  void close() override { if (counters) ++counters->closes; }
  void resume() override { if (counters) ++counters->resumes; }
  void suspend() override { if (counters) ++counters->suspends; }

  // Output = input x 2 x "Gain"; a block of 13 samples throws.
  void processReplacing(float** in, float** out, VstInt32 n) override {
    if (n == 13) throw std::runtime_error("unlucky block");
    // The stored 0..1 value is doubled, so the initial 0.5 gives a factor of 1.0 and passes the
    // input through unchanged.
    const float g = 2.0f * bank[curProgram].params[0];
    for (int c = 0; c < 2; ++c)
      for (VstInt32 i = 0; i < n; ++i) out[c][i] = in[c][i] * g;
  }

  void setParameter(VstInt32 index, float value) override {
    // Tested before the index, so a negative value throws even for an index that would otherwise
    // be ignored.
    if (value < 0.0f) throw std::runtime_error("negative");
    if (index >= 0 && index < kParams) bank[curProgram].params[index] = value;
  }
  float getParameter(VstInt32 index) override {
    if (index == 99) throw std::logic_error("no such parameter");
    // An index outside 0..2, other than 99, reads as 0.
    return index >= 0 && index < kParams ? bank[curProgram].params[index] : 0.0f;
  }
  void getParameterName(VstInt32 index, char* text) override {
    static const char* const names[kParams] = {"Gain", "Mix", "Tone"};
    if (index >= 0 && index < kParams) vst_strncpy(text, names[index], kVstMaxParamStrLen);
  }
  void getParameterLabel(VstInt32 index, char* text) override {
    if (index >= 0 && index < kParams) vst_strncpy(text, index == 0 ? "dB" : "amt", kVstMaxParamStrLen);
  }
  void getParameterDisplay(VstInt32 index, char* text) override {
    // Shows the factor processReplacing applies, not the stored value: 0.5 is converted as 1.0,
    // which is 0 dB.
    if (index == 0) dB2string(2.0f * bank[curProgram].params[0], text, kVstMaxParamStrLen);
    else if (index > 0 && index < kParams) float2string(bank[curProgram].params[index], text, kVstMaxParamStrLen);
  }

  void setProgram(VstInt32 program) override {
    // Other numbers leave the current program as it was, which lets the other methods index bank
    // with curProgram unchecked.
    if (program >= 0 && program < kPrograms) curProgram = program;
  }
  void setProgramName(char* name) override { std::strncpy(bank[curProgram].name, name, sizeof bank[0].name - 1); }
  void getProgramName(char* name) override { vst_strncpy(name, bank[curProgram].name, kVstMaxProgNameLen); }
  // The first argument is ignored, and the current program does not change.
  bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override {
    if (index < 0 || index >= kPrograms) return false;
    vst_strncpy(text, bank[index].name, kVstMaxProgNameLen);
    return true;
  }

  VstInt32 getChunk(void** data, bool preset) override {
    *data = preset ? static_cast<void*>(&bank[curProgram]) : static_cast<void*>(bank);
    // The host gets a pointer into bank, not a copy, so later parameter changes show through it.
    // One program is 16 + 3 x 4 = 28 bytes, the bank 4 x 28 = 112.
    return preset ? sizeof(sample_program) : sizeof bank;
  }
  VstInt32 setChunk(void* data, VstInt32 size, bool preset) override {
    // Only the exact size for the chosen kind is taken, so a 28-byte program offered as a bank
    // returns 0 and changes nothing.
    if (preset ? size != sizeof(sample_program) : size != sizeof bank) return 0;
    std::memcpy(preset ? static_cast<void*>(&bank[curProgram]) : static_cast<void*>(bank), data,
                static_cast<size_t>(size));
    return 1;
  }

  bool getEffectName(char* name) override { vst_strncpy(name, "Sample Effect", kVstMaxEffectNameLen); return true; }
  bool getVendorString(char* text) override { vst_strncpy(text, "Sample Vendor", kVstMaxVendorStrLen); return true; }
  bool getProductString(char* text) override { vst_strncpy(text, "Sample Product", kVstMaxProductStrLen); return true; }
  VstInt32 getVendorVersion() override { return 1234; }
  VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
  VstInt32 getGetTailSize() override { return 4410; }
  VstInt32 canDo(char* text) override {
    // The answers follow the VST convention: 1 for yes, -1 for no and 0 for don't know.
    if (!std::strcmp(text, "plugAsChannelInsert")) return 1;
    if (!std::strcmp(text, "receiveVstMidiEvent")) return -1;
    if (!std::strcmp(text, "throw")) throw 42;  // not even a std::exception
    return 0;
  }

  sample_program bank[kPrograms];

 private:
  sample_counters* counters;
};
