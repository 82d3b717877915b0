/*
 * Connects a host that knows only a C record of function pointers to a C++ effect object. The
 * constructor fills the record embedded in the instance with the static entries below. Each entry
 * turns the record back into the instance through fromEffect, then calls the matching method, and
 * opcodes go through the dispatcher's switch. Calls the other way go through callMaster, which
 * hands the host the same record. The capability setters keep the record's flags in step with what
 * the instance offers, and the text helpers format values for the short buffers of parameter
 * displays.
 */
#include "audioeffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "aeffeditor.h"

namespace {

// The record's entries. Each checks the record, finds the instance through `object`
// and lets nothing thrown reach the host, which could not handle it.

VstIntPtr dispatch_entry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  AudioEffect* self = AudioEffect::fromEffect(e);
  if (!self) return 0;
  try {
    // The record is a member of the instance, so after the delete neither self nor e may be
    // touched. Closing comes first, while the whole object is still alive. The delete also means
    // an instance given to a host must have been created with new.
    if (opcode == effClose) {
      self->dispatcher(effClose, index, value, ptr, opt);
      delete self;
      return 1;
    }
    return self->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void process_replacing_entry(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  AudioEffect* self = AudioEffect::fromEffect(e);
  // Zero frames are let through here, so processReplacing must cope with an empty block; the
  // accumulating entry stops at zero.
  if (!self || !inputs || !outputs || frames < 0) return;
  try {
    self->processReplacing(inputs, outputs, frames);
  } catch (...) {
  }
}

// The obsolete accumulating call: hosts that still use it get the replacing result
// added onto what their buffers held, in pieces through a small stack buffer so
// that nothing is allocated on the audio thread.
void process_accumulating_entry(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  AudioEffect* self = AudioEffect::fromEffect(e);
  if (!self || !inputs || !outputs || frames <= 0) return;
  const VstInt32 channels = e->numOutputs;
  // The counts come from the record and must fit the eight-entry arrays below. With more channels
  // the call returns and leaves the outputs as they were.
  if (channels <= 0 || channels > 8 || e->numInputs < 0 || e->numInputs > 8) return;
  constexpr VstInt32 kPiece = 256;
  float scratch[8][kPiece];
  float* pieceOut[8];
  float* pieceIn[8];
  try {
    // A block of 600 frames runs as pieces of 256, 256 and 88, so processReplacing sees several
    // short calls and must carry its state across them.
    for (VstInt32 done = 0; done < frames; done += kPiece) {
      const VstInt32 n = frames - done < kPiece ? frames - done : kPiece;
      for (VstInt32 c = 0; c < channels; ++c) pieceOut[c] = scratch[c];
      for (VstInt32 c = 0; c < e->numInputs; ++c) pieceIn[c] = inputs[c] + done;
      self->processReplacing(pieceIn, pieceOut, n);
      // The sum is written only after the piece has been processed, so a host that passes the same
      // buffer as input and output still has its input read intact.
      for (VstInt32 c = 0; c < channels; ++c)
        for (VstInt32 i = 0; i < n; ++i) outputs[c][done + i] += scratch[c][i];
    }
  } catch (...) {
  }
}

void process_double_entry(AEffect* e, double** inputs, double** outputs, VstInt32 frames) {
  AudioEffect* self = AudioEffect::fromEffect(e);
  if (!self || !inputs || !outputs || frames < 0) return;
  try {
    self->processDoubleReplacing(inputs, outputs, frames);
  } catch (...) {
  }
}

void set_parameter_entry(AEffect* e, VstInt32 index, float value) {
  AudioEffect* self = AudioEffect::fromEffect(e);
  if (!self) return;
  try {
    self->setParameter(index, value);
  } catch (...) {
  }
}

float get_parameter_entry(AEffect* e, VstInt32 index) {
  AudioEffect* self = AudioEffect::fromEffect(e);
  if (!self) return 0.0f;
  try {
    return self->getParameter(index);
  } catch (...) {
    return 0.0f;
  }
}

void set_flag(AEffect& e, VstInt32 flag, bool state) {
  if (state)
    e.flags |= flag;
  else
    e.flags &= ~flag;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  // Clearing has to come before the assignments. It leaves flags and initialDelay at zero and
  // processDoubleReplacing null until canDoubleReplacing sets it.
  std::memset(&cEffect, 0, sizeof cEffect);
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatch_entry;
  cEffect.process = process_accumulating_entry;
  cEffect.setParameter = set_parameter_entry;
  cEffect.getParameter = get_parameter_entry;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  // Stored as an AudioEffect pointer, because fromEffect casts the void pointer back to exactly
  // that type; a derived pointer stored here could differ under multiple inheritance.
  cEffect.object = this;
  cEffect.uniqueID = vst_four_cc('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = process_replacing_entry;
}

AudioEffect::~AudioEffect() {
  // The effect owns its editor. The derived effect's part is already destroyed at this point, so
  // an editor's destructor must not rely on it.
  delete editor;
  editor = nullptr;
  // A host that keeps calling a closed record finds no instance.
  cEffect.object = nullptr;
  cEffect.magic = 0;
}

AudioEffect* AudioEffect::fromEffect(AEffect* effect) {
  if (!effect || effect->magic != kEffectMagic) return nullptr;
  return static_cast<AudioEffect*>(effect->object);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      return 0;
    case effSetProgram:
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      // The text getters receive the host's bare buffer without a size, so each implementation
      // must keep to the length limits itself.
      if (ptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effSetSampleRate:
      // A scan sends no rate; a nonsense rate is not passed on to the filters.
      if (std::isfinite(opt) && opt > 0.0f) setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      // The upper bound is the largest VstInt32, so the narrowing cast cannot change the value.
      if (value > 0 && value <= 0x7fffffff) setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged: {
      // Ardour switches on twice in a row; only a change of state reaches the plug-in,
      // so a running instance is not reset under the audio thread.
      const bool on = value != 0;
      // exchange stores the new state and returns the previous one; equal values mean nothing
      // changed.
      if (mainsOn.exchange(on) == on) return 0;
      if (on)
        resume();
      else
        suspend();
      return 0;
    }
    case effEditGetRect:
      if (!ptr) return 0;
      *static_cast<ERect**>(ptr) = nullptr;
      return editor && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      if (!editor) return 0;
      // Set before open so that the editor can already read the display while opening; on closing
      // it is cleared only after close has run.
      editor->setHostDisplay(reinterpret_cast<void*>(value));
      return editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) {
        editor->close();
        editor->setHostDisplay(nullptr);
      }
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effGetChunk:
      if (!ptr) return 0;
      *static_cast<void**>(ptr) = nullptr;
      // A nonzero index asks for one program instead of the whole bank. The host reads the bytes
      // after this returns, so getChunk must point at memory that outlives the call.
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      // Ardour frees the bytes right after this call: setChunk must copy them.
      if (!ptr || value <= 0 || value > 0x7fffffff) return 0;
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
      return 0;
  }
}

VstInt32 AudioEffect::getChunk(void** data, bool) {
  if (data) *data = nullptr;
  return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }

// For changes made on the plug-in's side: the value is applied first, then reported to the host.
// Changes from the host arrive through set_parameter_entry, which calls setParameter directly and
// so sends no report from here.
void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callMaster(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::canProcessReplacing(bool state) { set_flag(cEffect, effFlagsCanReplacing, state); }

// The flag and the function pointer change together, so a host never sees the capability announced
// beside a null entry.
void AudioEffect::canDoubleReplacing(bool state) {
  set_flag(cEffect, effFlagsCanDoubleReplacing, state);
  cEffect.processDoubleReplacing = state ? process_double_entry : nullptr;
}

void AudioEffect::programsAreChunks(bool state) { set_flag(cEffect, effFlagsProgramChunks, state); }

// Takes ownership and deletes a different editor held before; passing the current one again is
// harmless, and null removes the editor and its flag.
void AudioEffect::setEditor(AEffEditor* newEditor) {
  if (editor && editor != newEditor) delete editor;
  editor = newEditor;
  set_flag(cEffect, effFlagsHasEditor, newEditor != nullptr);
}

VstIntPtr AudioEffect::callMaster(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// Without a callback, or when the host answers 0, the version counts as 1.
VstInt32 AudioEffect::getMasterVersion() {
  if (!audioMaster) return 1;
  const VstIntPtr version = callMaster(audioMasterVersion);
  return version ? static_cast<VstInt32>(version) : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(callMaster(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callMaster(audioMasterIdle); }

// Text helpers. Number texts keep two decimals when they fit, fewer when not, and
// fall back to exponent form for magnitudes that no fixed form fits.
void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
  if (!text) return;
  if (maxLen <= 0) {
    *text = '\0';
    return;
  }
  const size_t limit = static_cast<size_t>(maxLen);
  char buffer[64];
  if (std::isnan(value)) {
    vst_strncpy(text, "nan", limit);
    return;
  }
  if (std::isinf(value)) {
    vst_strncpy(text, value > 0 ? "inf" : "-inf", limit);
    return;
  }
  // With a limit of 8, 123456.789 gives "123456.79", one character too long, then "123456.8",
  // which fits. The 64-byte buffer holds even the largest float with two decimals.
  for (int decimals = 2; decimals >= 0; --decimals) {
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    // "-0.00" for a tiny negative value says nothing the plain zero does not.
    const char* shown = buffer;
    if (buffer[0] == '-' && std::strspn(buffer + 1, "0.") == std::strlen(buffer + 1)) ++shown;
    if (n > 0 && std::strlen(shown) <= limit) {
      vst_strncpy(text, shown, limit);
      return;
    }
  }
  // With a limit of 8, -1.234e12 fits in no fixed form; three digits give "-1.23e+12", nine
  // characters, and two give "-1.2e+12", which fits.
  for (int precision = 3; precision >= 1; --precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
    if (std::strlen(buffer) <= limit) {
      vst_strncpy(text, buffer, limit);
      return;
    }
  }
  vst_strncpy(text, value < 0 ? "-big" : "big", limit);
}

// Takes a linear gain, not decibels: 1 gives "0.00" and 0.5 gives "-6.02". Zero and negative gains
// have no logarithm and show as minus infinity.
void AudioEffect::dB2string(float value, char* text, VstInt32 maxLen) {
  if (!text) return;
  if (value <= 0.0f || std::isnan(value)) {
    vst_strncpy(text, "-oo", maxLen > 0 ? static_cast<size_t>(maxLen) : 0);
    return;
  }
  float2string(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text, maxLen);
}

void AudioEffect::int2string(VstInt32 value, char* text, VstInt32 maxLen) {
  if (!text) return;
  if (maxLen <= 0) {
    *text = '\0';
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
  // A number too long for the limit is shown rounded rather than cut, since lost digits would read
  // as another number: 123456789 with a limit of 8 becomes "1.23e+08".
  if (std::strlen(buffer) <= static_cast<size_t>(maxLen))
    vst_strncpy(text, buffer, static_cast<size_t>(maxLen));
  else
    float2string(static_cast<float>(value), text, maxLen);
}
