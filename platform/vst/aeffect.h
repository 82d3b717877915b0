// The VST 2.4 binary interface between a host and a plug-in: the effect record the
// plug-in hands out, the host-to-plug-in opcodes of its dispatcher and the host
// callback's opcodes. Everything here is what hosts already compiled against expect:
// sizes, offsets, numbers and calling conventions must not change.
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstInt64 = int64_t;
using VstIntPtr = intptr_t;  // pointer-sized: 64 bits on x86-64

struct AEffect;

// Host callback: (effect, opcode, index, value, ptr, opt) -> answer.
using audioMasterCallback = VstIntPtr (*)(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);
using AEffectProcessProc = void (*)(AEffect*, float**, float**, VstInt32);
using AEffectProcessDoubleProc = void (*)(AEffect*, double**, double**, VstInt32);
using AEffectSetParameterProc = void (*)(AEffect*, VstInt32, float);
using AEffectGetParameterProc = float (*)(AEffect*, VstInt32);

constexpr VstInt32 vst_four_cc(char a, char b, char c, char d) {
  return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr VstInt32 kEffectMagic = vst_four_cc('V', 's', 't', 'P');
constexpr VstInt32 kVstVersion = 2400;

// The effect record. The host reads and writes it directly; the plug-in is found
// only through `object` (hosts write their own pointers into resvd1, resvd2, user).
struct AEffect {
  VstInt32 magic;                                  // kEffectMagic
  AEffectDispatcherProc dispatcher;                // host -> plug-in opcodes
  AEffectProcessProc process;                      // accumulating process (obsolete)
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;                                  // VstAEffectFlags
  VstIntPtr resvd1;                                // host's
  VstIntPtr resvd2;                                // host's
  VstInt32 initialDelay;                           // latency in samples
  VstInt32 realQualities;                          // unused
  VstInt32 offQualities;                           // unused
  float ioRatio;                                   // unused
  void* object;                                    // the AudioEffect instance
  void* user;                                      // host's
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  char future[56];
};

static_assert(sizeof(void*) != 8 || sizeof(AEffect) == 192, "effect record must be 192 bytes on 64-bit");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, initialDelay) == 80, "initialDelay must sit at byte 80");

enum VstAEffectFlags : VstInt32 {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in opcodes, first set.
enum AEffectOpcodes : VstInt32 {
  effOpen = 0,
  effClose,            // 1: the plug-in deletes itself
  effSetProgram,       // 2: value = program
  effGetProgram,       // 3
  effSetProgramName,   // 4: ptr = name
  effGetProgramName,   // 5: ptr = buffer of kVstMaxProgNameLen + 1
  effGetParamLabel,    // 6: ptr = buffer
  effGetParamDisplay,  // 7: ptr = buffer
  effGetParamName,     // 8: ptr = buffer
  effGetVu,            // 9: obsolete
  effSetSampleRate,    // 10: opt = rate
  effSetBlockSize,     // 11: value = block size
  effMainsChanged,     // 12: value = 0 off (suspend), 1 on (resume)
  effEditGetRect,      // 13: ptr = ERect**
  effEditOpen,         // 14: ptr = parent window; on Linux value = the host's Display*
  effEditClose,        // 15
  effEditDraw,         // 16: obsolete
  effEditMouse,        // 17: obsolete
  effEditKey,          // 18: obsolete
  effEditIdle,         // 19
  effEditTop,          // 20: obsolete
  effEditSleep,        // 21: obsolete
  effIdentify,         // 22: obsolete
  effGetChunk,         // 23: ptr = void** to fill, index = 1 for a program; returns the size
  effSetChunk,         // 24: ptr = bytes, value = size, index = 1 for a program
  effNumOpcodes
};

// Plug-in -> host opcodes, first set.
enum AudioMasterOpcodes : VstInt32 {
  audioMasterAutomate = 0,  // index = parameter, opt = value
  audioMasterVersion,       // 1: returns the host's VST version (2400)
  audioMasterCurrentId,     // 2
  audioMasterIdle,          // 3
  audioMasterPinConnected,  // 4: obsolete
};

enum VstStringConstants : VstInt32 {
  kVstMaxProgNameLen = 24,
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
};

// Copies at most maxLen characters and always terminates (dst needs maxLen + 1 bytes).
inline char* vst_strncpy(char* dst, const char* src, size_t maxLen) {
  if (!dst) return dst;
  size_t i = 0;
  if (src)
    for (; i < maxLen && src[i]; ++i) dst[i] = src[i];
  dst[i] = '\0';
  return dst;
}

// Appends src to dst so that dst holds at most maxLen characters and a terminator.
inline char* vst_strncat(char* dst, const char* src, size_t maxLen) {
  if (!dst) return dst;
  size_t n = 0;
  while (n < maxLen && dst[n]) ++n;
  return vst_strncpy(dst + n, src, maxLen - n) - n;
}
