// Dispatch rows and entry points of the vector and complex operations.
#include "dispatch.h"
#include "vector.h"

// Binds each vector and complex operation to its five implementations and declares the entry point
// that goes with them. A row lists function pointers by level, generic first and SSE4.1 last, so a
// pointer's position decides which level runs it. The entry point after each row carries the same
// operation name, the parameter list and the matching argument list. These and the row's function
// type must change together.
dsp_dispatch_row<dsp_window_hann_inplace_fn> dsp_row_window_hann_inplace = {
    dsp_window_hann_inplace_generic, dsp_window_hann_inplace_sse2, dsp_window_hann_inplace_sse3,
    dsp_window_hann_inplace_ssse3, dsp_window_hann_inplace_sse41};
// Levels 1, 3 and 4 share the stride-2 recurrence while level 2 has its own, so the low bits of a
// windowed signal can differ by level.
DSP_ENTRY_POINT(dsp_status, window_hann_inplace, (float* src_dst, int32_t len), (src_dst, len))

dsp_dispatch_row<dsp_vec_fill_fn> dsp_row_vec_fill = {dsp_vec_fill_generic, dsp_vec_fill_sse2,
                                                      dsp_vec_fill_sse3, dsp_vec_fill_ssse3,
                                                      dsp_vec_fill_sse41};
DSP_ENTRY_POINT(dsp_status, vec_fill, (float value, float* dst, int32_t len), (value, dst, len))

dsp_dispatch_row<dsp_vec_copy_fn> dsp_row_vec_copy = {dsp_vec_copy_generic, dsp_vec_copy_sse2,
                                                      dsp_vec_copy_sse3, dsp_vec_copy_ssse3,
                                                      dsp_vec_copy_sse41};
DSP_ENTRY_POINT(dsp_status, vec_copy, (const float* src, float* dst, int32_t len), (src, dst, len))

dsp_dispatch_row<dsp_vec_mul_inplace_fn> dsp_row_vec_mul_inplace = {
    dsp_vec_mul_inplace_generic, dsp_vec_mul_inplace_sse2, dsp_vec_mul_inplace_sse2,
    dsp_vec_mul_inplace_ssse3, dsp_vec_mul_inplace_ssse3};
// Multiply has three builds for five levels: level 2 reuses the SSE2 function and level 4 the
// SSSE3 one, because the binary slot is not instantiated for SSE3 or SSE4.1.
DSP_ENTRY_POINT(dsp_status, vec_mul_inplace, (const float* src, float* src_dst, int32_t len),
                (src, src_dst, len))

dsp_dispatch_row<dsp_vec_reverse_inplace_fn> dsp_row_vec_reverse_inplace = {
    dsp_vec_reverse_inplace_generic, dsp_vec_reverse_inplace_sse2, dsp_vec_reverse_inplace_sse3,
    dsp_vec_reverse_inplace_ssse3, dsp_vec_reverse_inplace_sse41};
DSP_ENTRY_POINT(dsp_status, vec_reverse_inplace, (float* src_dst, int32_t len), (src_dst, len))

dsp_dispatch_row<dsp_cvec_mul_acc_fn> dsp_row_cvec_mul_acc = {
    dsp_cvec_mul_acc_generic, dsp_cvec_mul_acc_sse2, dsp_cvec_mul_acc_sse3, dsp_cvec_mul_acc_ssse3,
    dsp_cvec_mul_acc_sse41};
DSP_ENTRY_POINT(dsp_status, cvec_mul_acc,
                (const dsp_complex* src1, const dsp_complex* src2, dsp_complex* src_dst,
                 int32_t len),
                (src1, src2, src_dst, len))

dsp_dispatch_row<dsp_cvec_mul_fn> dsp_row_cvec_mul = {dsp_cvec_mul_generic, dsp_cvec_mul_sse2,
                                                      dsp_cvec_mul_sse3, dsp_cvec_mul_ssse3,
                                                      dsp_cvec_mul_sse41};
// Only level 2 turns on streaming in its complex kernel, and it takes effect for five or more
// elements with all three arrays 16-byte aligned; the other SIMD levels use ordinary stores.
DSP_ENTRY_POINT(dsp_status, cvec_mul,
                (const dsp_complex* src1, const dsp_complex* src2, dsp_complex* dst, int32_t len),
                (src1, src2, dst, len))

dsp_dispatch_row<dsp_vec_add_inplace_fn> dsp_row_vec_add_inplace = {
    dsp_vec_add_inplace_generic, dsp_vec_add_inplace_sse2, dsp_vec_add_inplace_sse2,
    dsp_vec_add_inplace_ssse3, dsp_vec_add_inplace_ssse3};
DSP_ENTRY_POINT(dsp_status, vec_add_inplace, (const float* src, float* src_dst, int32_t len),
                (src, src_dst, len))

dsp_dispatch_row<dsp_vec_scale_inplace_fn> dsp_row_vec_scale_inplace = {
    dsp_vec_scale_inplace_generic, dsp_vec_scale_inplace_sse2, dsp_vec_scale_inplace_sse3,
    dsp_vec_scale_inplace_ssse3, dsp_vec_scale_inplace_sse41};
DSP_ENTRY_POINT(dsp_status, vec_scale_inplace, (float value, float* src_dst, int32_t len),
                (value, src_dst, len))
