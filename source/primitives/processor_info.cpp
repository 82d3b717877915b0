/*
 * Reports processor features, maps the processor to a type code and a code to a level, and reads
 * or changes the MXCSR and x87 state. The cpuid answers come through cpu_cpuid, so an installed
 * probe decides them, while the floating-point registers are the calling thread's own.
 * dsp_fpu_control converts the x87 control word to an abstract encoding, merges the caller's bits,
 * converts back and loads the result.
 */
#include "processor_info.h"

#include <xmmintrin.h>

#include <cstring>

#include "dispatch.h"
#include "processor.h"

namespace {

uint32_t leaf1(int word) {
  uint32_t r[4];
  cpu_cpuid(r, 1, 0);
  return r[word];
}
int bit(uint32_t word, int b) { return (word >> b) & 1; }

// Extended leaf 0x80000001 EDX bit 29; a processor whose extended leaves end lower has none.
int long_mode(bool require_leaf) {
  uint32_t r[4];
  cpu_cpuid(r, 0x80000000u, 0);
  // With require_leaf the highest extended leaf must reach 0x80000001; without it, any answer with
  // a nonzero low part passes. A processor ending at 0x80000000 gets 0 either way.
  if (require_leaf ? r[0] < 0x80000001u : (r[0] & 0x7FFFFFFFu) == 0) return 0;
  cpu_cpuid(r, 0x80000001u, 0);
  return bit(r[3], 29);
}

}  // namespace

uint32_t cpu_max_leaf() {
  uint32_t r[4];
  cpu_cpuid(r, 0, 0);
  return r[0];
}
int cpu_has_tsc() { return bit(leaf1(3), 4); }
int cpu_has_mmx() { return bit(leaf1(3), 23); }
int cpu_has_sse2() { return bit(leaf1(3), 26); }
int cpu_has_sse3() { return bit(leaf1(2), 0); }
int cpu_has_ssse3() { return bit(leaf1(2), 9); }
int cpu_has_sse41() { return bit(leaf1(2), 19); }
int cpu_has_sse42() { return bit(leaf1(2), 20); }
int cpu_has_movbe() { return bit(leaf1(2), 22); }
// The flag alone is not enough: EBX bits 23-16 must also count more than one logical processor.
int cpu_has_htt() { return bit(leaf1(3), 28) && ((leaf1(1) >> 16) & 0xFF) > 1; }

int cpu_cores_per_package() {
  // Without leaf 4 the answer is 1. Otherwise EAX bits 31-26 hold the count less one, so 3 gives
  // 4.
  if (cpu_max_leaf() < 4) return 1;
  uint32_t r[4];
  cpu_cpuid(r, 4, 0);
  return static_cast<int>(r[0] >> 26) + 1;
}

int cpu_has_64bit() { return long_mode(true); }

// Expects cpuid to exist and info to be non-null. Family and model stay raw: signature 0x106A5
// gives model 10 and extended_model 1, which dsp_cpu_type_code joins into 26.
void cpu_read_info(dsp_cpu_info* info) {
  uint32_t r1[4], r2[4];
  cpu_cpuid(r1, 1, 0);
  cpu_cpuid(r2, 2, 0);
  const uint32_t sig = r1[0], ecx = r1[2], edx = r1[3];
  info->family = (sig >> 8) & 0xF;
  info->stepping = sig & 0xF;
  info->model = (sig >> 4) & 0xF;
  info->processor_type = (sig >> 12) & 0x3;
  info->leaf1_edx = edx;
  info->leaf2_eax = r2[0];
  info->leaf2_edx = r2[3];
  info->mmx = bit(edx, 23);
  info->sse = bit(edx, 25);
  info->sse2 = bit(edx, 26);
  info->htt = cpu_has_htt();
  info->sse3 = bit(ecx, 0);
  info->x64 = cpu_has_64bit();
  info->ssse3 = bit(ecx, 9);
  info->cores_per_package = cpu_cores_per_package();
  info->sse41 = bit(ecx, 19);
  info->sse42 = bit(ecx, 20);
  info->extended_family = (sig >> 20) & 0xFF;
  info->extended_model = (sig >> 16) & 0xF;
  info->movbe = bit(ecx, 22);
}

int32_t dsp_cpu_type_code() {
  if (!cpu_has_cpuid()) return 0;
  uint32_t r[4];
  cpu_cpuid(r, 1, 0);
  const uint32_t sig = r[0], ecx = r[2], edx = r[3];
  uint32_t model = (sig >> 4) & 0xF, family = (sig >> 8) & 0xF;
  const uint32_t ext_model = (sig >> 16) & 0xF, ext_family = (sig >> 20) & 0xFF;
  // Must run before ext_family is added, since family 15 may no longer match afterwards.
  if (family == 6 || family == 15) model += 16 * ext_model;
  if (family == 15) family += ext_family;
  const int sse = bit(edx, 25), sse2 = bit(edx, 26), sse3 = bit(ecx, 0), ssse3 = bit(ecx, 9);
  const int sse41 = bit(ecx, 19), sse42 = bit(ecx, 20), movbe = bit(ecx, 22);
  const int x64 = long_mode(false);

  if (cpu_is_genuine_intel()) {
    if (family == 5 && (model == 1 || model == 2)) return 1;
    if (family == 5 && model == 4) return 2;
    // Models without a match fall through to the feature codes: family 6, model 42 with SSE4.2
    // ends as 0x45.
    if (family == 6) {
      switch (model) {
        case 1: return 3;
        case 3: case 5: case 6: return 4;
        case 7: case 8: case 10: case 11: return 5;
        case 9: case 13: return 9;
        case 14: return cpu_cores_per_package() == 1 ? 10 : 11;
        default: break;
      }
      if (model == 15 && ssse3) return cpu_cores_per_package() <= 2 ? 0x21 : 0x22;
      if (model == 23 && sse41) return 0x23;
      if (model == 26 && sse42) return 0x25;
      if (model == 28 && ssse3 && movbe) return 0x24;
    }
    if (family == 15) {  // extended family 0
      if (!sse3) return cpu_has_htt() ? 7 : 6;
      return x64 ? 0x20 : 8;
    }
  }
  if (sse42) return 0x45;
  if (sse41) return 0x44;
  if (ssse3) return 0x43;
  if (sse3) return 0x42;
  if (sse2) return 0x41;
  if (sse) return 0x40;
  return x64 ? 0x60 : 0;
}

// An unlisted code, such as 0x60, returns before the store, so the current level stays. The
// machine's features are not consulted; the caller must pick a level it can run.
dsp_status dsp_select_level_from_code(int32_t code) {
  int32_t level, sublevel = 1;
  switch (code) {
    case -1: case 0: case 1: case 2: case 3: case 4: case 5: case 0x10: case 0x40:
      level = DSP_LEVEL_GENERIC, sublevel = 0;
      break;
    case 6: case 7: case 9: case 0x11: case 0x41:
      level = DSP_LEVEL_SSE2;
      break;
    case 8: case 10: case 11: case 0x20: case 0x42:
      level = DSP_LEVEL_SSE3;
      break;
    case 0x21: case 0x22: case 0x43:
      level = DSP_LEVEL_SSSE3;
      break;
    case 0x24:
      level = DSP_LEVEL_SSSE3, sublevel = 2;
      break;
    case 0x23: case 0x25: case 0x26: case 0x44: case 0x45:
      level = DSP_LEVEL_SSE41;
      break;
    default:
      return DSP_WARN_UNKNOWN_CPU_CODE;
  }
  dsp_store_level(level, sublevel);
  return DSP_OK;
}

uint32_t cpu_reset_mxcsr() {
  const uint32_t previous = _mm_getcsr();
  // 0x1F80 masks all six exceptions, rounds to nearest and turns flush-to-zero and DAZ off.
  _mm_setcsr(0x1F80);
  return previous;
}

void cpu_load_mxcsr(uint32_t value) { _mm_setcsr(value); }

uint32_t cpu_set_mxcsr_rounding(uint32_t value) {
  const uint32_t previous = _mm_getcsr();
  // value must already sit in bits 13-14, such as 0x6000 for truncation, because it is ORed in
  // unmasked. An unchanged mode skips the register write.
  if ((previous & 0x6000) != value) _mm_setcsr((previous & ~0x6000u) | value);
  return previous;
}

uint16_t cpu_get_fpu_control() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void cpu_load_fpu_control(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

uint16_t cpu_update_fpu_control(uint16_t value, uint16_t mask) {
  const uint16_t previous = cpu_get_fpu_control();
  cpu_load_fpu_control(static_cast<uint16_t>((previous & ~mask) | (value & mask)));
  return previous;
}

void cpu_set_fpu_control_bits(uint16_t value, uint16_t mask) {
  const uint16_t word = cpu_get_fpu_control();
  // value must lie within mask: a bit outside it would make the comparison fail every time and
  // would be loaded too.
  if ((word & mask) != value) cpu_load_fpu_control(static_cast<uint16_t>((word & ~mask) | value));
}

uint16_t cpu_get_fpu_status() {
  uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

uint16_t cpu_take_fpu_status() {
  const uint16_t word = cpu_get_fpu_status();
  asm volatile("fnclex");
  return word;
}

namespace {

// x87 exception bits (invalid, denormal, zero-divide, overflow, underflow, precision).
constexpr uint32_t kExceptionAbstract[6] = {0x10, 0x80000, 0x8, 0x4, 0x2, 0x1};

// Table entry i belongs to x87 bit i: 0x05, invalid and zero-divide, becomes 0x10 | 0x8 = 0x18.
uint32_t exceptions_to_abstract(uint32_t x87) {
  uint32_t out = 0;
  for (int i = 0; i < 6; ++i)
    if (x87 & (1u << i)) out |= kExceptionAbstract[i];
  return out;
}

uint32_t abstract_to_exceptions(uint32_t abstract) {
  uint32_t out = 0;
  for (int i = 0; i < 6; ++i)
    if (abstract & kExceptionAbstract[i]) out |= 1u << i;
  return out;
}

// Full 64-bit precision adds no bits: 0x037F gives 0x8001F, while 0x027F, at 53 bits, gives
// 0x9001F.
uint32_t control_to_abstract(uint16_t word) {
  uint32_t out = exceptions_to_abstract(word & 0x3F);
  out |= static_cast<uint32_t>((word >> 10) & 3) << 8;  // rounding
  switch (word & 0x300) {                               // precision
    case 0x000: out |= 0x20000; break;
    case 0x200: out |= 0x10000; break;
    default: break;
  }
  if (word & 0x1000) out |= 0x40000;  // infinity control
  return out;
}

uint16_t abstract_to_control(uint32_t abstract, uint16_t word) {
  // Clears just the translated fields, so the other bits of word survive: 0x9001F with word 0x037F
  // gives 0x027F.
  word &= static_cast<uint16_t>(~(0x3F | 0xC00 | 0x300 | 0x1000));
  word |= static_cast<uint16_t>(abstract_to_exceptions(abstract));
  word |= static_cast<uint16_t>(((abstract >> 8) & 3) << 10);
  switch (abstract & 0x30000) {
    case 0x20000: break;                // 24-bit
    case 0x10000: word |= 0x200; break;  // 53-bit
    default: word |= 0x300; break;       // 64-bit
  }
  if (abstract & 0x40000) word |= 0x1000;
  return word;
}

}  // namespace

// Returns the setting now in force, not the previous one as cpu_update_fpu_control does. It is
// read back from the hardware, so requested bits with no x87 counterpart drop out. With value and
// mask 0x300, word 0x037F becomes 0x0F7F and the result is 0x8031F.
uint32_t dsp_fpu_control(uint32_t value, uint32_t mask) {
  const uint16_t word = cpu_get_fpu_control();
  const uint32_t abstract = (control_to_abstract(word) & ~mask) | (value & mask);
  cpu_load_fpu_control(abstract_to_control(abstract, word));
  return control_to_abstract(cpu_get_fpu_control());
}

uint32_t dsp_fpu_status() { return exceptions_to_abstract(cpu_get_fpu_status() & 0x3F); }

uint32_t dsp_fpu_clear_status() { return exceptions_to_abstract(cpu_take_fpu_status() & 0x3F); }

int dsp_is_nan(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // Integer tests on the bits do not depend on floating-point comparison, which fast-math options
  // may fold away. An all-ones exponent with a zero fraction is infinity, hence the second test.
  return ((bits >> 52) & 0x7FF) == 0x7FF && (bits & 0xFFFFFFFFFFFFFull) != 0;
}

int dsp_is_finite(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits >> 52) & 0x7FF) != 0x7FF;
}
