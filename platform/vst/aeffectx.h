// The VST 2.x extensions of the binary interface: the second set of dispatcher
// opcodes, the host callback's remaining opcodes, plug-in categories and the editor
// rectangle. Numbers continue those of aeffect.h and are fixed by existing hosts.
#pragma once

#include "aeffect.h"

enum AEffectXOpcodes : VstInt32 {
  effProcessEvents = effSetChunk + 1,  // 25: ptr = VstEvents*
  effCanBeAutomated,                   // 26: index = parameter
  effString2Parameter,                 // 27
  effGetNumProgramCategories,          // 28: obsolete
  effGetProgramNameIndexed,            // 29: index = program, value = category, ptr = buffer
  effCopyProgram,                      // 30: obsolete
  effConnectInput,                     // 31: obsolete
  effConnectOutput,                    // 32: obsolete
  effGetInputProperties,               // 33
  effGetOutputProperties,              // 34
  effGetPlugCategory,                  // 35
  effGetCurrentPosition,               // 36: obsolete
  effGetDestinationBuffer,             // 37: obsolete
  effOfflineNotify,                    // 38
  effOfflinePrepare,                   // 39
  effOfflineRun,                       // 40
  effProcessVarIo,                     // 41
  effSetSpeakerArrangement,            // 42
  effSetBlockSizeAndSampleRate,        // 43: obsolete; value = block size, opt = rate
  effSetBypass,                        // 44
  effGetEffectName,                    // 45: ptr = buffer of kVstMaxEffectNameLen + 1
  effGetErrorText,                     // 46: obsolete
  effGetVendorString,                  // 47: ptr = buffer of kVstMaxVendorStrLen + 1
  effGetProductString,                 // 48: ptr = buffer of kVstMaxProductStrLen + 1
  effGetVendorVersion,                 // 49
  effVendorSpecific,                   // 50
  effCanDo,                            // 51: ptr = capability text; 1 yes, -1 no, 0 unknown
  effGetTailSize,                      // 52
  effIdle,                             // 53: obsolete
  effGetIcon,                          // 54: obsolete
  effSetViewPosition,                  // 55: obsolete
  effGetParameterProperties,           // 56
  effKeysRequired,                     // 57: obsolete
  effGetVstVersion,                    // 58
  effEditKeyDown,                      // 59
  effEditKeyUp,                        // 60
  effSetEditKnobMode,                  // 61
  effGetMidiProgramName,               // 62
  effGetCurrentMidiProgram,            // 63
  effGetMidiProgramCategory,           // 64
  effHasMidiProgramsChanged,           // 65
  effGetMidiKeyName,                   // 66
  effBeginSetProgram,                  // 67
  effEndSetProgram,                    // 68
  effGetSpeakerArrangement,            // 69
  effShellGetNextPlugin,               // 70
  effStartProcess,                     // 71
  effStopProcess,                      // 72
  effSetTotalSampleToProcess,          // 73
  effSetPanLaw,                        // 74
  effBeginLoadBank,                    // 75
  effBeginLoadProgram,                 // 76
  effSetProcessPrecision,              // 77
  effGetNumMidiInputChannels,          // 78
  effGetNumMidiOutputChannels,         // 79
};

enum AudioMasterOpcodesX : VstInt32 {
  audioMasterWantMidi = audioMasterPinConnected + 2,  // 6: obsolete
  audioMasterGetTime,                                 // 7
  audioMasterProcessEvents,                           // 8
  audioMasterSetTime,                                 // 9: obsolete
  audioMasterTempoAt,                                 // 10: obsolete
  audioMasterGetNumAutomatableParameters,             // 11: obsolete
  audioMasterGetParameterQuantization,                // 12: obsolete
  audioMasterIOChanged,                               // 13: numInputs/numOutputs/initialDelay changed
  audioMasterNeedIdle,                                // 14: obsolete
  audioMasterSizeWindow,                              // 15: index = width, value = height
  audioMasterGetSampleRate,                           // 16
  audioMasterGetBlockSize,                            // 17
  audioMasterGetInputLatency,                         // 18
  audioMasterGetOutputLatency,                        // 19
  audioMasterGetPreviousPlug,                         // 20: obsolete
  audioMasterGetNextPlug,                             // 21: obsolete
  audioMasterWillReplaceOrAccumulate,                 // 22: obsolete
  audioMasterGetCurrentProcessLevel,                  // 23
  audioMasterGetAutomationState,                      // 24
  audioMasterOfflineStart,                            // 25
  audioMasterOfflineRead,                             // 26
  audioMasterOfflineWrite,                            // 27
  audioMasterOfflineGetCurrentPass,                   // 28
  audioMasterOfflineGetCurrentMetaPass,               // 29
  audioMasterSetOutputSampleRate,                     // 30: obsolete
  audioMasterGetOutputSpeakerArrangement,             // 31: obsolete
  audioMasterGetVendorString,                         // 32: ptr = buffer
  audioMasterGetProductString,                        // 33: ptr = buffer
  audioMasterGetVendorVersion,                        // 34
  audioMasterVendorSpecific,                          // 35
  audioMasterSetIcon,                                 // 36: obsolete
  audioMasterCanDo,                                   // 37: ptr = capability text
  audioMasterGetLanguage,                             // 38
  audioMasterOpenWindow,                              // 39: obsolete
  audioMasterCloseWindow,                             // 40: obsolete
  audioMasterGetDirectory,                            // 41
  audioMasterUpdateDisplay,                           // 42
  audioMasterBeginEdit,                               // 43: index = parameter
  audioMasterEndEdit,                                 // 44: index = parameter
  audioMasterOpenFileSelector,                        // 45
  audioMasterCloseFileSelector,                       // 46
  audioMasterEditFile,                                // 47: obsolete
  audioMasterGetChunkFile,                            // 48: obsolete
  audioMasterGetInputSpeakerArrangement,              // 49: obsolete
};

enum VstPlugCategory : VstInt32 {
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
  kPlugCategAnalysis,
  kPlugCategMastering,
  kPlugCategSpacializer,
  kPlugCategRoomFx,
  kPlugSurroundFx,
  kPlugCategRestoration,
  kPlugCategOfflineProcess,
  kPlugCategShell,
  kPlugCategGenerator,
  kPlugCategMaxCount
};

// Answers of effCanDo and audioMasterCanDo.
enum VstCanDoAnswer : VstInt32 {
  kVstCanDoNo = -1,
  kVstCanDoUnknown = 0,
  kVstCanDoYes = 1,
};

// The editor's rectangle in pixels, as effEditGetRect hands it to the host.
struct ERect {
  VstInt16 top;
  VstInt16 left;
  VstInt16 bottom;
  VstInt16 right;
};
static_assert(sizeof(ERect) == 8, "ERect is four 16-bit integers");
