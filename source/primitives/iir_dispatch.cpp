// Dispatch rows and entry points of the IIR filter objects.
#include "dispatch.h"
#include "iir.h"

// Ties each IIR filter operation to one implementation per instruction-set level and defines its
// entry point. The rows are positional: generic first, then SSE2, SSE3, SSSE3 and SSE4.1. The
// functions of a row share one type, so a swapped entry would still compile and put code on the
// wrong level.
dsp_dispatch_row<dsp_iir_filter_inplace_fn> dsp_row_iir_filter_inplace = {
    dsp_iir_filter_inplace_generic, dsp_iir_filter_inplace_sse2, dsp_iir_filter_inplace_sse3,
    dsp_iir_filter_inplace_ssse3, dsp_iir_filter_inplace_sse41};
DSP_ENTRY_POINT(dsp_status, iir_filter_inplace, (float* src_dst, int32_t len, dsp_iir_state* s),
                (src_dst, len, s))

dsp_dispatch_row<dsp_iir_set_delay_line_fn> dsp_row_iir_set_delay_line = {
    dsp_iir_set_delay_line_generic, dsp_iir_set_delay_line_sse2, dsp_iir_set_delay_line_sse3,
    dsp_iir_set_delay_line_ssse3, dsp_iir_set_delay_line_sse41};
DSP_ENTRY_POINT(dsp_status, iir_set_delay_line, (dsp_iir_state * s, const float* values),
                (s, values))

dsp_dispatch_row<dsp_iir_set_taps_fn> dsp_row_iir_set_taps = {
    dsp_iir_set_taps_generic, dsp_iir_set_taps_sse2, dsp_iir_set_taps_sse3, dsp_iir_set_taps_ssse3,
    dsp_iir_set_taps_sse41};
DSP_ENTRY_POINT(dsp_status, iir_set_taps, (const float* taps, dsp_iir_state* s), (taps, s))

dsp_dispatch_row<dsp_iir_create_fn> dsp_row_iir_create = {
    dsp_iir_create_generic, dsp_iir_create_sse2, dsp_iir_create_sse3, dsp_iir_create_ssse3,
    dsp_iir_create_sse41};
DSP_ENTRY_POINT(dsp_status, iir_create,
                (dsp_iir_state * *s, const float* taps, int32_t order, const float* delay),
                (s, taps, order, delay))

dsp_dispatch_row<dsp_iir_destroy_fn> dsp_row_iir_destroy = {
    dsp_iir_destroy_generic, dsp_iir_destroy_sse2, dsp_iir_destroy_sse2, dsp_iir_destroy_sse2,
    dsp_iir_destroy_sse2};
// Levels 1 to 4 share the SSE2 destroy in the row above, since releasing a state needs no vector
// code: it checks pointer and tag, then frees the block only if the state owns it.
DSP_ENTRY_POINT(dsp_status, iir_destroy, (dsp_iir_state * s), (s))
