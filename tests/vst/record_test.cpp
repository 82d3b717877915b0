// The effect record and the opcode numbers as compiled hosts expect them.
#include <gtest/gtest.h>

#include <cstddef>

#include "aeffectx.h"

// Pins the memory layout of AEffect and the values of selected opcodes, flags and categories to
// literal numbers. A host and a plug-in are compiled separately and agree only through these
// offsets and integers, so a reordered member or shifted enumerator would still compile yet break
// at run time. Both tests fill a table with a name, the value from the header and the expected
// number, then compare the rows in one loop. No effect is created.
TEST(EffectRecord, SizeAndOffsetsOnX86_64) {
  // The expected offsets hold only for 8-byte pointers, so the test stops here on other targets
  // instead of failing row by row.
  ASSERT_EQ(sizeof(void*), 8u);
  // `future` starts at 136, which leaves 56 bytes up to this size. The total catches a changed
  // tail that the offsets alone would miss.
  EXPECT_EQ(sizeof(AEffect), 192u);
  struct field {
    const char* name;
    size_t offset, expected;
  };
  // The offsets include alignment gaps: `flags` ends at 60, but `resvd1` is pointer-sized and
  // starts at 64. The eight bytes between the end of `initialDelay` at 84 and `ioRatio` at 92
  // belong to members not listed here.
  const field fields[] = {
      {"magic", offsetof(AEffect, magic), 0},
      {"dispatcher", offsetof(AEffect, dispatcher), 8},
      {"process", offsetof(AEffect, process), 16},
      {"setParameter", offsetof(AEffect, setParameter), 24},
      {"getParameter", offsetof(AEffect, getParameter), 32},
      {"numPrograms", offsetof(AEffect, numPrograms), 40},
      {"numParams", offsetof(AEffect, numParams), 44},
      {"numInputs", offsetof(AEffect, numInputs), 48},
      {"numOutputs", offsetof(AEffect, numOutputs), 52},
      {"flags", offsetof(AEffect, flags), 56},
      {"resvd1", offsetof(AEffect, resvd1), 64},
      {"resvd2", offsetof(AEffect, resvd2), 72},
      {"initialDelay", offsetof(AEffect, initialDelay), 80},
      {"ioRatio", offsetof(AEffect, ioRatio), 92},
      {"object", offsetof(AEffect, object), 96},
      {"user", offsetof(AEffect, user), 104},
      {"uniqueID", offsetof(AEffect, uniqueID), 112},
      {"version", offsetof(AEffect, version), 116},
      {"processReplacing", offsetof(AEffect, processReplacing), 120},
      {"processDoubleReplacing", offsetof(AEffect, processDoubleReplacing), 128},
      {"future", offsetof(AEffect, future), 136},
  };
  // EXPECT lets the loop continue, so one moved member shows every later member it shifted, each
  // by name.
  for (const field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

TEST(EffectRecord, MagicAndNumbers) {
  // 'VstP' read as a big-endian four-character code.
  EXPECT_EQ(kEffectMagic, 0x56737450);
  // Four 16-bit edges without padding.
  EXPECT_EQ(sizeof(ERect), 8u);
  struct number {
    const char* name;
    int value, expected;
  };
  // Calls to the effect and calls to the host are numbered separately, so effOpen and
  // audioMasterAutomate are both 0. The rows are samples spread over each range: in an enum that
  // counts up by itself, an entry added or lost shifts the later ones and fails at the next row.
  // The flags are single bits (1, 16, 32) that can be combined, not consecutive numbers.
  const number numbers[] = {
      {"effOpen", effOpen, 0},
      {"effClose", effClose, 1},
      {"effSetProgram", effSetProgram, 2},
      {"effGetParamDisplay", effGetParamDisplay, 7},
      {"effSetSampleRate", effSetSampleRate, 10},
      {"effMainsChanged", effMainsChanged, 12},
      {"effEditGetRect", effEditGetRect, 13},
      {"effEditOpen", effEditOpen, 14},
      {"effEditIdle", effEditIdle, 19},
      {"effGetChunk", effGetChunk, 23},
      {"effSetChunk", effSetChunk, 24},
      {"effProcessEvents", effProcessEvents, 25},
      {"effGetProgramNameIndexed", effGetProgramNameIndexed, 29},
      {"effGetPlugCategory", effGetPlugCategory, 35},
      {"effGetEffectName", effGetEffectName, 45},
      {"effGetVendorVersion", effGetVendorVersion, 49},
      {"effCanDo", effCanDo, 51},
      {"effGetTailSize", effGetTailSize, 52},
      {"effGetVstVersion", effGetVstVersion, 58},
      {"effSetProcessPrecision", effSetProcessPrecision, 77},
      {"effGetNumMidiOutputChannels", effGetNumMidiOutputChannels, 79},
      {"audioMasterAutomate", audioMasterAutomate, 0},
      {"audioMasterVersion", audioMasterVersion, 1},
      {"audioMasterIdle", audioMasterIdle, 3},
      {"audioMasterGetTime", audioMasterGetTime, 7},
      {"audioMasterIOChanged", audioMasterIOChanged, 13},
      {"audioMasterSizeWindow", audioMasterSizeWindow, 15},
      {"audioMasterGetSampleRate", audioMasterGetSampleRate, 16},
      {"audioMasterGetCurrentProcessLevel", audioMasterGetCurrentProcessLevel, 23},
      {"audioMasterGetVendorString", audioMasterGetVendorString, 32},
      {"audioMasterCanDo", audioMasterCanDo, 37},
      {"audioMasterUpdateDisplay", audioMasterUpdateDisplay, 42},
      {"audioMasterBeginEdit", audioMasterBeginEdit, 43},
      {"audioMasterEndEdit", audioMasterEndEdit, 44},
      {"effFlagsHasEditor", effFlagsHasEditor, 1},
      {"effFlagsCanReplacing", effFlagsCanReplacing, 16},
      {"effFlagsProgramChunks", effFlagsProgramChunks, 32},
      {"kPlugCategEffect", kPlugCategEffect, 1},
      {"kPlugCategGenerator", kPlugCategGenerator, 11},
  };
  for (const number& n : numbers) EXPECT_EQ(n.value, n.expected) << n.name;
}
