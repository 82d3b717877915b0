// Level choice, feature mask, floating-point switches and processor type codes.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "dispatch.h"
#include "fake_processor.h"
#include "levels.h"
#include "processor.h"
#include "processor_info.h"

namespace {

// Checks how processor identification turns into a feature mask, a level with its sublevel, a type
// code and an information record, then checks the SSE and x87 control registers. Most
// identification tests fill a fake_processor, install it, and read the result through the dsp_ and
// cpu_ calls, so the order is set up, install, query. The level and sublevel are shared by the
// whole process, as are the control registers by the thread, so tests that change them put them
// back. The constants here are the leaf 1 bits that the fakes report.
constexpr uint32_t kEdxMmx = 1u << 23, kEdxSse = 1u << 25, kEdxSse2 = 1u << 26;
constexpr uint32_t kEcxSse3 = 1u << 0, kEcxSsse3 = 1u << 9, kEcxSse41 = 1u << 19;
constexpr uint32_t kEcxSse42 = 1u << 20, kEcxMovbe = 1u << 22;

// Keeps the machine's level across tests that change it.
class ProcessorTest : public ::testing::Test {
 protected:
  // Runs after the test body has returned and its local fake_processor is gone. The level outlives
  // a test, so without this call the next one would start from whatever was selected last.
  void TearDown() override { dsp_select_level(); }
};

TEST_F(ProcessorTest, FeatureMaskFromLeafOne) {
  fake_processor cpu;
  // Three EDX bits and five ECX bits make eight features, and each has its own bit in the mask, so
  // 0xFF shows that none was dropped or merged with another.
  cpu.features(kEcxSse3 | kEcxSsse3 | kEcxMovbe | kEcxSse41 | kEcxSse42,
               kEdxMmx | kEdxSse | kEdxSse2);
  cpu.install();
  dsp_cpu_features mask = 0;
  uint32_t words[4] = {};
  ASSERT_EQ(dsp_read_feature_mask(&mask, words), DSP_OK);
  EXPECT_EQ(mask, 0xFFu);
  // The second argument receives the raw register words, with EDX in the last of the four.
  EXPECT_EQ(words[3], kEdxMmx | kEdxSse | kEdxSse2);
  EXPECT_EQ(dsp_read_feature_mask(nullptr, nullptr), DSP_ERR_NULL);
}

TEST_F(ProcessorTest, FeatureMaskIsComputedOnce) {
  fake_processor cpu;
  cpu.features(kEcxSse3, kEdxSse2);
  cpu.install();
  dsp_cpu_features mask = 0;
  ASSERT_EQ(dsp_read_feature_mask(&mask, nullptr), DSP_OK);
  // Changing the answer after the first read must not show in the second one: the mask stays as it
  // was and leaf 1 has been asked for once.
  cpu.features(0, 0);
  ASSERT_EQ(dsp_read_feature_mask(&mask, nullptr), DSP_OK);
  EXPECT_EQ(mask, DSP_FEATURE_SSE3 | DSP_FEATURE_SSE2);
  EXPECT_EQ(cpu.leaf_calls(1), 1);
}

TEST_F(ProcessorTest, NoIdentificationInstruction) {
  fake_processor cpu;
  cpu.has_cpuid = false;
  cpu.install();
  // The missing instruction is reported before the null pointer.
  EXPECT_EQ(dsp_read_feature_mask(nullptr, nullptr), DSP_WARN_NO_CPUID);
  // Moves to level 3 first, so the generic level and sublevel 0 below prove that the selection
  // really resets both.
  dsp_select_level_from_code(0x43);
  EXPECT_EQ(dsp_select_level(), DSP_WARN_OTHER_VENDOR);
  EXPECT_EQ(dsp_current_level(), DSP_LEVEL_GENERIC);
  EXPECT_EQ(dsp_active_sublevel.load(), 0);
  EXPECT_EQ(dsp_set_daz_mode(1), DSP_ERR_MODE_UNSUPPORTED);
  EXPECT_EQ(dsp_set_ftz_mode(1, nullptr), DSP_ERR_MODE_UNSUPPORTED);
}

// One row of input and outcome: the leaf 1 registers the fake reports, then the level and sublevel
// they must lead to.
struct select_case {
  uint32_t ecx, edx;
  int level, sublevel;
};

TEST_F(ProcessorTest, SelectLevelTable) {
  // The highest feature that counts decides alone: SSE4.1 gives level 4 even with EDX zero, while
  // SSE4.2 without SSE4.1 stays at 0. Sublevel 2 needs SSSE3 and MOVBE together.
  const select_case cases[] = {
      {kEcxSse41, 0, 4, 1},
      {kEcxSsse3 | kEcxMovbe, kEdxSse2, 3, 2},
      {kEcxSsse3, kEdxSse2, 3, 1},
      {kEcxSse3 | kEcxMovbe, kEdxSse2, 2, 1},  // MOVBE without SSSE3 plays no part
      {kEcxSse3, 0, 2, 1},
      {0, kEdxSse2 | kEdxSse, 1, 1},
      {0, kEdxSse | kEdxMmx, 0, 0},
      {kEcxSse42, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh fake for each row, because a mask that has been computed is not computed again when
    // the features change.
    fake_processor cpu;
    cpu.features(c.ecx, c.edx);
    cpu.install();
    EXPECT_EQ(dsp_select_level(), DSP_OK);
    EXPECT_EQ(dsp_current_level(), c.level) << std::hex << c.ecx << " " << c.edx;
    EXPECT_EQ(dsp_active_sublevel.load(), c.sublevel) << std::hex << c.ecx << " " << c.edx;
  }
}

TEST_F(ProcessorTest, OtherVendorChangesOnlyTheStatus) {
  fake_processor cpu;
  cpu.vendor("AuthenticAMD");
  cpu.features(0, kEdxSse2);
  cpu.install();
  EXPECT_EQ(dsp_select_level(), DSP_WARN_OTHER_VENDOR);
  EXPECT_EQ(dsp_current_level(), DSP_LEVEL_SSE2);
}

TEST_F(ProcessorTest, SelectLevelFromCode) {
  // Codes below the first SSE2 one, including -1, are accepted and select level 0. Code 0x24 is
  // the one here that leads to sublevel 2.
  const struct {
    int32_t code;
    int level, sublevel;
  } cases[] = {{-1, 0, 0}, {5, 0, 0},    {0x40, 0, 0},  {6, 1, 1},     {0x41, 1, 1},
               {8, 2, 1},  {0x20, 2, 1}, {0x43, 3, 1},  {0x24, 3, 2},  {0x23, 4, 1},
               {0x26, 4, 1}, {0x45, 4, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(dsp_select_level_from_code(c.code), DSP_OK);
    EXPECT_EQ(dsp_current_level(), c.level) << c.code;
    EXPECT_EQ(dsp_active_sublevel.load(), c.sublevel) << c.code;
  }
  // Starts from level 3, sublevel 2, so that the two unknown codes can be seen to leave the
  // current choice in place besides returning a warning.
  dsp_select_level_from_code(0x24);
  EXPECT_EQ(dsp_select_level_from_code(0x60), DSP_WARN_UNKNOWN_CPU_CODE);
  EXPECT_EQ(dsp_select_level_from_code(12), DSP_WARN_UNKNOWN_CPU_CODE);
  EXPECT_EQ(dsp_current_level(), DSP_LEVEL_SSSE3);
  EXPECT_EQ(dsp_active_sublevel.load(), 2);
}

// Runs fn with the SSE control register saved and restored around it.
template <class Fn>
void with_saved_mxcsr(Fn fn) {
  const uint32_t saved = _mm_getcsr();
  // A failing ASSERT inside the lambda returns from the lambda alone, so the restore below still
  // runs.
  fn();
  _mm_setcsr(saved);
}

TEST_F(ProcessorTest, DenormalsAreZero) {
  with_saved_mxcsr([] {
    ASSERT_EQ(dsp_set_daz_mode(1), DSP_OK);
    // 0x40 is the denormals-are-zero bit of MXCSR.
    EXPECT_TRUE(_mm_getcsr() & 0x40);
    ASSERT_EQ(dsp_set_daz_mode(0), DSP_OK);
    EXPECT_FALSE(_mm_getcsr() & 0x40);
  });
}

TEST_F(ProcessorTest, DenormalsAreZeroUnsupportedWhenStateSaveMaskIsZero) {
  with_saved_mxcsr([] {
    // 0xFFBF is 0xFFFF without 0x40. Like 0, it says that the processor has no denormals-are-zero
    // bit, and setting an unsupported MXCSR bit would fault.
    for (uint32_t mask : {0u, 0xFFBFu}) {
      fake_processor cpu;
      cpu.features(0, kEdxSse | kEdxSse2);
      cpu.mxcsr_mask = mask;
      cpu.install();
      // A known start value lets the comparison below prove that a refused call leaves the
      // register alone.
      _mm_setcsr(0x1F80);
      EXPECT_EQ(dsp_set_daz_mode(1), DSP_ERR_MODE_UNSUPPORTED);
      EXPECT_EQ(_mm_getcsr(), 0x1F80u);
    }
  });
}

TEST_F(ProcessorTest, FlushToZeroUnderflowMaskRoundTrip) {
  with_saved_mxcsr([] {
    _mm_setcsr(0x1F80 & ~0x800u);  // underflow unmasked
    // A value the call would not store, so reading 0 afterwards shows that the old underflow mask
    // was written.
    uint32_t saved = 0x1234;
    ASSERT_EQ(dsp_set_ftz_mode(1, &saved), DSP_OK);
    EXPECT_EQ(saved, 0u);
    // Switching on sets flush-to-zero, 0x8000, and also masks underflow, 0x800, which was clear
    // before.
    EXPECT_EQ(_mm_getcsr() & 0x8800u, 0x8800u);
    ASSERT_EQ(dsp_set_ftz_mode(0, &saved), DSP_OK);
    // The saved word is 0, so switching off clears the underflow mask again together with
    // flush-to-zero.
    EXPECT_EQ(_mm_getcsr() & 0x8800u, 0u);
    EXPECT_EQ(_mm_getcsr() & 0x1780u, 0x1780u);  // the other masks stay

    // With a saved 0x800, or no pointer, the underflow mask stays set.
    _mm_setcsr(0x1F80);
    ASSERT_EQ(dsp_set_ftz_mode(1, &saved), DSP_OK);
    EXPECT_EQ(saved, 0x800u);
    ASSERT_EQ(dsp_set_ftz_mode(0, &saved), DSP_OK);
    EXPECT_EQ(_mm_getcsr() & 0x8800u, 0x800u);
    _mm_setcsr(0x1F80);
    ASSERT_EQ(dsp_set_ftz_mode(1, nullptr), DSP_OK);
    ASSERT_EQ(dsp_set_ftz_mode(0, nullptr), DSP_OK);
    EXPECT_EQ(_mm_getcsr() & 0x8800u, 0x800u);
  });
}

TEST_F(ProcessorTest, ReservedSettingAndTimestamp) {
  for (int v : {-1, 0, 1, 12345}) EXPECT_EQ(dsp_reserved_setting(v), 1);
  const uint64_t a = dsp_read_timestamp();
  const uint64_t b = dsp_read_timestamp();
  EXPECT_GE(b, a);
}

TEST_F(ProcessorTest, TypeCodes) {
  // The signature packs the stepping in bits 0 to 3, the model in 4 to 7, the family in 8 to 11
  // and the extended model in 16 to 19. For 0x00010676 the family is 6 and the model is 0x17,
  // extended 1 before 7, which is 23.
  const struct {
    const char* vendor;
    uint32_t signature, ecx, edx;
    int32_t code;
  } cases[] = {
      {"GenuineIntel", 0x000006FB, kEcxSsse3, kEdxSse2, 0x21},  // family 6 model 15, 1 core
      {"GenuineIntel", 0x00010676, kEcxSse41, kEdxSse2, 0x23},  // model 23
      {"GenuineIntel", 0x000106A5, kEcxSse42, kEdxSse2, 0x25},  // model 26
      {"GenuineIntel", 0x000106C2, kEcxSsse3 | kEcxMovbe, kEdxSse2, 0x24},  // model 28
      {"GenuineIntel", 0x00000695, 0, kEdxSse2, 9},             // model 9
      {"GenuineIntel", 0x00000F29, 0, kEdxSse2, 6},             // family 15 without SSE3
      {"GenuineIntel", 0x00000F41, kEcxSse3, kEdxSse2, 8},      // family 15 with SSE3
      {"GenuineIntel", 0x00000513, 0, 0, 1},
      {"AuthenticAMD", 0x000006FB, kEcxSse41, kEdxSse2, 0x44},
      {"AuthenticAMD", 0x000006FB, 0, kEdxSse, 0x40},
      {"AuthenticAMD", 0x000006FB, 0, 0, 0},
  };
  for (const auto& c : cases) {
    fake_processor cpu;
    // The setter takes a reference to an array of 13 characters, a size the table's pointer has
    // lost. The cast is valid because each vendor string here has 12 letters and a terminator.
    cpu.vendor(*reinterpret_cast<const char(*)[13]>(c.vendor), 1);
    cpu.features(c.ecx, c.edx, c.signature);
    cpu.install();
    EXPECT_EQ(dsp_cpu_type_code(), c.code) << c.vendor << std::hex << " " << c.signature;
  }
  fake_processor none;
  none.has_cpuid = false;
  none.install();
  EXPECT_EQ(dsp_cpu_type_code(), 0);
}

TEST_F(ProcessorTest, SixtyFourBitNeedsTheExtendedLeaf) {
  fake_processor cpu;
  // The highest extended leaf is reported as 0x80000000, so the 64-bit flag in leaf 0x80000001
  // must be ignored although it is set. Raising the limit to 0x80000008 makes the same flag count.
  cpu.leaf(0x80000000u, {0x80000000u, 0, 0, 0});
  cpu.leaf(0x80000001u, {0, 0, 0, 1u << 29});
  cpu.install();
  EXPECT_EQ(cpu_has_64bit(), 0);
  cpu.leaf(0x80000000u, {0x80000008u, 0, 0, 0});
  EXPECT_EQ(cpu_has_64bit(), 1);
  // No SSE at all but 64-bit mode: type code 0x60, which selects nothing.
  EXPECT_EQ(dsp_cpu_type_code(), 0x60);
}

TEST_F(ProcessorTest, ProcessorInformationRecord) {
  fake_processor cpu;
  // From the low digit up, 0x0FF1A6B3 gives stepping 3, model 0xB and family 6. The low two bits
  // of 0xA give type 2, then follow extended model 1 and extended family 0xFF. The record keeps
  // the model and extended model apart.
  cpu.features(kEcxSse3 | kEcxMovbe, kEdxSse | kEdxSse2 | kEdxMmx, 0x0FF1A6B3);
  cpu.leaf(2, {0x00665B01, 0, 0, 0x007A7000});
  cpu.install();
  dsp_cpu_info info{};
  // The marker shows that filling the record leaves this field as the caller had it.
  info.unused = 0xDEADBEEF;
  cpu_read_info(&info);
  EXPECT_EQ(info.family, 6u);
  EXPECT_EQ(info.model, 0xBu);
  EXPECT_EQ(info.stepping, 3u);
  EXPECT_EQ(info.processor_type, 2u);
  EXPECT_EQ(info.extended_family, 0xFFu);
  EXPECT_EQ(info.extended_model, 1u);
  EXPECT_EQ(info.leaf2_eax, 0x00665B01u);
  EXPECT_EQ(info.leaf2_edx, 0x007A7000u);
  EXPECT_EQ(info.mmx + info.sse + info.sse2 + info.sse3 + info.movbe, 5u);
  EXPECT_EQ(info.ssse3 + info.sse41 + info.sse42 + info.htt, 0u);
  EXPECT_EQ(info.unused, 0xDEADBEEFu);
}

TEST(FloatingPointEnvironment, MxcsrRoundingWritesOnlyOnChange) {
  with_saved_mxcsr([] {
    _mm_setcsr(0x1F80 | 0x2000);
    // The return value is the register before the call. Rounding 0x2000 is already set here, so
    // old and new are both 0x3F80; the next call returns 0x3F80 again but leaves 0x7F80.
    EXPECT_EQ(cpu_set_mxcsr_rounding(0x2000), 0x3F80u);
    EXPECT_EQ(_mm_getcsr(), 0x3F80u);
    EXPECT_EQ(cpu_set_mxcsr_rounding(0x6000), 0x3F80u);
    EXPECT_EQ(_mm_getcsr(), 0x7F80u);
    _mm_setcsr(0x8040);
    EXPECT_EQ(cpu_reset_mxcsr(), 0x8040u);
    EXPECT_EQ(_mm_getcsr(), 0x1F80u);
  });
}

TEST(FloatingPointEnvironment, AbstractControlWord) {
  const uint16_t saved = cpu_get_fpu_control();
  cpu_load_fpu_control(0x037F);  // all masked, nearest, 64-bit precision
  // A zero mask changes nothing, which makes the call a plain read. The six masked exceptions come
  // back as 0x1F plus a separate bit, 0x80000.
  EXPECT_EQ(dsp_fpu_control(0xFFFFFFFF, 0), 0x1Fu | 0x80000u);
  // Round up and 53-bit precision.
  EXPECT_EQ(dsp_fpu_control(0x200 | 0x10000, 0x300 | 0x30000), 0x1Fu | 0x80000u | 0x200u | 0x10000u);
  // In the hardware word, rounding up is 0x0800 and 53-bit precision is 0x0200; with the masks in
  // 0x7F that makes 0x0A7F.
  EXPECT_EQ(cpu_get_fpu_control(), 0x0A7F);
  // Clears just the two rounding bits and returns the word from before the change.
  EXPECT_EQ(cpu_update_fpu_control(0x0000, 0x0C00), 0x0A7F);
  EXPECT_EQ(cpu_get_fpu_control(), 0x027F);
  cpu_load_fpu_control(saved);
  dsp_fpu_clear_status();
  EXPECT_EQ(dsp_fpu_status(), 0u);
}

TEST(FloatingPointEnvironment, NanAndFinite) {
  // Infinity and NaN share the all-ones exponent and differ in the fraction, so testing the
  // exponent alone would fail the infinity cases. 5e-324 is the smallest denormal and still
  // finite.
  const double inf = __builtin_inf(), nan = __builtin_nan(""), snan = __builtin_nans("1");
  EXPECT_EQ(dsp_is_nan(inf), 0);
  EXPECT_EQ(dsp_is_nan(-inf), 0);
  EXPECT_EQ(dsp_is_nan(nan), 1);
  EXPECT_EQ(dsp_is_nan(-snan), 1);
  EXPECT_EQ(dsp_is_nan(1.0), 0);
  EXPECT_EQ(dsp_is_finite(inf), 0);
  EXPECT_EQ(dsp_is_finite(nan), 0);
  EXPECT_EQ(dsp_is_finite(-0.0), 1);
  EXPECT_EQ(dsp_is_finite(5e-324), 1);
}

}  // namespace
