// IIR filter objects: the state's layout, its kind tags and the level implementations
// behind rows 0, 1, 2, 8 and 11.
//
// A state is one block from dsp_alloc_bytes: this header, then the normalised taps, the
// delay line and, at the SIMD levels, the block method's tables and scratch, each region
// on a 16-byte boundary. A state is laid out for the level that created it and is used
// only at that level. One state is used by one thread at a time; nothing is shared.
#pragma once

#include <cstdint>

#include "dsp.h"

enum dsp_iir_kind : uint32_t {
  DSP_IIR_ARBITRARY = 0x49493031,    // one filter of order N, transposed direct form II
  DSP_IIR_BIQUAD_TDF2 = 0x49493032,  // second-order sections, transposed direct form II
  DSP_IIR_BIQUAD_DF1 = 0x49493239,   // second-order sections, direct form I
};

constexpr int32_t DSP_IIR_CHUNK = 1024;

struct dsp_iir_state {
  uint32_t tag;
  float* taps;            // b0..bN, a1..aN, divided by a0 (2N + 1 floats)
  float* delay_line;      // d0..d(N-1), then one element that is always 0
  int32_t order;          // N
  float* block_taps;      // SIMD levels: each b_k four times, k = 0..N
  float* block_feedback;  // SIMD levels: the four-step table, N + 3 rows of four
  int32_t section_count;  // second-order sections of the section kinds; 0 otherwise
  float* sections;        // section kinds only; never set by creation
  float* scratch;         // SIMD levels: 1024 floats of feed-forward sums
  float* scratch2;        // null for the arbitrary kind
  int32_t owned;          // the block came from dsp_iir_create; destroy releases it
};

inline bool dsp_iir_known_tag(const dsp_iir_state* s) {
  return s->tag == DSP_IIR_ARBITRARY || s->tag == DSP_IIR_BIQUAD_TDF2 ||
         s->tag == DSP_IIR_BIQUAD_DF1;
}

// Row implementations.
dsp_status dsp_iir_filter_inplace_generic(float* buf, int32_t len, dsp_iir_state* s);
dsp_status dsp_iir_filter_inplace_sse2(float* buf, int32_t len, dsp_iir_state* s);
dsp_status dsp_iir_filter_inplace_sse3(float* buf, int32_t len, dsp_iir_state* s);
dsp_status dsp_iir_filter_inplace_ssse3(float* buf, int32_t len, dsp_iir_state* s);
dsp_status dsp_iir_filter_inplace_sse41(float* buf, int32_t len, dsp_iir_state* s);
dsp_status dsp_iir_set_delay_line_generic(dsp_iir_state* s, const float* values);
dsp_status dsp_iir_set_delay_line_sse2(dsp_iir_state* s, const float* values);
dsp_status dsp_iir_set_delay_line_sse3(dsp_iir_state* s, const float* values);
dsp_status dsp_iir_set_delay_line_ssse3(dsp_iir_state* s, const float* values);
dsp_status dsp_iir_set_delay_line_sse41(dsp_iir_state* s, const float* values);
dsp_status dsp_iir_set_taps_generic(const float* taps, dsp_iir_state* s);
dsp_status dsp_iir_set_taps_sse2(const float* taps, dsp_iir_state* s);
dsp_status dsp_iir_set_taps_sse3(const float* taps, dsp_iir_state* s);
dsp_status dsp_iir_set_taps_ssse3(const float* taps, dsp_iir_state* s);
dsp_status dsp_iir_set_taps_sse41(const float* taps, dsp_iir_state* s);
dsp_status dsp_iir_create_generic(dsp_iir_state** out, const float* taps, int32_t order,
                                  const float* delay);
dsp_status dsp_iir_create_sse2(dsp_iir_state** out, const float* taps, int32_t order,
                               const float* delay);
dsp_status dsp_iir_create_sse3(dsp_iir_state** out, const float* taps, int32_t order,
                               const float* delay);
dsp_status dsp_iir_create_ssse3(dsp_iir_state** out, const float* taps, int32_t order,
                                const float* delay);
dsp_status dsp_iir_create_sse41(dsp_iir_state** out, const float* taps, int32_t order,
                                const float* delay);
dsp_status dsp_iir_destroy_generic(dsp_iir_state* s);
dsp_status dsp_iir_destroy_sse2(dsp_iir_state* s);  // levels 1 to 4

// Layout shared by every level. `simd` adds the block method's tables and scratch.
// Returns -1 when the block would not fit a positive 32-bit size.
int32_t dsp_iir_layout_size(int32_t order, dsp_iir_kind kind, bool simd);
// Places the header and regions in `block` (no taps, no delay values yet).
dsp_iir_state* dsp_iir_layout(void* block, int32_t order, dsp_iir_kind kind, bool simd);

// Builds block_taps and the four-step table from the normalised taps, in single
// precision. `unit_diagonal`: the SSE2/SSE3 form of the feed-forward rows (1 on the
// diagonal, only f[n+3] added by the kernel) instead of the SSSE3 form (0 there).
void dsp_iir_build_block_tables(dsp_iir_state* s, bool unit_diagonal);
// Normalisation in single precision (the SIMD levels' taps setter without the tables).
// Returns DSP_ERR_ZERO_DIVISOR, changing nothing, when a0 is 0.
dsp_status dsp_iir_normalise_taps_single(const float* taps, dsp_iir_state* s);
// Section kinds: six taps per section stored as five (b0, b1, b2, a1, a2 divided by a0).
// `refuse_zero_b0`: also refuse a section whose b0 is 0.
dsp_status dsp_iir_set_section_taps(const float* taps, dsp_iir_state* s, bool refuse_zero_b0);
// Runs a section kind's cascade sample by sample in single precision.
void dsp_iir_run_sections(float* buf, int32_t len, dsp_iir_state* s);

// The block method's pieces, one set per level pair (SSE2/SSE3 share theirs; SSSE3 and
// the SSE4.1 slot share theirs).
void dsp_iir_step_samples_sse2(float x, float* out, dsp_iir_state* s);
void dsp_iir_block_feedforward_sse2(const float* src, float* dst, int32_t count,
                                    const float* block_taps, int32_t order);
void dsp_iir_block_feedback_sse2(const float* sums, float* y, int32_t count,
                                 const float* block_feedback, int32_t order);
void dsp_iir_step_samples_ssse3(float x, float* out, dsp_iir_state* s);
void dsp_iir_block_feedforward_ssse3(const float* src, float* dst, int32_t count,
                                     const float* block_taps, int32_t order);
void dsp_iir_block_feedback_ssse3(const float* sums, float* y, int32_t count,
                                  const float* block_feedback, int32_t order);
