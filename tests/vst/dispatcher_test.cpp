// The dispatcher and the record's entries on an effect defined here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sample_effect.h"

namespace {

// Drives a sample_effect through the AEffect record it hands out, as a host would, and compares
// the answers with the effect's own memory, the counters and a log of the calls it makes back. The
// fixture builds a new effect for each of its tests, points `current_log` at its own log first,
// and ends with effClose, which deletes the instance. A test that closes the effect itself must
// therefore null `fx`. The last test needs no effect and checks the static text helpers directly.
struct host_log {
  std::vector<std::pair<VstInt32, VstInt32>> calls;  // opcode, index
  float last_opt = 0.0f;
};
// The host callback is a plain function without a context argument, so it finds the running test's
// log through this pointer. Being thread_local, it is null on any other thread, and calls made
// there are answered but not recorded.
thread_local host_log* current_log = nullptr;

// Version queries are logged too. Other opcodes are answered 1, which is what lets ioChanged(),
// updateDisplay() and beginEdit() report success.
VstIntPtr logging_master(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (current_log) {
    current_log->calls.emplace_back(opcode, index);
    current_log->last_opt = opt;
  }
  return opcode == audioMasterVersion ? kVstVersion : 1;
}

class Dispatcher : public ::testing::Test {
 protected:
  // The log is installed before construction so that a call to the host from the constructor would
  // be recorded.
  void SetUp() override {
    current_log = &log;
    effect = new sample_effect(logging_master, &counters);
    fx = effect->getAeffect();
  }
  // effClose deletes the effect, so there is no delete here. The log is detached only afterwards,
  // so that calls made while closing still land in a living object.
  void TearDown() override {
    if (fx) dispatch(effClose);
    current_log = nullptr;
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return fx->dispatcher(fx, opcode, index, value, ptr, opt);
  }
  // Returns what the opcode wrote. The buffer starts as 127 '#' characters plus a terminator, so
  // an opcode that writes nothing yields 127 '#', which differs from one that writes an empty
  // string.
  std::string text(VstInt32 opcode, VstInt32 index = 0) {
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    buffer[127] = '\0';
    dispatch(opcode, index, 0, buffer);
    return buffer;
  }

  host_log log;
  // Owned by the fixture rather than the effect, so it can still be read after effClose has
  // destroyed the instance.
  sample_counters counters;
  sample_effect* effect = nullptr;
  AEffect* fx = nullptr;
};

TEST_F(Dispatcher, RecordDescribesTheEffect) {
  EXPECT_EQ(fx->magic, kEffectMagic);
  EXPECT_EQ(fx->object, effect);
  EXPECT_EQ(fx->numInputs, 2);
  EXPECT_EQ(fx->numOutputs, 2);
  EXPECT_EQ(fx->numParams, 3);
  EXPECT_EQ(fx->numPrograms, 4);
  EXPECT_EQ(fx->initialDelay, sample_effect::kLatency);
  EXPECT_EQ(fx->uniqueID, vst_four_cc('T', 's', 'm', 'p'));
  // Compares the whole word, so an extra flag fails as surely as a missing one.
  EXPECT_EQ(fx->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsHasEditor);
  EXPECT_NE(fx->processReplacing, nullptr);
  EXPECT_EQ(fx->processDoubleReplacing, nullptr);
  // Constructing must not call the host: scanning hosts answer only the version.
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(Dispatcher, NamesVersionsAndCategory) {
  EXPECT_EQ(text(effGetEffectName), "Sample Effect");
  EXPECT_EQ(text(effGetVendorString), "Sample Vendor");
  EXPECT_EQ(text(effGetProductString), "Sample Product");
  EXPECT_EQ(dispatch(effGetVendorVersion), 1234);
  EXPECT_EQ(dispatch(effGetVstVersion), 2400);
  EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(dispatch(effGetTailSize), 4410);
}

TEST_F(Dispatcher, Parameters) {
  EXPECT_EQ(text(effGetParamName, 0), "Gain");
  EXPECT_EQ(text(effGetParamLabel, 1), "amt");
  EXPECT_EQ(text(effGetParamDisplay, 0), "0.00");  // 2 x 0.5 is unity gain
  // An index the effect does not know leaves the buffer as it was.
  EXPECT_EQ(text(effGetParamName, 7), std::string(127, '#'));
  fx->setParameter(fx, 0, 0.0f);
  EXPECT_EQ(fx->getParameter(fx, 0), 0.0f);
  EXPECT_EQ(text(effGetParamDisplay, 0), "-oo");
  // With three parameters, 2 is the last valid index and 3 is the first invalid one.
  EXPECT_EQ(dispatch(effCanBeAutomated, 2), 1);
  EXPECT_EQ(dispatch(effCanBeAutomated, 3), 0);
  // Null buffers are refused at the boundary.
  EXPECT_EQ(dispatch(effGetParamName, 0, 0, nullptr), 0);
}

TEST_F(Dispatcher, ProgramsByNumberAndName) {
  dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(dispatch(effGetProgram), 2);
  // With four programs, 4 is one past the end. The low 32 bits of 1 << 40 are zero, so narrowing
  // before the range check would select program 0; starting from program 2 makes that visible.
  for (VstIntPtr bad : {VstIntPtr{4}, VstIntPtr{-1}, VstIntPtr{1} << 40}) {
    dispatch(effSetProgram, 0, bad);
    EXPECT_EQ(dispatch(effGetProgram), 2) << bad;
  }
  char name[] = "Renamed";
  // Renames the current program, still 2 after the refused changes, so program 1 keeps its name
  // below.
  dispatch(effSetProgramName, 0, 0, name);
  EXPECT_EQ(text(effGetProgramName), "Renamed");
  char buffer[64] = "untouched";
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, 1, 0, buffer), 1);
  EXPECT_STREQ(buffer, "Init1");
  std::strcpy(buffer, "untouched");
  EXPECT_EQ(dispatch(effGetProgramNameIndexed, 4, 0, buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
}

TEST_F(Dispatcher, ChunksAreCopiedFromBytesTheHostFrees) {
  void* data = nullptr;
  // Index 0 asks for the whole bank, index 1 for the current program alone. The effect returns the
  // size and stores a pointer to its own memory in `data`, so no bytes are copied here.
  const VstIntPtr bank_size = dispatch(effGetChunk, 0, 0, &data);
  ASSERT_EQ(bank_size, static_cast<VstIntPtr>(sizeof effect->bank));
  EXPECT_EQ(data, effect->bank);
  EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), static_cast<VstIntPtr>(sizeof(sample_program)));

  sample_program replacement[sample_effect::kPrograms];
  std::memcpy(replacement, effect->bank, sizeof replacement);
  // Changes one value in the last program, so the check after the call shows that the copy reached
  // the end of the bank.
  replacement[3].params[2] = 0.75f;
  {
    // Ardour frees the bytes right after the call.
    auto bytes = std::make_unique<unsigned char[]>(sizeof replacement);
    std::memcpy(bytes.get(), replacement, sizeof replacement);
    // The bytes are freed as this scope ends; an effect that kept the pointer would be left with
    // freed memory.
    EXPECT_EQ(dispatch(effSetChunk, 0, static_cast<VstIntPtr>(sizeof replacement), bytes.get()), 1);
  }
  EXPECT_EQ(effect->bank[3].params[2], 0.75f);

  // Wrong sizes, null bytes and sizes beyond 32 bits change nothing.
  std::vector<unsigned char> junk(sizeof replacement + 1, 0xff);
  // The last size has the correct bank size in its low 32 bits, so it is refused only if the full
  // 64-bit value is checked. `junk` is one byte longer than the bank, so it also covers the size
  // that is one too large.
  const VstIntPtr refused[] = {static_cast<VstIntPtr>(sizeof replacement) - 1,
                               static_cast<VstIntPtr>(sizeof replacement) + 1, 0, -5,
                               (VstIntPtr{1} << 32) + static_cast<VstIntPtr>(sizeof replacement)};
  for (VstIntPtr size : refused) EXPECT_EQ(dispatch(effSetChunk, 0, size, junk.data()), 0) << size;
  EXPECT_EQ(dispatch(effSetChunk, 0, static_cast<VstIntPtr>(sizeof replacement), nullptr), 0);
  EXPECT_EQ(dispatch(effGetChunk, 0, 0, nullptr), 0);
  EXPECT_EQ(std::memcmp(effect->bank, replacement, sizeof replacement), 0);
}

TEST_F(Dispatcher, CanDoAnswers) {
  // Writable arrays, because the dispatcher takes a plain void* and string literals are const.
  char insert[] = "plugAsChannelInsert", midi[] = "receiveVstMidiEvent", unknown[] = "bogusCapability";
  // In VST 2, 1 means yes, -1 means no and 0 means the effect does not know.
  EXPECT_EQ(dispatch(effCanDo, 0, 0, insert), 1);
  EXPECT_EQ(dispatch(effCanDo, 0, 0, midi), -1);
  EXPECT_EQ(dispatch(effCanDo, 0, 0, unknown), 0);
  EXPECT_EQ(dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(Dispatcher, UnknownAndObsoleteOpcodesAnswerZero) {
  // The bare numbers lie outside the opcode range: 80 directly follows effGetNumMidiOutputChannels
  // (79), 1000 is far above, and -1 is below zero.
  const VstInt32 opcodes[] = {effGetVu,         effEditDraw,         effIdentify,   effProcessEvents,
                              effString2Parameter, effGetInputProperties, effSetBypass, effVendorSpecific,
                              effShellGetNextPlugin, effBeginSetProgram,  effStartProcess, effSetProcessPrecision,
                              80,               1000,                -1};
  char buffer[256] = {};
  // Every argument is non-zero and the buffer is real, so a zero answer cannot come from a refused
  // null pointer.
  for (VstInt32 op : opcodes) EXPECT_EQ(dispatch(op, 1, 2, buffer, 3.0f), 0) << op;
}

TEST_F(Dispatcher, NothingThrownReachesTheHost) {
  char what[] = "throw";
  EXPECT_EQ(dispatch(effCanDo, 0, 0, what), 0);  // throws a non-standard exception
  EXPECT_EQ(fx->getParameter(fx, 99), 0.0f);     // throws std::logic_error
  fx->setParameter(fx, 1, -1.0f);                // throws std::runtime_error
  // Program 0 is current, so its slot shows that the rejected -1.0 was not stored.
  EXPECT_EQ(effect->bank[0].params[1], 1.0f);
  // The sample effect throws on a block of 13 frames. Outputs start at 7.0 so that the 1.0
  // expected after the second call must have been written by it: input 1.0 x 2 x 0.5.
  std::vector<float> a(13, 1.0f), b(13, 1.0f), c(13, 7.0f), d(13, 7.0f);
  float* in[] = {a.data(), b.data()};
  float* out[] = {c.data(), d.data()};
  fx->processReplacing(fx, in, out, 13);  // throws inside
  fx->processReplacing(fx, in, out, 12);  // and the next block runs
  EXPECT_EQ(c[0], 1.0f);
}

TEST_F(Dispatcher, ObsoleteAccumulatingProcessAddsOntoTheOutputs) {
  // Longer than the entry's internal piece, so the pieces must join up.
  std::vector<float> a(700), b(700), c(700, 1.0f), d(700, 1.0f);
  // A ramp gives each frame its own value, so a piece that is repeated, skipped or shifted shows
  // up. Whole numbers this small are exact in a float.
  for (int i = 0; i < 700; ++i) a[i] = b[i] = static_cast<float>(i);
  float* in[] = {a.data(), b.data()};
  float* out[] = {c.data(), d.data()};
  fx->process(fx, in, out, 700);
  // Outputs began at 1.0, so adding gives 1 + i where replacing would give i: frame 37 must read
  // 38.
  for (int i = 0; i < 700; i += 37) EXPECT_EQ(d[i], 1.0f + i) << i;  // gain 2 x 0.5
}

TEST_F(Dispatcher, MainsChangedOnlyPassesChangesOfState) {
  // Ardour switches on twice in a row.
  dispatch(effMainsChanged, 0, 1);
  dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(counters.resumes, 1);
  dispatch(effMainsChanged, 0, 0);
  dispatch(effMainsChanged, 0, 0);
  EXPECT_EQ(counters.suspends, 1);
  dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(counters.resumes, 2);
}

TEST_F(Dispatcher, SampleRateAndBlockSize) {
  EXPECT_EQ(effect->getSampleRate(), 44100.0f);  // a scan sets neither
  EXPECT_EQ(effect->getBlockSize(), 1024);
  dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  dispatch(effSetBlockSize, 0, 256);
  EXPECT_EQ(effect->getSampleRate(), 96000.0f);
  EXPECT_EQ(effect->getBlockSize(), 256);
  // A zero or negative rate and a zero block size are ignored, so the values set before must
  // survive.
  dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
  dispatch(effSetSampleRate, 0, 0, nullptr, -1.0f);
  dispatch(effSetBlockSize, 0, 0);
  EXPECT_EQ(effect->getSampleRate(), 96000.0f);
  EXPECT_EQ(effect->getBlockSize(), 256);
}

TEST_F(Dispatcher, InstanceFoundOnlyThroughObject) {
  // Hosts keep their own pointers in these fields.
  int host_data = 0;
  // Values that an effect must not take for its own instance pointer; -1 would not even be a
  // usable address.
  fx->resvd1 = reinterpret_cast<VstIntPtr>(&host_data);
  fx->resvd2 = -1;
  fx->user = &host_data;
  EXPECT_EQ(text(effGetEffectName), "Sample Effect");
  // A record that is not an effect's is refused, not followed.
  AEffect foreign{};
  // `object` is valid here but the zeroed record has no magic, so the refusal must come from
  // checking the magic. Following `object` would have answered 1234.
  foreign.object = effect;
  // Called through fx because the foreign record's own function pointers are null.
  EXPECT_EQ(fx->dispatcher(&foreign, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(fx->dispatcher(nullptr, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(fx->getParameter(nullptr, 0), 0.0f);
}

TEST_F(Dispatcher, EditorOpcodes) {
  // effEditGetRect stores a pointer to the effect's rectangle, so the test passes the address of
  // this pointer and does not free the result.
  ERect* rect = nullptr;
  int parent = 0, display = 0;
  // The display travels in `value` and the parent window in `ptr`. Two local ints serve, since the
  // test only compares their addresses.
  EXPECT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(&display), &parent), 1);
  EXPECT_EQ(counters.editor_parent, &parent);
  EXPECT_EQ(counters.editor_display, &display);
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 200);
  EXPECT_EQ(rect->bottom, 120);
  dispatch(effEditIdle);
  dispatch(effEditIdle);
  EXPECT_EQ(counters.editor_idles, 2);
  dispatch(effEditClose);
  dispatch(effEditIdle);  // closed: the frame is gone, nothing runs
  EXPECT_EQ(counters.editor_idles, 2);
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, nullptr), 0);
}

TEST_F(Dispatcher, NotificationsReachTheHost) {
  effect->setParameterAutomated(2, 0.125f);
  EXPECT_EQ(effect->bank[0].params[2], 0.125f);
  EXPECT_TRUE(effect->ioChanged());
  EXPECT_TRUE(effect->updateDisplay());
  EXPECT_TRUE(effect->beginEdit(1));
  // The comparison covers order and number as well as content, so a duplicate or extra
  // notification fails. Calls that carry no index are logged with 0.
  const std::vector<std::pair<VstInt32, VstInt32>> expected = {{audioMasterAutomate, 2},
                                                               {audioMasterIOChanged, 0},
                                                               {audioMasterUpdateDisplay, 0},
                                                               {audioMasterBeginEdit, 1}};
  EXPECT_EQ(log.calls, expected);
  // Asked after the log is compared, because a version query would be logged as well.
  EXPECT_EQ(effect->getMasterVersion(), 2400);
}

TEST_F(Dispatcher, CloseDeletesTheInstanceAndItsEditor) {
  dispatch(effOpen);
  EXPECT_EQ(counters.opens, 1);
  EXPECT_EQ(dispatch(effClose), 1);
  // The record died with the instance; without this, TearDown would close it a second time.
  fx = nullptr;
  EXPECT_EQ(counters.closes, 1);
  EXPECT_EQ(counters.destroyed, 1);
}

TEST(TextHelpers, AtMostEightCharacters) {
  struct row {
    float value;
    const char* expected;
  };
  // Two decimals are kept while the text fits in eight characters: 20000.00 fills them exactly,
  // 123456.70 would need nine and drops to one decimal, and -1234567 has room for none. Larger
  // magnitudes switch to an exponent. A tiny negative value loses its sign instead of showing as
  // -0.00.
  const row rows[] = {
      {0.0f, "0.00"},     {-0.001f, "0.00"},      {1.5f, "1.50"},   {-20.0f, "-20.00"},
      {20000.0f, "20000.00"}, {123456.7f, "123456.7"}, {1234567.0f, "1234567"}, {-1234567.0f, "-1234567"},
      {1.0e12f, "1e+12"},   {-3.0e20f, "-3e+20"},
  };
  for (const row& r : rows) {
    char text[16];
    // Filled so that a missing terminator would show as trailing '#' characters.
    std::memset(text, '#', sizeof text);
    AudioEffect::float2string(r.value, text, 8);
    EXPECT_STREQ(text, r.expected) << r.value;
    EXPECT_LE(std::strlen(text), 8u);
  }
  char text[16];
  AudioEffect::dB2string(0.0f, text, 8);
  EXPECT_STREQ(text, "-oo");
  // A logarithm has no real value for zero or below, so both give "-oo". A level of 2.0 gives 20 x
  // log10(2), or 6.02.
  AudioEffect::dB2string(-1.0f, text, 8);
  EXPECT_STREQ(text, "-oo");
  AudioEffect::dB2string(1.0f, text, 8);
  EXPECT_STREQ(text, "0.00");
  AudioEffect::dB2string(2.0f, text, 8);
  EXPECT_STREQ(text, "6.02");
  // This number needs nine characters with its sign, so only the length limit is checked, not the
  // text.
  AudioEffect::int2string(-12345678, text, 8);
  EXPECT_LE(std::strlen(text), 8u);
  AudioEffect::int2string(42, text, 8);
  EXPECT_STREQ(text, "42");
  // The limit does not count the terminator: three characters need a buffer of four, and five need
  // the six bytes of `copy` below.
  char small[4];
  AudioEffect::float2string(1000.0f, small, 3);
  EXPECT_LE(std::strlen(small), 3u);
  char copy[6];
  vst_strncpy(copy, "longer than five", 5);
  EXPECT_STREQ(copy, "longe");
}

}  // namespace
