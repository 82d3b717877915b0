// The processor operations behind level selection and the floating-point switches.
//
// Processor identification goes through one replaceable probe, so tests can present
// any processor: vendor and features (leaves 0, 1, 2 and beyond), no identification
// instruction at all, or a state save whose MXCSR_MASK is 0.
#pragma once

#include <cstdint>

#include "dsp.h"

struct dsp_processor_probe {
  // 1 when the identification instruction exists.
  int (*has_cpuid)();
  // Runs the identification instruction: out = EAX, EBX, ECX, EDX.
  void (*cpuid)(uint32_t out[4], uint32_t leaf, uint32_t subleaf);
  // The MXCSR_MASK field (byte 28) of a 512-byte FXSAVE area.
  uint32_t (*fxsave_mxcsr_mask)();
};

// The machine's own processor.
const dsp_processor_probe& dsp_real_processor();
// Replaces the probe (null restores the real one) and forgets the cached feature mask.
void dsp_set_processor_probe(const dsp_processor_probe* probe);
// True while the machine's own processor answers (no presented one is installed).
bool dsp_probe_is_real();

int cpu_has_cpuid();
int cpu_is_genuine_intel();
int cpu_has_sse();
int cpu_has_daz();
void cpu_cpuid(uint32_t out[4], uint32_t leaf, uint32_t subleaf);
uint32_t cpu_get_mxcsr();
uint32_t cpu_update_mxcsr(uint32_t value, uint32_t mask);
uint64_t cpu_read_tsc();
int cpu_feature_mask_once(dsp_cpu_features* mask);
