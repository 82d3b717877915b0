// What a host sees of the plug-in: identity, parameters, programs and chunks.
#include <cstring>

#include "plugin_host.h"

namespace {

// Each test gets its own installation and one open plug-in. The installation is declared first, so
// it is in place before the plug-in starts and outlives it, because members are destroyed in
// reverse order.
class PluginQueries : public ::testing::Test {
 protected:
  installation install;
  plugin_instance plugin;
};

TEST_F(PluginQueries, Identity) {
  AEffect* e = plugin.effect;
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->numParams, 27);
  EXPECT_EQ(e->numPrograms, 48);
  EXPECT_EQ(e->uniqueID, 0x38343637);
  EXPECT_TRUE(e->flags & effFlagsCanReplacing);
  EXPECT_TRUE(e->flags & effFlagsProgramChunks);
  EXPECT_TRUE(e->flags & effFlagsHasEditor);
  EXPECT_EQ(e->initialDelay, 8192);  // 8192 taps, blocks of 2048
  EXPECT_EQ(plugin.dispatch(effGetPlugCategory), 1);
  EXPECT_EQ(plugin.dispatch(effGetVendorVersion), 1004);
  EXPECT_EQ(plugin.dispatch(effGetTailSize), 2646000);
  EXPECT_EQ(plugin.text(effGetEffectName), "Tessary (Vanta Edition)");
  EXPECT_EQ(plugin.text(effGetProductString), "Tessary (Vanta Edition)");
  EXPECT_EQ(plugin.text(effGetVendorString), "Quorbel");
  // Read after the start-up and the queries above, so an empty log covers both.
  EXPECT_EQ(install.messages(), "");
}

TEST_F(PluginQueries, ParameterNamesLabelsAndDisplays) {
  const char* names[27] = {"Gain",     "Filters", "Filter#1", "Mode #1", "Freq #1", "Gain #1", "Q #1",
                           "Filter#2", "Mode #2", "Freq #2",  "Gain #2", "Q #2",    "Filter#3", "Mode #3",
                           "Freq #3",  "Gain #3", "Q #3",     "Filter#4", "Mode #4", "Freq #4", "Gain #4",
                           "Q #4",     "Filter#5", "Mode #5", "Freq #5",  "Gain #5", "Q #5"};
  const char* labels[5] = {"state", "type", "Hz", "dB", "amt"};
  for (int i = 0; i < 27; ++i) {
    EXPECT_EQ(plugin.text(effGetParamName, i), names[i]);
    // After the two global parameters come five bands of five: index 13 gives (13 - 2) % 5 = 1,
    // "type", in band 11 / 5 = 2, which is "Mode #3".
    EXPECT_EQ(plugin.text(effGetParamLabel, i), i == 0 ? "dB" : i == 1 ? "state" : labels[(i - 2) % 5]);
    // VST gives a parameter text 8 characters. The 256-byte buffer in text() lets a longer one
    // show up here instead of overrunning.
    EXPECT_LE(plugin.text(effGetParamDisplay, i).size(), 8u);
  }
  // text() starts from a zeroed buffer, so an index out of range passes whether the plug-in writes
  // an empty string or nothing.
  EXPECT_EQ(plugin.text(effGetParamName, 27), "");
  EXPECT_EQ(plugin.text(effGetParamName, -1), "");
  EXPECT_EQ(plugin.text(effGetParamDisplay, 1), "On");
  for (int band = 0; band < 5; ++band) EXPECT_EQ(plugin.text(effGetParamDisplay, 2 + 5 * band), "Off");
  plugin.set(13, 1.0f);  // band 3 is always a peaking band
  EXPECT_EQ(plugin.text(effGetParamDisplay, 13), "Peaking");
  plugin.set(0, 0.0f);
  EXPECT_EQ(plugin.text(effGetParamDisplay, 0), "-oo");
  plugin.set(0, 0.5f);
  // The "-oo" check comes before the parse because std::stof throws on that text.
  const std::string unity = plugin.text(effGetParamDisplay, 0);
  EXPECT_NE(unity, "-oo");
  EXPECT_NEAR(std::stof(unity), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(plugin.get(0), 0.5f);
  plugin.set(1, 0.0f);
  EXPECT_EQ(plugin.text(effGetParamDisplay, 1), "Off");
}

TEST_F(PluginQueries, ProgramNames) {
  for (int i = 0; i < 48; ++i) {
    char name[64] = {};
    EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, i, 0, name), 1);
    EXPECT_STREQ(name, "Default");
  }
  // Passed straight to dispatch, since text() would hide whether a refused index left the caller's
  // buffer alone.
  char untouched[8] = "xyz";
  EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, 48, 0, untouched), 0);
  EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, -1, 0, untouched), 0);
  EXPECT_STREQ(untouched, "xyz");

  char full[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26 characters: 24 are kept
  // Set before the renaming, so the check of 0.25 below shows that an overlong name spills into no
  // value.
  plugin.set(0, 0.25f);
  plugin.dispatch(effSetProgramName, 0, 0, full);
  EXPECT_EQ(plugin.text(effGetProgramName), "ABCDEFGHIJKLMNOPQRSTUVWX");
  char name[64] = {};
  plugin.dispatch(effGetProgramNameIndexed, 0, 0, name);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_FLOAT_EQ(plugin.get(0), 0.25f);
  // A shorter name has to replace the whole old one, with no "DEF..." left behind it.
  char shorter[] = "Mix";
  plugin.dispatch(effSetProgramName, 0, 0, shorter);
  EXPECT_EQ(plugin.text(effGetProgramName), "Mix");
}

TEST_F(PluginQueries, ChunkSizesOtherThanTheRecordsAreRefused) {
  void* bank = nullptr;
  // A bank is 48 program records of 532 bytes: 48 * 532 = 25536.
  ASSERT_EQ(plugin.dispatch(effGetChunk, 0, 0, &bank), 25536);
  const std::vector<char> before(static_cast<char*>(bank), static_cast<char*>(bank) + 25536);
  std::vector<char> junk(25536, 0x7F);
  const struct {
    VstIntPtr size;
    // One byte off either size, the right size for the other kind of chunk, and an empty bank.
    VstInt32 is_preset;
  } refused[] = {{531, 1}, {533, 1}, {25535, 0}, {25537, 0}, {532, 0}, {25536, 1}, {0, 0}};
  for (const auto& c : refused) EXPECT_EQ(plugin.dispatch(effSetChunk, c.is_preset, c.size, junk.data()), 0) << c.size;
  EXPECT_EQ(std::memcmp(bank, before.data(), before.size()), 0);
}

TEST_F(PluginQueries, ProgramChunkReplacesOnlyTheCurrentProgram) {
  plugin.dispatch(effSetProgram, 0, 3);
  // The name starts at byte 0 and the 27 floats at byte 24, ending at 24 + 108 = 132. The rest
  // stays zero.
  std::vector<unsigned char> record(532, 0);
  std::memcpy(record.data(), "Loaded", 7);
  const float values[27] = {0.75f, 1.5f};  // a value outside 0..1 is stored as it is
  std::memcpy(record.data() + 24, values, sizeof values);
  ASSERT_EQ(plugin.dispatch(effSetChunk, 1, 532, record.data()), 1);
  EXPECT_EQ(plugin.text(effGetProgramName), "Loaded");
  EXPECT_FLOAT_EQ(plugin.get(0), 0.75f);
  EXPECT_FLOAT_EQ(plugin.get(1), 1.5f);
  plugin.dispatch(effSetProgram, 0, 2);
  EXPECT_FLOAT_EQ(plugin.get(0), 0.5f);
  EXPECT_EQ(plugin.text(effGetProgramName), "Default");
}

TEST_F(PluginQueries, BankRoundTrip) {
  // Every program gets its own name and values, so a record restored to the wrong slot shows.
  // Program 7 holds 0.07 and 0.93.
  for (int p = 0; p < 48; ++p) {
    plugin.dispatch(effSetProgram, 0, p);
    plugin.set(0, p / 100.0f);
    plugin.set(4, 1.0f - p / 100.0f);
    char name[32];
    std::snprintf(name, sizeof name, "Program %d", p);
    plugin.dispatch(effSetProgramName, 0, 0, name);
  }
  void* bank = nullptr;
  ASSERT_EQ(plugin.dispatch(effGetChunk, 0, 0, &bank), 25536);
  const std::vector<unsigned char> saved(static_cast<unsigned char*>(bank), static_cast<unsigned char*>(bank) + 25536);

  plugin_instance other;
  // Selected before the load: the last two checks need the bank to leave the current program at 7.
  other.dispatch(effSetProgram, 0, 7);
  std::vector<unsigned char> copy = saved;  // the host frees its bytes right after the call
  ASSERT_EQ(other.dispatch(effSetChunk, 0, 25536, copy.data()), 1);
  // A plug-in that had kept the pointer instead of copying would now hand back zeros.
  std::fill(copy.begin(), copy.end(), 0);
  void* restored = nullptr;
  ASSERT_EQ(other.dispatch(effGetChunk, 0, 0, &restored), 25536);
  EXPECT_EQ(std::memcmp(restored, saved.data(), saved.size()), 0);
  EXPECT_FLOAT_EQ(other.get(0), 0.07f);
  EXPECT_EQ(other.text(effGetProgramName), "Program 7");
}

}  // namespace
