// Processor type codes, the processor information record and the floating-point
// environment routines. Nothing in the plug-in calls them; tests and tools do
// (dsp_select_level_from_code is how tests force a level).
#pragma once

#include <cstdint>

#include "dsp.h"

struct dsp_cpu_info {
  uint32_t family, stepping, model, processor_type;
  uint32_t leaf1_edx, leaf2_eax, leaf2_edx;
  uint32_t mmx, unused, sse, sse2, htt, sse3, x64, ssse3, cores_per_package;
  uint32_t sse41, sse42, extended_family, extended_model, movbe;
};
static_assert(sizeof(dsp_cpu_info) == 21 * 4);

uint32_t cpu_max_leaf();
int cpu_has_tsc();
int cpu_has_mmx();
int cpu_has_sse2();
int cpu_has_sse3();
int cpu_has_ssse3();
int cpu_has_sse41();
int cpu_has_sse42();
int cpu_has_movbe();
int cpu_has_htt();
int cpu_cores_per_package();
int cpu_has_64bit();
void cpu_read_info(dsp_cpu_info* info);

int32_t dsp_cpu_type_code();

uint32_t cpu_reset_mxcsr();
void cpu_load_mxcsr(uint32_t value);
uint32_t cpu_set_mxcsr_rounding(uint32_t value);

uint16_t cpu_get_fpu_control();
void cpu_load_fpu_control(uint16_t word);
uint16_t cpu_update_fpu_control(uint16_t value, uint16_t mask);
void cpu_set_fpu_control_bits(uint16_t value, uint16_t mask);
uint16_t cpu_get_fpu_status();
uint16_t cpu_take_fpu_status();

// The x87 control word and exception flags in the C runtime's abstract encoding.
uint32_t dsp_fpu_control(uint32_t value, uint32_t mask);
uint32_t dsp_fpu_status();
uint32_t dsp_fpu_clear_status();

int dsp_is_nan(double x);
int dsp_is_finite(double x);
