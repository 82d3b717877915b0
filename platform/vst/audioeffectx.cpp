/*
 * Turns the host's loosely typed opcode arguments into typed calls on the virtual operations, and
 * sends the plug-in's own requests back through callMaster. Opcodes the switch does not list go on
 * to AudioEffect::dispatcher. Yes-or-no answers to the host are 1 or 0, and text operations are
 * called only with a non-null buffer.
 */
#include "audioeffectx.h"

#include <cmath>

#include "aeffeditor.h"

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
      if (!ptr) return 0;
      // The arguments change places: the host's value goes first and its index second.
      return getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetBlockSizeAndSampleRate:
      // A larger value would be altered by the cast to VstInt32. One bad half rejects the pair, so
      // block size and sample rate both stay as they were.
      if (value > 0 && value <= 0x7fffffff && std::isfinite(opt) && opt > 0.0f)
        setBlockSizeAndSampleRate(static_cast<VstInt32>(value), opt);
      return 0;
    case effGetEffectName:
      return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
      return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
      return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effCanDo:
      return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize:
      return getGetTailSize();
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
      // The third part of the key event arrives in the float opt and is cast back to an integer.
      return editor && editor->onKeyDown(index, static_cast<VstInt32>(value), static_cast<VstInt32>(opt)) ? 1 : 0;
    case effEditKeyUp:
      return editor && editor->onKeyUp(index, static_cast<VstInt32>(value), static_cast<VstInt32>(opt)) ? 1 : 0;
    case effSetEditKnobMode:
      return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

bool AudioEffectX::ioChanged() { return callMaster(audioMasterIOChanged) != 0; }

bool AudioEffectX::updateDisplay() { return callMaster(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  return callMaster(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::beginEdit(VstInt32 index) { return callMaster(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return callMaster(audioMasterEndEdit, index) != 0; }

VstInt32 AudioEffectX::canHostDo(char* text) {
  // The number is passed on, not reduced to a bool, so a negative answer stays distinct from 0.
  return text ? static_cast<VstInt32>(callMaster(audioMasterCanDo, 0, 0, text)) : 0;
}
