/*
 * Identifies the processor, picks a SIMD level from its features and switches the denormal modes
 * in MXCSR. Identification queries pass through the active probe, so an installed replacement
 * changes what cpu_cpuid and its callers see, while MXCSR and the time stamp come from the real
 * machine. dsp_select_level takes the feature mask from cpu_feature_mask_once, which caches it,
 * and publishes the result through dsp_store_level.
 */
#include "processor.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <atomic>
#include <cstring>

#include "dispatch.h"

std::atomic<int32_t> dsp_active_level{DSP_LEVEL_GENERIC};
std::atomic<int32_t> dsp_active_sublevel{0};

void dsp_store_level(int32_t level, int32_t sublevel) {
  dsp_active_sublevel.store(sublevel, std::memory_order_relaxed);
  dsp_active_level.store(level, std::memory_order_relaxed);
}

dsp_cpu_level dsp_current_level() { return static_cast<dsp_cpu_level>(dsp_level_now()); }

namespace {

int real_has_cpuid() {
  // Flip bit 21 of the flags register; the instruction exists when the flip sticks.
  // The pushes step over the red zone first, which the compiler may use below rsp.
  uint64_t before, after;
  // The first push keeps the original flags for the closing popfq; the second is popped into
  // before. Both outputs must be registers, because an rsp-relative memory operand would shift
  // while the stack pointer moves.
  asm volatile(
      "subq $128, %%rsp\n\t"
      "pushfq\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq $0x200000, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "popfq\n\t"
      "addq $128, %%rsp\n\t"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
  return ((before ^ after) & 0x200000) ? 1 : 0;
}

void real_cpuid(uint32_t out[4], uint32_t leaf, uint32_t subleaf) {
  __cpuid_count(leaf, subleaf, out[0], out[1], out[2], out[3]);
}

uint32_t real_fxsave_mxcsr_mask() {
  alignas(16) unsigned char area[512];
  // fxsave needs a 16-byte aligned area. Clearing it first makes the mask read as 0 if the
  // processor leaves that field unwritten.
  std::memset(area, 0, sizeof area);
  asm volatile("fxsave %0" : "=m"(area));
  uint32_t mask;
  std::memcpy(&mask, area + 28, sizeof mask);
  return mask;
}

const dsp_processor_probe real_probe{real_has_cpuid, real_cpuid, real_fxsave_mxcsr_mask};
std::atomic<const dsp_processor_probe*> active_probe{&real_probe};

struct feature_cache {
  std::atomic<uint64_t> mask{0};
  std::atomic<uint32_t> valid{0};
};
feature_cache dsp_feature_cache;

const dsp_processor_probe& probe() { return *active_probe.load(std::memory_order_acquire); }

}  // namespace

const dsp_processor_probe& dsp_real_processor() { return real_probe; }

// Only the pointer is kept, so the probe must outlive its installation. Clearing valid makes the
// next cpu_feature_mask_once query the new probe, but the stored level stays until one is selected
// again.
void dsp_set_processor_probe(const dsp_processor_probe* p) {
  active_probe.store(p ? p : &real_probe, std::memory_order_release);
  dsp_feature_cache.valid.store(0, std::memory_order_release);
  dsp_feature_cache.mask.store(0, std::memory_order_relaxed);
}

bool dsp_probe_is_real() { return active_probe.load(std::memory_order_acquire) == &real_probe; }

int cpu_has_cpuid() { return probe().has_cpuid(); }

void cpu_cpuid(uint32_t out[4], uint32_t leaf, uint32_t subleaf) { probe().cpuid(out, leaf, subleaf); }

int cpu_is_genuine_intel() {
  if (!cpu_has_cpuid()) return 0;
  uint32_t r[4];
  cpu_cpuid(r, 0, 0);
  // Leaf 0 spells the vendor in EBX, EDX, ECX order, hence words 1, 3, 2: "Genu", "ineI", "ntel".
  char vendor[12];
  std::memcpy(vendor, &r[1], 4);
  std::memcpy(vendor + 4, &r[3], 4);
  std::memcpy(vendor + 8, &r[2], 4);
  return std::memcmp(vendor, "GenuineIntel", 12) == 0 ? 1 : 0;
}

int cpu_has_sse() {
  uint32_t r[4];
  cpu_cpuid(r, 1, 0);
  return (r[3] >> 25) & 1;
}

int cpu_has_daz() {
  const uint32_t mask = probe().fxsave_mxcsr_mask();
  return (mask != 0 && (mask & 0x40)) ? 1 : 0;
}

uint32_t cpu_get_mxcsr() { return _mm_getcsr(); }

// Only bits set in mask change: from 0x1F80, value and mask 0x8000 give 0x9F80. MXCSR belongs to
// the calling thread.
uint32_t cpu_update_mxcsr(uint32_t value, uint32_t mask) {
  const uint32_t previous = _mm_getcsr();
  _mm_setcsr((previous & ~mask) | (value & mask));
  return previous;
}

uint64_t cpu_read_tsc() { return __rdtsc(); }

// Without cpuid it returns 0, leaves *mask untouched and caches nothing.
int cpu_feature_mask_once(dsp_cpu_features* mask) {
  if (dsp_feature_cache.valid.load(std::memory_order_acquire)) {
    *mask = dsp_feature_cache.mask.load(std::memory_order_relaxed);
    return 1;
  }
  if (!cpu_has_cpuid()) return 0;
  uint32_t r[4];
  cpu_cpuid(r, 1, 0);
  const uint32_t ecx = r[2], edx = r[3];
  dsp_cpu_features m = 0;
  if (edx & (1u << 23)) m |= DSP_FEATURE_MMX;
  if (edx & (1u << 25)) m |= DSP_FEATURE_SSE;
  if (edx & (1u << 26)) m |= DSP_FEATURE_SSE2;
  if (ecx & (1u << 0)) m |= DSP_FEATURE_SSE3;
  if (ecx & (1u << 9)) m |= DSP_FEATURE_SSSE3;
  if (ecx & (1u << 22)) m |= DSP_FEATURE_MOVBE;
  if (ecx & (1u << 19)) m |= DSP_FEATURE_SSE41;
  if (ecx & (1u << 20)) m |= DSP_FEATURE_SSE42;
  // The mask is stored before the flag, so a reader that sees the flag sees the mask.
  dsp_feature_cache.mask.store(m, std::memory_order_relaxed);
  dsp_feature_cache.valid.store(1, std::memory_order_release);
  *mask = m;
  return 1;
}

dsp_status dsp_read_feature_mask(dsp_cpu_features* mask, uint32_t* leaf1_words) {
  dsp_cpu_features m;
  // This check comes first, so a missing cpuid is reported even when mask is null.
  if (!cpu_feature_mask_once(&m)) return DSP_WARN_NO_CPUID;
  if (!mask) return DSP_ERR_NULL;
  *mask = m;
  if (leaf1_words) cpu_cpuid(leaf1_words, 1, 0);
  return DSP_OK;
}

dsp_status dsp_select_level() {
  dsp_cpu_features mask = 0;
  uint32_t words[4];
  int32_t level = DSP_LEVEL_GENERIC, sublevel = 0;
  if (dsp_read_feature_mask(&mask, words) == DSP_OK) {
    const uint32_t low = static_cast<uint32_t>(mask);
    // The highest level wins: SSE4.1 with MOVBE still gives SSE41 sublevel 1, and MOVBE counts
    // only beside SSSE3.
    if (low & DSP_FEATURE_SSE41) {
      level = DSP_LEVEL_SSE41, sublevel = 1;
    } else if ((low & DSP_FEATURE_MOVBE) && (low & DSP_FEATURE_SSSE3)) {
      level = DSP_LEVEL_SSSE3, sublevel = 2;
    } else if (low & DSP_FEATURE_SSSE3) {
      level = DSP_LEVEL_SSSE3, sublevel = 1;
    } else if (low & DSP_FEATURE_SSE3) {
      level = DSP_LEVEL_SSE3, sublevel = 1;
    } else if (low & DSP_FEATURE_SSE2) {
      level = DSP_LEVEL_SSE2, sublevel = 1;
    }
  }
  dsp_store_level(level, sublevel);
  // The level is already stored, so the vendor warning does not undo it.
  return cpu_is_genuine_intel() ? DSP_OK : DSP_WARN_OTHER_VENDOR;
}

dsp_status dsp_set_daz_mode(int on) {
  // MXCSR bit 6 is reserved where DAZ is missing, and setting it would fault, so support is
  // checked first.
  if (!cpu_has_cpuid() || !cpu_has_sse() || !cpu_has_daz()) return DSP_ERR_MODE_UNSUPPORTED;
  cpu_update_mxcsr(on ? 0x40 : 0, 0x40);
  return DSP_OK;
}

dsp_status dsp_set_ftz_mode(int on, uint32_t* saved_underflow_mask) {
  if (!cpu_has_cpuid() || !cpu_has_sse()) return DSP_ERR_MODE_UNSUPPORTED;
  if (on) {
    // Flush-to-zero acts only while underflow is masked, so the old mask bit is handed back. From
    // 0x1780, switching on gives 0x9F80 and saves 0; switching off with that 0 restores 0x1780. A
    // null pointer or a saved 0x800 leaves the underflow mask as it is.
    const uint32_t masks = cpu_get_mxcsr() & 0x1F80;
    cpu_update_mxcsr(0x8000, 0x8000);
    cpu_update_mxcsr(masks | 0x800, 0x1F80);
    if (saved_underflow_mask) *saved_underflow_mask = masks & 0x800;
  } else {
    cpu_update_mxcsr(0, 0x8000);
    if (saved_underflow_mask && *saved_underflow_mask == 0)
      cpu_update_mxcsr(cpu_get_mxcsr() & 0x1780, 0x1F80);
  }
  return DSP_OK;
}

int dsp_reserved_setting(int) { return 1; }

uint64_t dsp_read_timestamp() { return cpu_read_tsc(); }
