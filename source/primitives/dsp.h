// Signal-processing primitives: the public entry points.
//
// Every entry point forwards its arguments unchanged to the implementation of the
// active processor level (dispatch.h). None of them throws; each returns a
// dsp_status, except the float allocator (a block or null) and its release.
#pragma once

#include <cstdint>

using dsp_status = int32_t;

// Zero is success, errors are negative and warnings positive, so a test against DSP_OK alone also
// catches the warnings, while a test for below zero does not.
enum : dsp_status {
  DSP_OK = 0,
  // The SIMD IIR filters return this for a length of 0 too; an empty buffer is not a silent no-op
  // there.
  DSP_ERR_LENGTH = -6,
  DSP_ERR_NULL = -8,
  // SIMD filter creation also returns this when the block size would not fit a positive 32-bit
  // integer.
  DSP_ERR_NO_MEMORY = -9,
  DSP_ERR_ZERO_DIVISOR = -10,
  DSP_ERR_TRANSFORM_ORDER = -15,
  DSP_ERR_SCALE_MODE = -16,
  DSP_ERR_TAG_MISMATCH = -17,
  DSP_ERR_FILTER_ORDER = -25,
  DSP_ERR_MODE_UNSUPPORTED = -9998,
  DSP_WARN_OTHER_VENDOR = 20,
  DSP_WARN_UNKNOWN_CPU_CODE = 21,
  DSP_WARN_NO_CPUID = 36,
};

// The active level indexes the dispatch rows directly, so these values must stay consecutive from
// 0 and match the column order.
enum dsp_cpu_level : int32_t {
  DSP_LEVEL_GENERIC = 0,
  DSP_LEVEL_SSE2 = 1,
  DSP_LEVEL_SSE3 = 2,
  DSP_LEVEL_SSSE3 = 3,
  DSP_LEVEL_SSE41 = 4,
};
// Sizes each dispatch row; a new level needs an implementation in all 21 of them.
constexpr int DSP_LEVEL_COUNT = 5;

using dsp_cpu_features = uint64_t;
enum : dsp_cpu_features {
  DSP_FEATURE_MMX = 0x01,
  DSP_FEATURE_SSE = 0x02,
  DSP_FEATURE_SSE2 = 0x04,
  DSP_FEATURE_SSE3 = 0x08,
  DSP_FEATURE_SSSE3 = 0x10,
  DSP_FEATURE_MOVBE = 0x20,
  DSP_FEATURE_SSE41 = 0x40,
  DSP_FEATURE_SSE42 = 0x80,
};

struct dsp_complex {
  float re;
  float im;
};

struct dsp_iir_state;  // IIR filter object
struct dsp_rfft_spec;  // real-FFT object

// Level control and processor queries.
dsp_status dsp_select_level();
dsp_status dsp_select_level_from_code(int32_t code);
dsp_cpu_level dsp_current_level();
dsp_status dsp_set_daz_mode(int on);
dsp_status dsp_set_ftz_mode(int on, uint32_t* saved_underflow_mask);
int dsp_reserved_setting(int value);
uint64_t dsp_read_timestamp();
dsp_status dsp_read_feature_mask(dsp_cpu_features* mask, uint32_t* leaf1_words);

// Aligned memory (32-byte blocks; release with dsp_free or dsp_mem_free only).
void* dsp_mem_alloc(int32_t bytes);
void dsp_mem_free(void* block);
void* dsp_alloc_bytes(int32_t bytes);
// Returns -1 for a processor of another vendor, when leaf 2 needs more than one run, or when no
// descriptor matches, so test for a positive value before comparing sizes. Size code 0x34 gives 3
// << (4 + 18), which is 12 MB.
int32_t dsp_largest_cache_bytes();

// The 21 dispatched entry points, in dispatch-table row order.
dsp_status dsp_iir_filter_inplace(float* src_dst, int32_t len, dsp_iir_state* state);        // 0
// At the SIMD levels null values clear the delay line; otherwise one float per filter order is
// read.
dsp_status dsp_iir_set_delay_line(dsp_iir_state* state, const float* values);               // 1
// The SIMD levels also rebuild the block tables from the new taps, as long chunks filter from
// those tables; the delay line keeps its values.
dsp_status dsp_iir_set_taps(const float* taps, dsp_iir_state* state);                       // 2
dsp_status dsp_window_hann_inplace(float* src_dst, int32_t len);                            // 3
dsp_status dsp_vec_fill(float value, float* dst, int32_t len);                              // 4
dsp_status dsp_vec_copy(const float* src, float* dst, int32_t len);                         // 5
dsp_status dsp_vec_mul_inplace(const float* src, float* src_dst, int32_t len);              // 6
dsp_status dsp_vec_reverse_inplace(float* src_dst, int32_t len);                            // 7
// At the SIMD levels an order of 0 or less is refused and a null delay starts from zeros. If a0 is
// 0, the block is released and *state becomes null, but the earlier argument and memory errors
// leave *state untouched.
dsp_status dsp_iir_create(dsp_iir_state** state, const float* taps, int32_t order,
                          const float* delay);                                              // 8
float* dsp_alloc_floats(int32_t count);                                                     // 9
void dsp_free(void* block);                                                                 // 10
dsp_status dsp_iir_destroy(dsp_iir_state* state);                                           // 11
dsp_status dsp_rfft_inverse_inplace(float* src_dst, const dsp_rfft_spec* spec,
                                    uint8_t* work);                                         // 12
dsp_status dsp_cvec_mul_acc(const dsp_complex* src1, const dsp_complex* src2,
                            dsp_complex* src_dst, int32_t len);                             // 13
dsp_status dsp_cvec_mul(const dsp_complex* src1, const dsp_complex* src2, dsp_complex* dst,
                        int32_t len);                                                       // 14
dsp_status dsp_rfft_forward_inplace(float* src_dst, const dsp_rfft_spec* spec,
                                    uint8_t* work);                                         // 15
// Shares its function type with vec_copy and vec_mul_inplace, so the compiler cannot catch their
// implementations being swapped between rows.
dsp_status dsp_vec_add_inplace(const float* src, float* src_dst, int32_t len);              // 16
dsp_status dsp_rfft_work_size(const dsp_rfft_spec* spec, int32_t* bytes);                   // 17
dsp_status dsp_rfft_create(dsp_rfft_spec** spec, int32_t order, int32_t flag,
                           int32_t hint);                                                   // 18
dsp_status dsp_rfft_destroy(dsp_rfft_spec* spec);                                           // 19
dsp_status dsp_vec_scale_inplace(float value, float* src_dst, int32_t len);                 // 20
