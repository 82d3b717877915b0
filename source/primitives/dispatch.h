// The dispatch table: one row per entry point, one column per processor level.
//
// Each row is an array of five implementations defined beside its entry point, in
// the file of the operations it serves, so a family of operations adds its rows
// without touching the others. An entry point looks up its row at the active level
// and calls it with its arguments unchanged; it checks and copies nothing.
#pragma once

#include <atomic>

#include "dsp.h"

// Process-wide level; written with a single store by the level selection.
extern std::atomic<int32_t> dsp_active_level;
// 0 at level 0, 1 at levels 1 to 4, 2 at level 3 with MOVBE; written, never read.
extern std::atomic<int32_t> dsp_active_sublevel;

inline int32_t dsp_level_now() { return dsp_active_level.load(std::memory_order_relaxed); }

// Sets level and sub-level together (the sub-level first, so the level is the last store).
void dsp_store_level(int32_t level, int32_t sublevel);

template <class Fn>
using dsp_dispatch_row = Fn* const[DSP_LEVEL_COUNT];

enum dsp_row_index : int32_t {
  DSP_ROW_IIR_FILTER_INPLACE = 0,
  DSP_ROW_IIR_SET_DELAY_LINE = 1,
  DSP_ROW_IIR_SET_TAPS = 2,
  DSP_ROW_WINDOW_HANN_INPLACE = 3,
  DSP_ROW_VEC_FILL = 4,
  DSP_ROW_VEC_COPY = 5,
  DSP_ROW_VEC_MUL_INPLACE = 6,
  DSP_ROW_VEC_REVERSE_INPLACE = 7,
  DSP_ROW_IIR_CREATE = 8,
  DSP_ROW_ALLOC_FLOATS = 9,
  DSP_ROW_FREE = 10,
  DSP_ROW_IIR_DESTROY = 11,
  DSP_ROW_RFFT_INVERSE_INPLACE = 12,
  DSP_ROW_CVEC_MUL_ACC = 13,
  DSP_ROW_CVEC_MUL = 14,
  DSP_ROW_RFFT_FORWARD_INPLACE = 15,
  DSP_ROW_VEC_ADD_INPLACE = 16,
  DSP_ROW_RFFT_WORK_SIZE = 17,
  DSP_ROW_RFFT_CREATE = 18,
  DSP_ROW_RFFT_DESTROY = 19,
  DSP_ROW_VEC_SCALE_INPLACE = 20,
  DSP_ROW_COUNT = 21,
};

// Row signatures, in row order.
using dsp_iir_filter_inplace_fn = dsp_status(float*, int32_t, dsp_iir_state*);
using dsp_iir_set_delay_line_fn = dsp_status(dsp_iir_state*, const float*);
using dsp_iir_set_taps_fn = dsp_status(const float*, dsp_iir_state*);
using dsp_window_hann_inplace_fn = dsp_status(float*, int32_t);
using dsp_vec_fill_fn = dsp_status(float, float*, int32_t);
using dsp_vec_copy_fn = dsp_status(const float*, float*, int32_t);
using dsp_vec_mul_inplace_fn = dsp_status(const float*, float*, int32_t);
using dsp_vec_reverse_inplace_fn = dsp_status(float*, int32_t);
using dsp_iir_create_fn = dsp_status(dsp_iir_state**, const float*, int32_t, const float*);
using dsp_alloc_floats_fn = float*(int32_t);
using dsp_free_fn = void(void*);
using dsp_iir_destroy_fn = dsp_status(dsp_iir_state*);
using dsp_rfft_inverse_inplace_fn = dsp_status(float*, const dsp_rfft_spec*, uint8_t*);
using dsp_cvec_mul_acc_fn = dsp_status(const dsp_complex*, const dsp_complex*, dsp_complex*, int32_t);
using dsp_cvec_mul_fn = dsp_status(const dsp_complex*, const dsp_complex*, dsp_complex*, int32_t);
using dsp_rfft_forward_inplace_fn = dsp_status(float*, const dsp_rfft_spec*, uint8_t*);
using dsp_vec_add_inplace_fn = dsp_status(const float*, float*, int32_t);
using dsp_rfft_work_size_fn = dsp_status(const dsp_rfft_spec*, int32_t*);
using dsp_rfft_create_fn = dsp_status(dsp_rfft_spec**, int32_t, int32_t, int32_t);
using dsp_rfft_destroy_fn = dsp_status(dsp_rfft_spec*);
using dsp_vec_scale_inplace_fn = dsp_status(float, float*, int32_t);

extern dsp_dispatch_row<dsp_iir_filter_inplace_fn> dsp_row_iir_filter_inplace;
extern dsp_dispatch_row<dsp_iir_set_delay_line_fn> dsp_row_iir_set_delay_line;
extern dsp_dispatch_row<dsp_iir_set_taps_fn> dsp_row_iir_set_taps;
extern dsp_dispatch_row<dsp_window_hann_inplace_fn> dsp_row_window_hann_inplace;
extern dsp_dispatch_row<dsp_vec_fill_fn> dsp_row_vec_fill;
extern dsp_dispatch_row<dsp_vec_copy_fn> dsp_row_vec_copy;
extern dsp_dispatch_row<dsp_vec_mul_inplace_fn> dsp_row_vec_mul_inplace;
extern dsp_dispatch_row<dsp_vec_reverse_inplace_fn> dsp_row_vec_reverse_inplace;
extern dsp_dispatch_row<dsp_iir_create_fn> dsp_row_iir_create;
extern dsp_dispatch_row<dsp_alloc_floats_fn> dsp_row_alloc_floats;
extern dsp_dispatch_row<dsp_free_fn> dsp_row_free;
extern dsp_dispatch_row<dsp_iir_destroy_fn> dsp_row_iir_destroy;
extern dsp_dispatch_row<dsp_rfft_inverse_inplace_fn> dsp_row_rfft_inverse_inplace;
extern dsp_dispatch_row<dsp_cvec_mul_acc_fn> dsp_row_cvec_mul_acc;
extern dsp_dispatch_row<dsp_cvec_mul_fn> dsp_row_cvec_mul;
extern dsp_dispatch_row<dsp_rfft_forward_inplace_fn> dsp_row_rfft_forward_inplace;
extern dsp_dispatch_row<dsp_vec_add_inplace_fn> dsp_row_vec_add_inplace;
extern dsp_dispatch_row<dsp_rfft_work_size_fn> dsp_row_rfft_work_size;
extern dsp_dispatch_row<dsp_rfft_create_fn> dsp_row_rfft_create;
extern dsp_dispatch_row<dsp_rfft_destroy_fn> dsp_row_rfft_destroy;
extern dsp_dispatch_row<dsp_vec_scale_inplace_fn> dsp_row_vec_scale_inplace;

// Defines the entry point dsp_<name> that forwards to its row dsp_row_<name>:
//   DSP_ENTRY_POINT(dsp_status, vec_copy, (const float* s, float* d, int32_t n), (s, d, n))
#define DSP_ENTRY_POINT(ret, name, params, args) \
  ret dsp_##name params { return dsp_row_##name[dsp_level_now()] args; }
